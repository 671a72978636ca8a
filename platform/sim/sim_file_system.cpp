/*
 * Maps Windows paths onto a host folder and carries out file operations there, with simulated
 * faults laid over them. Each operation parses its path, maps it through drives_ and tests
 * conditions in a fixed order, which decides the error a caller sees when several apply. Calls
 * returning bool or optional report through the thread's last error, while reading, writing and
 * listing throw FileError. Full-disk prefixes and held files exist only in memory, so the host
 * files are untouched by them.
 */
#include "platform/sim/sim_file_system.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/sim/text_units.h"

namespace fetchora::sim {

namespace fs = std::filesystem;
using platform::FileError;

SimFileSystem::SimFileSystem(Kernel& kernel, fs::path root, const std::string& drives)
    : kernel_(kernel), drives_(std::move(root)) {
  fs::create_directories(drives_.root());
  // Each character is one drive: "CD" makes ROOT/C and ROOT/D.
  for (char d : drives) fs::create_directories(drives_.root() / std::string(1, d));
}

WindowsPath SimFileSystem::parse(const std::string& path) {
  auto p = parseWindowsPath(path);
  if (!p) {
    setError(winerr::kInvalidName);
    throw FileError("invalid path: " + path, winerr::kInvalidName);
  }
  return *p;
}

// Returns false so that a caller can set the code and fail in one expression; the optional results
// use the comma operator for the same purpose.
bool SimFileSystem::setError(std::uint32_t code) {
  kernel_.setLastError(code);
  return false;
}

// Compares whole components without regard to case: the prefix D:\Down covers D:\down\a.txt and
// D:\Down itself, but not D:\Downloads. A prefix that is a bare drive has no components and covers
// the entire drive.
bool SimFileSystem::diskFull(const WindowsPath& p) const {
  for (const WindowsPath& prefix : fullPrefixes_) {
    if (prefix.drive != p.drive || prefix.components.size() > p.components.size()) continue;
    bool under = true;
    for (std::size_t i = 0; i < prefix.components.size() && under; ++i)
      under = iequals(prefix.components[i], p.components[i]);
    if (under) return true;
  }
  return false;
}

// Unlike diskFull this needs equal length, so only the very path held matches, not its folder or
// its neighbours.
bool SimFileSystem::heldOpen(const WindowsPath& p) const {
  for (const auto& [id, h] : held_) {
    if (h.drive != p.drive || h.components.size() != p.components.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < h.components.size() && same; ++i)
      same = iequals(h.components[i], p.components[i]);
    if (same) return true;
  }
  return false;
}

bool SimFileSystem::holdOpen(const std::string& path, std::uint32_t ms) {
  auto p = parseWindowsPath(path);
  if (!p || !fs::is_regular_file(drives_.map(*p))) return false;
  // The event's id is known only once after() has returned, so the lambda shares a cell that is
  // filled in then. Each hold has its own id: a file held for 100 and for 300 ms is released when
  // the second hold ends.
  auto id = std::make_shared<std::uint64_t>(0);
  *id =
      kernel_.after(ms, [this, id] { std::erase_if(held_, [&](const auto& h) { return h.first == *id; }); });
  held_.emplace_back(*id, *p);
  return true;
}

void SimFileSystem::failWritesUnder(const std::string& prefix) {
  // A prefix that does not parse is ignored without an error.
  if (auto p = parseWindowsPath(prefix)) fullPrefixes_.push_back(*p);
}

std::optional<std::uint32_t> SimFileSystem::attributes(const std::string& path) {
  auto p = parseWindowsPath(path);
  if (!p) return setError(winerr::kInvalidName), std::nullopt;
  const fs::path h = drives_.map(*p);
  std::error_code ec;
  const auto st = fs::status(h, ec);
  if (fs::is_directory(st)) return platform::fattr::kDirectory;
  if (fs::is_regular_file(st)) return 0x20u;  // FILE_ATTRIBUTE_ARCHIVE, as new files carry it
  auto parent = p->parent();
  setError(parent && !fs::is_directory(drives_.map(*parent)) ? winerr::kPathNotFound : winerr::kFileNotFound);
  return std::nullopt;
}

bool SimFileSystem::createDirectory(const std::string& path) {
  auto p = parseWindowsPath(path);
  // A bare drive has no parent, so it must be refused before parent() is dereferenced below.
  if (!p || p->components.empty()) return setError(winerr::kInvalidName);
  const fs::path h = drives_.map(*p);
  if (fs::exists(h)) return setError(winerr::kAlreadyExists);
  if (!fs::is_directory(drives_.map(*p->parent()))) return setError(winerr::kPathNotFound);
  if (diskFull(*p)) return setError(winerr::kDiskFull);
  std::error_code ec;
  return fs::create_directory(h, ec) || setError(winerr::kAccessDenied);
}

bool SimFileSystem::forceDirectories(const std::string& path) {
  auto p = parseWindowsPath(path);
  if (!p) return setError(winerr::kInvalidName);
  // Builds the path from the top: D:\a\b takes the steps D:\a and D:\a\b. The drive folder itself
  // is not created, and folders made before a failing step remain.
  for (std::size_t n = 1; n <= p->components.size(); ++n) {
    WindowsPath step = *p;
    step.components.resize(n);
    const fs::path h = drives_.map(step);
    // Comes before the full-disk test, so folders that already exist pass even on a full disk.
    if (fs::is_directory(h)) continue;
    if (fs::exists(h)) return setError(winerr::kAlreadyExists);
    if (diskFull(step)) return setError(winerr::kDiskFull);
    std::error_code ec;
    if (!fs::create_directory(h, ec)) return setError(winerr::kAccessDenied);
  }
  return fs::is_directory(drives_.map(*p));
}

std::optional<std::uint64_t> SimFileSystem::fileSize(const std::string& path) {
  auto p = parseWindowsPath(path);
  if (!p) return std::nullopt;
  std::error_code ec;
  const auto size = fs::file_size(drives_.map(*p), ec);
  if (ec) return setError(winerr::kFileNotFound), std::nullopt;
  return size;
}

std::string SimFileSystem::readFile(const std::string& path) {
  const WindowsPath p = parse(path);
  const fs::path h = drives_.map(p);
  // A folder is ruled out first, then a held file; only after that does a failed open mean a
  // missing file or folder.
  if (fs::is_directory(h)) throw FileError("cannot read a folder: " + path, winerr::kAccessDenied);
  if (heldOpen(p)) throw FileError("held open by another program: " + path, winerr::kSharingViolation);
  std::ifstream in(h, std::ios::binary);
  if (!in) {
    const bool parentThere = fs::is_directory(h.parent_path());
    throw FileError("cannot open " + path, parentThere ? winerr::kFileNotFound : winerr::kPathNotFound);
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Replaces the whole content. The folder, disk and sharing tests come before the stream is opened,
// because opening truncates; a write they refuse leaves the old bytes in place.
void SimFileSystem::writeFile(const std::string& path, const std::string& bytes) {
  const WindowsPath p = parse(path);
  const fs::path h = drives_.map(p);
  if (p.components.empty() || fs::is_directory(h))
    throw FileError("cannot write a folder: " + path, winerr::kAccessDenied);
  if (!fs::is_directory(drives_.map(*p.parent())))
    throw FileError("no such folder: " + path, winerr::kPathNotFound);
  if (diskFull(p)) throw FileError("disk full: " + path, winerr::kDiskFull);
  if (heldOpen(p)) throw FileError("held open by another program: " + path, winerr::kSharingViolation);
  std::ofstream out(h, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw FileError("cannot write " + path, winerr::kAccessDenied);
}

bool SimFileSystem::deleteFile(const std::string& path) {
  auto p = parseWindowsPath(path);
  if (!p) return setError(winerr::kInvalidName);
  const fs::path h = drives_.map(*p);
  // Only regular files are deleted; a folder gives kAccessDenied and a missing name kFileNotFound.
  if (!fs::is_regular_file(h))
    return setError(fs::is_directory(h) ? winerr::kAccessDenied : winerr::kFileNotFound);
  if (heldOpen(*p)) return setError(winerr::kSharingViolation);
  std::error_code ec;
  return fs::remove(h, ec) || setError(winerr::kAccessDenied);
}

bool SimFileSystem::removeDirectory(const std::string& path) {
  auto p = parseWindowsPath(path);
  if (!p || p->components.empty()) return setError(winerr::kInvalidName);
  const fs::path h = drives_.map(*p);
  if (!fs::is_directory(h)) return setError(winerr::kFileNotFound);
  // Contents are not removed along with the folder; it must be empty already.
  if (!fs::is_empty(h)) return setError(winerr::kDirNotEmpty);
  std::error_code ec;
  return fs::remove(h, ec) || setError(winerr::kAccessDenied);
}

// Works for files and folders. The full-disk test looks at the destination only, so moving a file
// out of a full folder still succeeds.
bool SimFileSystem::moveFile(const std::string& from, const std::string& to, std::uint32_t flags) {
  auto a = parseWindowsPath(from);
  auto b = parseWindowsPath(to);
  if (!a || !b || b->components.empty()) return setError(winerr::kInvalidName);
  const fs::path src = drives_.map(*a);
  const fs::path dst = drives_.map(*b);
  if (!fs::exists(src)) return setError(winerr::kFileNotFound);
  if (heldOpen(*a) || heldOpen(*b)) return setError(winerr::kSharingViolation);
  if (!fs::is_directory(drives_.map(*b->parent()))) return setError(winerr::kPathNotFound);
  if (diskFull(*b)) return setError(winerr::kDiskFull);
  // Source and destination being the same file is no conflict; without the equivalent() test a
  // replacing move onto itself would delete the file. An existing folder is not replaced, whatever
  // the flags.
  if (fs::exists(dst) && !fs::equivalent(src, dst)) {
    if (!(flags & platform::movefile::kReplaceExisting) || fs::is_directory(dst))
      return setError(winerr::kAlreadyExists);
    fs::remove(dst);
  }
  std::error_code ec;
  fs::rename(src, dst, ec);
  return !ec || setError(winerr::kAccessDenied);
}

std::vector<platform::DirEntry> SimFileSystem::listDirectory(const std::string& path) {
  const fs::path h = host(path);
  if (!fs::is_directory(h)) throw FileError("no such folder: " + path, winerr::kPathNotFound);
  std::vector<platform::DirEntry> out;
  for (const auto& entry : fs::directory_iterator(h)) {
    platform::DirEntry e;
    e.name = entry.path().filename().string();
    e.isDirectory = entry.is_directory();
    if (!e.isDirectory) e.size = entry.file_size();
    out.push_back(std::move(e));
  }
  // The host lists entries in no fixed order; sorting by lower-cased name makes the result
  // repeatable.
  std::sort(out.begin(), out.end(), [](auto& x, auto& y) { return asciiLower(x.name) < asciiLower(y.name); });
  return out;
}

std::string SimFileSystem::nativePath(const std::string& path) {
  return host(path).string();
}

std::vector<FileOnDisk> SimFileSystem::allFiles() const {
  std::vector<FileOnDisk> out;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(drives_.root(), ec)) {
    if (!entry.is_regular_file()) continue;
    // Host files with no Windows path under the drives are left out.
    if (auto win = drives_.toWindows(entry.path())) out.push_back({*win, entry.file_size()});
  }
  std::sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.path < y.path; });
  return out;
}

}  // namespace fetchora::sim

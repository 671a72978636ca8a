/*
 * Implements the platform interfaces over maps, sets and lists that a test can fill beforehand and
 * inspect afterwards. File paths are lower-cased before they serve as keys, so lookups ignore
 * ASCII case, while registry names are compared exactly as given. A test causes a fault by putting
 * a lower-case path into unreadable or unwritable, which readFile and writeFile consult before
 * they touch the stored bytes.
 */
#include "tests/support/fake_desktop.h"

#include <stdexcept>

#include "core/text.h"

namespace fetchora::testing {

namespace {

// Gives the parent: c:\a\b becomes c:\a, then c:, then the empty text that ends the loop in
// createDirectory.
std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('\\');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

std::optional<std::uint32_t> FakeFiles::attributes(const std::string& path) {
  std::string key = core::LowerAscii(path);
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  if (files_.count(key)) return platform::fattr::kNormal;
  if (folders_.count(key)) return platform::fattr::kDirectory;
  return std::nullopt;
}

bool FakeFiles::createDirectory(const std::string& path) {
  std::string key = core::LowerAscii(path);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  // Records the folder and each parent, which is why forceDirectories can simply call this method.
  for (std::string f = key; !f.empty(); f = folderOf(f)) folders_.insert(f);
  return true;
}

std::optional<std::uint64_t> FakeFiles::fileSize(const std::string& path) {
  auto b = bytes(path);
  if (!b) return std::nullopt;
  return b->size();
}

std::string FakeFiles::readFile(const std::string& path) {
  // Checked before existence, so a listed path fails with 32 even when no such file is stored.
  // bytes and fileSize ignore the set, so a test can still look at the contents.
  if (unreadable.count(core::LowerAscii(path)))
    throw platform::FileError(
        "The process cannot access the file because it is being used by another process.", 32);
  auto b = bytes(path);
  if (!b) throw platform::FileError("The system cannot find the file specified.", 2);
  return *b;
}

void FakeFiles::writeFile(const std::string& path, const std::string& bytes) {
  const std::string key = core::LowerAscii(path);
  // Thrown before anything changes: the old bytes stay and the write is not counted.
  if (unwritable.count(key)) throw platform::FileError("Access is denied.", 5);
  files_[key] = bytes;
  ++writes;
}

bool FakeFiles::deleteFile(const std::string& path) {
  return files_.erase(core::LowerAscii(path)) != 0;
}

bool FakeFiles::removeDirectory(const std::string& path) {
  return folders_.erase(core::LowerAscii(path)) != 0;
}

bool FakeFiles::moveFile(const std::string& from, const std::string& to, std::uint32_t) {
  // The bytes are copied before the source is erased, so moving a file onto itself keeps it. An
  // existing target is replaced whatever the flags, and writes does not change.
  auto b = bytes(from);
  if (!b) return false;
  deleteFile(from);
  files_[core::LowerAscii(to)] = *b;
  return true;
}

std::vector<platform::DirEntry> FakeFiles::listDirectory(const std::string&) {
  return {};
}

std::optional<std::string> FakeFiles::bytes(const std::string& path) const {
  auto it = files_.find(core::LowerAscii(path));
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

void FakeSystem::exitProcess(int code) {
  // The method may not return, so it throws, and a test sees an exception instead of losing its
  // process.
  throw std::logic_error("exitProcess " + std::to_string(code));
}

std::optional<std::string> FakeSystem::environment(const std::string& name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

bool FakeRegistry::keyExists(platform::Hive, const std::string& key) {
  // Keys have no entry of their own; one exists when a value lies somewhere below it. The added
  // backslash keeps Software\Ab from matching Software\Abc.
  for (const auto& [k, v] : values) {
    if (k.starts_with(key + "\\")) return true;
  }
  return false;
}

std::optional<std::string> FakeRegistry::readString(platform::Hive, const std::string& key,
                                                    const std::string& name) {
  auto it = values.find(key + "\\" + name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool FakeRegistry::writeString(platform::Hive, const std::string& key, const std::string& name,
                               const std::string& value, bool) {
  values[key + "\\" + name] = value;
  ++writes;
  return true;
}

bool FakeRegistry::writeDword(platform::Hive, const std::string& key, const std::string& name,
                              std::uint32_t value, bool) {
  // Kept as decimal text, so readString gives "1" for the number 1.
  values[key + "\\" + name] = std::to_string(value);
  ++writes;
  return true;
}

bool FakeRegistry::valueExists(platform::Hive, const std::string& key, const std::string& name) {
  return values.count(key + "\\" + name) != 0;
}

int FakeDialogs::messageBox(platform::Hwnd, const std::string& text, const std::string& caption,
                            std::uint32_t flags) {
  boxes.push_back({text, caption, flags});
  // 1 is the Windows result for the OK button.
  return 1;
}

}  // namespace fetchora::testing

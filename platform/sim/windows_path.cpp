/*
 * Parses Windows paths into a drive letter and a list of names, and maps them to and from a host
 * directory with one subdirectory per drive. Parsing works on the text alone; mapping to the host
 * also looks at the disk, to find existing names whatever their ASCII case.
 */
#include "platform/sim/windows_path.h"

#include "platform/sim/text_units.h"

namespace fetchora::sim {

namespace fs = std::filesystem;

std::string WindowsPath::text() const {
  std::string s(1, drive);
  // A drive root keeps its backslash: no components gives `C:\`, and one named `a` gives `C:\a`.
  s += ":\\";
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i) s += '\\';
    s += components[i];
  }
  return s;
}

std::optional<WindowsPath> WindowsPath::parent() const {
  // A drive root has no parent.
  if (components.empty()) return std::nullopt;
  WindowsPath p = *this;
  p.components.pop_back();
  return p;
}

namespace {

bool validName(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20) return false;
    switch (c) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '|':
      case '?':
      case '*':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

// Takes `c:`, `c:\a` and `c:/a`, but not a path without a drive or a drive-relative one such as
// `c:a`. For example `c:/a//b/../x.` yields drive C with the names `a` and `x`.
std::optional<WindowsPath> parseWindowsPath(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  char d = path[0];
  if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
  if (d < 'A' || d > 'Z') return std::nullopt;
  if (path.size() > 2 && path[2] != '\\' && path[2] != '/') return std::nullopt;
  WindowsPath out;
  out.drive = d;
  std::string name;
  auto flush = [&]() -> bool {
    // Doubled or trailing separators give empty names, which are skipped like a single dot.
    if (name.empty() || name == ".") {
      name.clear();
      return true;
    }
    if (name == "..") {
      // Going up from the drive root stays at the root.
      if (!out.components.empty()) out.components.pop_back();
    } else {
      // Windows drops trailing dots and blanks of a name.
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
      // A name made only of dots and blanks, such as `...`, has nothing left and makes the whole
      // path invalid.
      if (name.empty() || !validName(name)) return false;
      out.components.push_back(name);
    }
    name.clear();
    return true;
  };
  for (std::size_t i = 2; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '\\' || c == '/') {
      if (!flush()) return std::nullopt;
    } else {
      name += c;
    }
  }
  // The last name has no separator behind it to trigger this.
  if (!flush()) return std::nullopt;
  return out;
}

fs::path HostDrives::map(const WindowsPath& p) const {
  fs::path host = root_ / std::string(1, p.drive);
  bool exists = fs::is_directory(host);
  for (const std::string& name : p.components) {
    fs::path next = host / name;
    // An exact match wins, and the directory is searched only when there is none. If the search
    // finds nothing either, the name is used as given, so a path yet to be created can be mapped
    // too.
    if (exists && !fs::exists(next)) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(host, ec)) {
        if (iequals(entry.path().filename().string(), name)) {
          next = entry.path();
          break;
        }
      }
    }
    host = next;
    // Once a part is missing or is not a directory, the remaining names are appended without
    // looking at the disk.
    exists = exists && fs::is_directory(host);
  }
  return host;
}

std::optional<std::string> HostDrives::toWindows(const fs::path& host) const {
  // Compares the path texts only, so the file need not exist. A path outside the root starts with
  // `..` or comes out empty, and both give nullopt.
  const fs::path rel = host.lexically_relative(root_);
  auto it = rel.begin();
  if (it == rel.end()) return std::nullopt;
  const std::string drive = it->string();
  if (drive.size() != 1 || drive == "..") return std::nullopt;
  WindowsPath p;
  p.drive = drive[0];
  for (++it; it != rel.end(); ++it) p.components.push_back(it->string());
  return p.text();
}

}  // namespace fetchora::sim

/*
 * Normalises a Windows path as text alone, without asking the file system. The root is cut off
 * first, the rest is split into elements and resolved on a stack, and the result is joined with
 * backslashes: "D:/a/../b./" becomes "D:\b\".
 */
#include "core/naming_normal_path.h"

#include <algorithm>
#include <vector>

namespace fetchora::core {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

std::vector<std::string> splitElements(std::string_view path) {
  // Doubled separators give empty elements, which the caller drops.
  std::vector<std::string> elements(1);
  for (char c : path) {
    if (isSeparator(c)) {
      elements.emplace_back();
    } else {
      elements.back() += c;
    }
  }
  return elements;
}

// The part no ".." can climb above, written normally: "D:\", "D:",
// "\\server\share\", "\" or nothing; `used` tells how many characters of
// the path it took.
std::string rootOf(std::string_view path, std::size_t& used) {
  used = 0;
  if (path.size() >= 2 && path[1] == ':') {
    // "D:a" keeps the root "D:" without a backslash, since adding one would change its meaning.
    used = path.size() > 2 && isSeparator(path[2]) ? 3 : 2;
    return std::string(path.substr(0, 2)) + (used == 3 ? "\\" : "");
  }
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // Server and share belong to the root.
    std::size_t at = 2;
    for (int part = 0; part < 2 && at <= path.size(); ++part) {
      while (at < path.size() && !isSeparator(path[at])) ++at;
      // Steps past the separator, or one beyond the end when there is none; hence the min below.
      ++at;
    }
    used = std::min(at, path.size());
    std::string root = "\\\\";
    for (std::size_t i = 2; i < used; ++i) root += isSeparator(path[i]) ? '\\' : path[i];
    if (root.back() != '\\') root += '\\';
    return root;
  }
  if (!path.empty() && isSeparator(path[0])) {
    used = 1;
    return "\\";
  }
  return {};
}

std::string withoutTrailingDotsAndBlanks(std::string name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name;
}

}  // namespace

std::string NormalWindowsPath(std::string_view path) {
  std::size_t used = 0;
  const std::string root = rootOf(path, used);
  std::vector<std::string> kept;
  for (std::string& element : splitElements(path.substr(used))) {
    // Tested before trailing dots are stripped, which would leave ".." empty. With nothing left to
    // remove it is ignored: "D:\..\a" gives "D:\a".
    if (element == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    element = withoutTrailingDotsAndBlanks(std::move(element));
    // A "." element is empty by now and disappears here.
    if (!element.empty()) kept.push_back(std::move(element));
  }
  std::string out = root;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '\\';
    out += kept[i];
  }
  const bool trailing = path.size() > used && isSeparator(path.back());
  // With no elements left the root stands alone, so "D:\a\..\" gives "D:\" without a second
  // backslash.
  if (trailing && !kept.empty()) out += '\\';
  return out;
}

}  // namespace fetchora::core

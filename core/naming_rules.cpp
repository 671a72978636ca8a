/*
 * Checks and joins the two templates as plain text, before their tokens get values.
 */
#include "core/naming_rules.h"

#include "core/naming_tokens.h"
#include "core/text.h"

namespace fetchora::core {

std::string GlobalFileChange(std::string_view rule) {
  const std::size_t first = rule.find(kTokenFileName);
  // Comparing everything from the first token on checks count and position at once: "<文件名>-<文件名>"
  // leaves more than the token and falls back.
  if (first == std::string_view::npos || rule.substr(first) != kTokenFileName) {
    return std::string(kTokenFileName);
  }
  return std::string(rule);
}

std::string ComposeSavePath(std::string_view baseFolder, std::string_view folderStyle) {
  std::string path(baseFolder);
  // The base is a folder whether or not its backslash was typed.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path.push_back('\\');
  if (!Trim(folderStyle).empty()) {
    path.append(folderStyle);
    path.push_back('\\');
  }
  return path;
}

}  // namespace fetchora::core

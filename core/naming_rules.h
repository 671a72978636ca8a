// The two templates as a receiving task composes them: the folder template
// below the base folder and the normalised file-name rule.
#pragma once

#include <string>
#include <string_view>

namespace fetchora::core {

// The file-name rule as it may be used: the rule itself when it holds the
// file-name token exactly once and ends with it, else the bare token.
std::string GlobalFileChange(std::string_view rule);

// `SavePath`: the base folder, with a backslash added when it has none,
// followed, when the style is not blank, by the style and one backslash.
// Tokens stay unexpanded.
std::string ComposeSavePath(std::string_view baseFolder, std::string_view folderStyle);

}  // namespace fetchora::core

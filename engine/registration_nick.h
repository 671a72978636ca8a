// The sender's nickname as a chat window's title gives it.
#pragma once

#include <string>

namespace fetchora::engine {

// The title without apostrophes and double quotes; a merged window's title
// ("A、B等3个会话") keeps only the names before "等". Not trimmed.
std::string TitleToNick(const std::string& title);

}  // namespace fetchora::engine

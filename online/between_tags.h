// The text between two tags of a page.
#pragma once

#include <string>

namespace fetchora::online {

// The text after the first `open` up to the first `close` that follows,
// blanks around it removed; empty when `close` is missing. When `open` is
// missing, the search starts after the first length(open) - 1 characters.
std::string BetweenTags(const std::string& page, const std::string& open, const std::string& close);

}  // namespace fetchora::online

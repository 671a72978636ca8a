// A Windows path written the way Windows resolves it, so that the path a
// record keeps is the path of the file that exists.
#pragma once

#include <string>
#include <string_view>

namespace fetchora::core {

// "/" becomes "\"; empty and "." elements go; ".." takes back the element
// before it, never the root ("D:\", "\\server\share\", "\"); each element
// loses the dots and blanks Windows drops from its end, and goes when
// nothing is left. A trailing backslash is kept. "D:\F\\a.\..\b\" is
// "D:\F\b\".
std::string NormalWindowsPath(std::string_view path);

}  // namespace fetchora::core

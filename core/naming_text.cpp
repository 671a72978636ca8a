/*
 * Byte-wise helpers that return new strings and leave their input alone.
 */
#include "core/naming_text.h"

namespace fetchora::core {

namespace {
bool isBlank(char c) {
  // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would
  // count as blanks.
  return static_cast<unsigned char>(c) <= 0x20;
}
}  // namespace

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    out.append(text.substr(from, at - from));
    out.append(with);
    // The search goes on behind the match, so inserted text is not searched again: "aaa" with "aa"
    // replaced by "b" gives "ba".
    from = at + what.size();
  }
  out.append(text.substr(from));
  return out;
}

}  // namespace fetchora::core

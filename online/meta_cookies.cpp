/*
 * Collects the cookies a page sets through its meta tags. MetaSetCookies() finds each tag, has
 * Attributes() split it into names and values, and joins the pairs that qualify with
 * JoinCookies(). A tag that does not qualify is passed over, while one without a closing bracket
 * ends the search.
 */
#include "online/meta_cookies.h"

#include <map>

#include "core/text.h"

namespace fetchora::online {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The attributes of the tag whose text (after "<meta") is `tag`; names in
// lower case.
std::map<std::string, std::string> Attributes(const std::string& tag) {
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (Blank(tag[i]) || tag[i] == '/')) ++i;
    const std::size_t nameStart = i;
    while (i < tag.size() && !Blank(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
    const std::string name = core::LowerAscii(tag.substr(nameStart, i - nameStart));
    while (i < tag.size() && Blank(tag[i])) ++i;
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && Blank(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const char quote = tag[i++];
        const std::size_t end = tag.find(quote, i);
        value = tag.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? tag.size() : end + 1;
      } else {
        // An unquoted value runs to the next blank, so slashes and equals signs stay in it:
        // content=ver=1/2 gives "ver=1/2".
        const std::size_t start = i;
        while (i < tag.size() && !Blank(tag[i])) ++i;
        value = tag.substr(start, i - start);
      }
    }
    // emplace keeps the first value when an attribute name is repeated.
    if (!name.empty()) out.emplace(name, value);
    if (i == nameStart) ++i;
  }
  return out;
}

}  // namespace

std::string MetaSetCookies(const std::string& html) {
  // The lowered copy serves only to find tags; the values are cut from `html` at the same offsets
  // and so keep their case.
  const std::string lower = core::LowerAscii(html);
  std::string cookies;
  for (std::size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 1)) {
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::size_t start = at + 5;
    if (start < end && !Blank(html[start]) && html[start] != '/') continue;  // <metadata> and the like
    auto attributes = Attributes(html.substr(start, end - start));
    if (core::LowerAscii(core::Trim(attributes["http-equiv"])) != "set-cookie") continue;
    const std::string& content = attributes["content"];
    // Only the part ahead of the first ";" counts: "ver=1.2; path=/" gives "ver=1.2". Without a
    // ";" the whole content is the pair.
    const std::string pair = core::Trim(content.substr(0, content.find(';')));
    if (pair.find('=') == std::string::npos || pair.front() == '=') continue;
    cookies = JoinCookies(cookies, pair);
  }
  return cookies;
}

std::string JoinCookies(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "; " + b;
}

}  // namespace fetchora::online

/*
 * Basic string helpers that work on bytes, plus the conversions between UTF-8 and UTF-16 that
 * other code builds on. Case folding touches ASCII only, so multi-byte characters pass through
 * unchanged. The conversions do not throw on malformed text or report it; a caller that needs to
 * know compares a round trip with its input. TruncateUtf16 counts in UTF-16 units by converting
 * there and back.
 */
#include "core/text.h"

#include <algorithm>

namespace fetchora::core {

namespace {
char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), lowerAscii);
  return r;
}

// The casts to unsigned matter: where char is signed, UTF-8 bytes from 0x80 up would be negative
// and be trimmed as blanks. Text of blanks only gives an empty string.
std::string Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty `from` matches at every position, so the loop would not end.
  if (from.empty()) return s;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Continues behind the inserted text, so a replacement that contains `from` is not replaced
    // again: "a" to "aa" ends after one pass.
    pos += to.size();
  }
  return s;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input, as no sequence yields more units than it has bytes.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // These defaults stand when no branch matches: a stray or cut-off lead byte becomes U+FFFD and
    // decoding resumes at the very next byte.
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      // Continuation bytes are masked, not checked. E4 B8 8A gives 0x4000 | 0xE00 | 0x0A = 0x4E0A.
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000) {
      // Code points beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which splits
      // into D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Only a high unit directly followed by a low one is joined: D83D DE00 gives 0x10000 + 0xF400
    // + 0x200 = 0x1F600. The bound is checked before the next unit is read.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string TruncateUtf16(std::string_view s, std::size_t maxUnits) {
  std::u16string u = Utf8ToUtf16(s);
  if (u.size() <= maxUnits) return std::string(s);
  std::size_t n = maxUnits;
  // When the cut falls inside a pair, the high half is dropped too, so the result may be one unit
  // shorter than allowed. An "a" followed by U+1F600, cut to 2 units, gives just "a".
  if (n > 0 && u[n - 1] >= 0xD800 && u[n - 1] < 0xDC00) --n;
  return Utf16ToUtf8(std::u16string_view(u).substr(0, n));
}

}  // namespace fetchora::core

/*
 * Converts between UTF-8 and UTF-16 and measures, cuts and compares UTF-8 text. Conversion to
 * UTF-16 and cutting share one decoder, so both count a broken byte as one replacement character,
 * that is one unit. Comparison folds ASCII letters only.
 */
#include "platform/sim/text_units.h"

#include <cstdint>

namespace fetchora::sim {

namespace {

// Decodes one code point at `i`; invalid sequences give U+FFFD and advance by one byte.
char32_t decodeAt(const std::string& s, std::size_t& i) {
  // The cast matters because plain char may be signed. The high bits of the first byte tell how
  // many continuation bytes follow.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The sequence runs past the end of the text. Only its first byte is consumed, so the rest is
  // decoded on its own.
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Again only the first byte is skipped, so a good character after a broken one survives: E2 82
    // 41 gives U+FFFD, U+FFFD, 'A'.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Picks the shortest form by range: 0x20AC is below 0x10000 and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string toUtf16(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // decodeAt() moves `i` on, which is why the loop header has no step.
    const char32_t cp = decodeAt(utf8, i);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give D83D and its low ten bits 0x200
      // give DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string toUtf8(const std::u16string& utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      // The low half was used together with the high one.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::string cutToUnits(const std::string& utf8, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t next = i;
    const char32_t cp = decodeAt(utf8, next);
    const std::size_t need = cp >= 0x10000 ? 2 : 1;
    // `i` still points at the start of the character that does not fit, so it is left out whole.
    // For 'a', U+1F600, 'b' and a limit of 2 the result is just 'a'; the later 'b' is not tried.
    if (units + need > maxUnits) break;
    units += need;
    i = next;
  }
  // Cuts the original bytes, so broken ones inside the prefix are kept rather than replaced.
  return utf8.substr(0, i);
}

std::size_t utf16Length(const std::string& utf8) {
  return toUtf16(utf8).size();
}

std::string asciiLower(std::string s) {
  // Bytes of multi-byte characters are 0x80 or above and pass through unchanged.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool iequals(const std::string& a, const std::string& b) {
  return asciiLower(a) == asciiLower(b);
}

}  // namespace fetchora::sim

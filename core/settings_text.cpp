/*
 * Turns the bytes of a settings file into UTF-8 lines or one UTF-8 text, and turns them back into
 * bytes. Both decoders first let encodingOf pick the encoding, cut the mark off by bomSize and
 * then convert the rest; they report damage through `understood` instead of failing. The caller
 * keeps the returned encoding and passes it to the encoders, for edited text by way of
 * WriteEncoding, which may replace it. Validity is tested throughout by converting there and back
 * and comparing the result with the input.
 */
#include "core/settings_text.h"

#include "core/text.h"
#include "platform/system.h"

namespace fetchora::core {

namespace {

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
constexpr const char* kUtf16LeBom = "\xFF\xFE";
constexpr const char* kUtf16BeBom = "\xFE\xFF";

bool validUtf8(const std::string& s);

bool beyondAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The marks are tested first, so the guess from content is made only for files without one. Pure
// ASCII, an empty file and anything holding a NUL byte come out as Ansi.
TextEncoding encodingOf(const std::string& bytes) {
  if (bytes.rfind(kUtf8Bom, 0) == 0) return TextEncoding::Utf8Bom;
  if (bytes.rfind(kUtf16LeBom, 0) == 0) return TextEncoding::Utf16LeBom;
  if (bytes.rfind(kUtf16BeBom, 0) == 0) return TextEncoding::Utf16BeBom;
  // Text in a double-byte ANSI code page is valid UTF-8 only by rare chance
  // (a few characters at most); a UTF-8 file is valid by construction.
  if (beyondAscii(bytes) && bytes.find('\0') == std::string::npos && validUtf8(bytes))
    return TextEncoding::Utf8;
  return TextEncoding::Ansi;
}

// These sizes must match the lengths of the mark constants above, since the decoders cut off
// exactly this many bytes.
std::size_t bomSize(TextEncoding e) {
  switch (e) {
    case TextEncoding::Utf8Bom:
      return 3;
    case TextEncoding::Utf16LeBom:
    case TextEncoding::Utf16BeBom:
      return 2;
    case TextEncoding::Ansi:
    case TextEncoding::Utf8:
      break;
  }
  return 0;
}

// Malformed input does not survive the round trip. For example, C3 41 decodes to U+00C1, which is
// written back as C3 81, and a stray FF becomes U+FFFD, written as EF BF BD.
bool validUtf8(const std::string& s) {
  return Utf16ToUtf8(Utf8ToUtf16(s)) == s;
}

// The UTF-8 text of UTF-16 bytes; `ok` turns false for a lone surrogate or
// an odd byte at the end, which become U+FFFD.
std::string fromUtf16(const std::string& bytes, bool bigEndian, bool& ok) {
  std::u16string units;
  // The bound i + 1 leaves an odd last byte out of the pairs; it is reported and replaced further
  // down. In little-endian order 0A 4E gives (0x4E << 8) | 0x0A = 0x4E0A.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  // `ok` is only ever cleared here, never set, so the caller must start it as true.
  if (bytes.size() % 2) ok = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool high = u >= 0xD800 && u < 0xDC00;
    const bool low = u >= 0xDC00 && u < 0xE000;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // Steps over the low half of a valid pair; otherwise the next round would take it for a lone
      // surrogate.
      ++i;
    } else if (high || low) {
      units[i] = 0xFFFD;
      ok = false;
    }
  }
  std::string text = Utf16ToUtf8(units);
  if (bytes.size() % 2) text += "\xEF\xBF\xBD";
  return text;
}

std::string toUtf16(const std::string& text, bool bigEndian) {
  std::string out;
  for (char16_t u : Utf8ToUtf16(text)) {
    const char hi = static_cast<char>(u >> 8);
    const char lo = static_cast<char>(u & 0xFF);
    // The braces build a string of exactly two chars, so a zero byte is kept: 'A' (0x0041) becomes
    // 41 00 in little-endian order.
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// One line of an ANSI or UTF-8 file: text, or opaque when it holds a NUL
// byte or bytes that do not come back the same through the text.
IniLine decodeLine(const std::string& raw, TextEncoding encoding, platform::ISystem& system) {
  if (raw.find('\0') != std::string::npos) return {raw, true};
  if (encoding == TextEncoding::Utf8Bom || encoding == TextEncoding::Utf8)
    return validUtf8(raw) ? IniLine{raw, false} : IniLine{raw, true};
  try {
    std::string text = system.ansiToUtf8(raw);
    // The code page conversion may replace what it cannot map, so the text is accepted only if it
    // gives back the same bytes. A mismatch or an exception leaves the raw bytes as an opaque
    // line, which EncodeLines can write back unchanged.
    if (system.utf8ToAnsi(text) == raw) return {std::move(text), false};
  } catch (const std::exception&) {
  }
  return {raw, true};
}

std::string withoutNul(std::string s) {
  std::erase(s, '\0');
  return s;
}

}  // namespace

DecodedLines DecodeLines(const std::string& bytes, platform::ISystem& system) {
  DecodedLines d;
  d.encoding = encodingOf(bytes);
  const std::string payload = bytes.substr(bomSize(d.encoding));
  if (d.encoding == TextEncoding::Utf16LeBom || d.encoding == TextEncoding::Utf16BeBom) {
    bool ok = true;
    const std::string text = fromUtf16(payload, d.encoding == TextEncoding::Utf16BeBom, ok);
    // The bad units are in the backup made before the first rewrite.
    d.understood = ok && text.find('\0') == std::string::npos;
    // NULs are removed only after `understood` has been worked out from them. Lines of a UTF-16
    // file are never opaque, because their original bytes could not be mixed into the UTF-8 text
    // that EncodeLines joins.
    for (auto& line : SplitLines(text)) d.lines.push_back({withoutNul(std::move(line)), false});
    return d;
  }
  for (const auto& raw : SplitLines(payload)) {
    d.lines.push_back(decodeLine(raw, d.encoding, system));
    if (d.lines.back().opaque) d.understood = false;
  }
  return d;
}

std::string EncodeLines(const std::vector<IniLine>& lines, TextEncoding encoding, platform::ISystem& system) {
  // ANSI is converted line by line, because opaque lines already hold file bytes and must bypass
  // utf8ToAnsi. In the UTF-8 encodings EncodeText copies the text as it is, so opaque bytes pass
  // through the joined text untouched.
  if (encoding == TextEncoding::Ansi) {
    std::string out;
    for (const IniLine& line : lines)
      out += (line.opaque ? line.text : system.utf8ToAnsi(line.text)) + "\r\n";
    return out;
  }
  std::string text;
  for (const IniLine& line : lines) text += line.text + "\r\n";
  return EncodeText(text, encoding, system);
}

DecodedText DecodeText(const std::string& bytes, platform::ISystem& system) {
  DecodedText d;
  d.encoding = encodingOf(bytes);
  const std::string payload = bytes.substr(bomSize(d.encoding));
  // A NUL byte is a sign of damage only in the single-byte and UTF-8 encodings; in UTF-16 it is
  // half of every ASCII character. The UTF-16 case below sets its own result from the decoded
  // text.
  d.understood = payload.find('\0') == std::string::npos || d.encoding == TextEncoding::Utf16LeBom ||
                 d.encoding == TextEncoding::Utf16BeBom;
  switch (d.encoding) {
    case TextEncoding::Utf16LeBom:
    case TextEncoding::Utf16BeBom: {
      bool ok = true;
      d.text = fromUtf16(payload, d.encoding == TextEncoding::Utf16BeBom, ok);
      d.understood = ok && d.text.find('\0') == std::string::npos;
      d.text = withoutNul(std::move(d.text));
      return d;
    }
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8:
      d.text = withoutNul(payload);
      if (!validUtf8(d.text)) {
        d.understood = false;
        // The trip through UTF-16 yields well-formed output for the bad bytes, so the caller still
        // gets a text to show, with `understood` false.
        d.text = Utf16ToUtf8(Utf8ToUtf16(d.text));
      }
      return d;
    case TextEncoding::Ansi:
      break;
  }
  const std::string clean = withoutNul(payload);
  try {
    d.text = system.ansiToUtf8(clean);
    // The converted text is kept even when it does not convert back exactly; only the flag tells
    // the caller that something was lost.
    if (system.utf8ToAnsi(d.text) != clean) d.understood = false;
  } catch (const std::exception&) {
    // Not even partly text in this code page: what can be read is its
    // ASCII.
    d.understood = false;
    d.text.clear();
    for (char c : clean)
      if (static_cast<unsigned char>(c) < 0x80) d.text += c;
  }
  return d;
}

TextEncoding WriteEncoding(TextEncoding read, const std::string& text, platform::ISystem& system) {
  // ASCII text needs no trial conversion, and the Unicode encodings can hold whatever the text
  // contains.
  if (read != TextEncoding::Ansi || !beyondAscii(text)) return read;
  try {
    if (system.ansiToUtf8(system.utf8ToAnsi(text)) == text) return read;
  } catch (const std::exception&) {
  }
  // Reached when the text changes on its way through the code page or the conversion throws. The
  // mark makes encodingOf recognise the file on the next read without guessing from its content.
  return TextEncoding::Utf8Bom;
}

std::string EncodeText(const std::string& text, TextEncoding encoding, platform::ISystem& system) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return text;
    case TextEncoding::Utf8Bom:
      return kUtf8Bom + text;
    case TextEncoding::Utf16LeBom:
      return kUtf16LeBom + toUtf16(text, false);
    case TextEncoding::Utf16BeBom:
      return kUtf16BeBom + toUtf16(text, true);
    case TextEncoding::Ansi:
      break;
  }
  return system.utf8ToAnsi(text);
}

}  // namespace fetchora::core

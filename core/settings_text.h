// The bytes of the settings files and their text. A mark selects UTF-8 or
// UTF-16; a file without one is UTF-8 when it is valid UTF-8 holding
// characters beyond ASCII (what Notepad writes by default), otherwise in the
// system's ANSI code page. A file is written back in the encoding it was read
// in, except that text the ANSI code page cannot hold turns an ANSI file
// into UTF-8 with a mark (WriteEncoding), so that nothing becomes "?".
#pragma once

#include <string>
#include <vector>

#include "core/ini_document.h"

namespace fetchora::platform {
class ISystem;
}  // namespace fetchora::platform

namespace fetchora::core {

enum class TextEncoding { Ansi, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

// The encoding to write `text` in for a file read in `read`: the same,
// unless that is the ANSI code page and it cannot hold all of the text.
TextEncoding WriteEncoding(TextEncoding read, const std::string& text, platform::ISystem& system);

// The lines of a file. A line that is no text in the file's encoding (a NUL
// byte, bytes of no character) is kept as opaque bytes; `understood` is
// false when there was any such line.
struct DecodedLines {
  TextEncoding encoding = TextEncoding::Ansi;
  std::vector<IniLine> lines;
  bool understood = true;
};
DecodedLines DecodeLines(const std::string& bytes, platform::ISystem& system);
// Every line ends with CR LF; opaque lines are written as they were read.
std::string EncodeLines(const std::vector<IniLine>& lines, TextEncoding encoding, platform::ISystem& system);

// A whole file as one text (an editor's), with what could not be read left
// out; `understood` as above.
struct DecodedText {
  TextEncoding encoding = TextEncoding::Ansi;
  std::string text;
  bool understood = true;
};
DecodedText DecodeText(const std::string& bytes, platform::ISystem& system);
std::string EncodeText(const std::string& text, TextEncoding encoding, platform::ISystem& system);

}  // namespace fetchora::core

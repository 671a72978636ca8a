// An INI text held in memory, as the settings file is kept between its
// reading and every rewrite.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fetchora::core {

// One line of an INI text, without its line break. An opaque line holds
// bytes of the file that could not be read as text: it is written back
// exactly as it was and takes no part in lookups.
struct IniLine {
  std::string text;
  bool opaque = false;
};

// Sections of name=value lines. Section and key names match without regard
// to ASCII letter case and may be surrounded by blanks; of duplicate keys
// the first one counts. Keys keep the place where they first appeared, new
// keys go after the last key of their section, and whatever the program
// does not know (other keys, other sections, comments, opaque lines) is kept
// line for line. Written lines take the form "name=value"; the text ends
// every line with CR LF.
class IniDocument {
 public:
  // Replaces the content with a parsed text (UTF-8; a BOM is skipped).
  void parse(const std::string& text);
  // Replaces the content with lines already split.
  void assign(std::vector<IniLine> lines);
  std::optional<std::string> value(const std::string& section, const std::string& key) const;
  // Sets the value of the first key of that name (dropping its duplicates)
  // or adds the key. Line breaks in a value become blanks.
  void setValue(const std::string& section, const std::string& key, const std::string& value);
  const std::vector<IniLine>& lines() const { return lines_; }
  std::string text() const;

 private:
  std::vector<IniLine> lines_;
};

// Splits a text at CR LF, LF or CR; a break at the end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace fetchora::core

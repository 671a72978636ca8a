// An INI text held in memory, as the settings file is kept between its
// reading and every rewrite.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace fetchora::core {

// Sections of name=value lines. Section and key names match without regard
// to ASCII letter case and may be surrounded by blanks; of duplicate keys
// the first one counts. Keys keep the place where they first appeared, new
// keys go to the end of their section, and whatever the program does not
// know (other keys, other sections, comments) is kept. The text is written
// with CR LF line breaks and "name=value" lines.
class IniDocument {
 public:
  IniDocument();
  ~IniDocument();
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;

  // Replaces the content with a parsed text (UTF-8; a BOM is skipped).
  void parse(const std::string& text);
  std::optional<std::string> value(const std::string& section, const std::string& key) const;
  // Sets the value of the first key of that name (dropping its duplicates)
  // or appends the key. Line breaks in a value become blanks.
  void setValue(const std::string& section, const std::string& key, const std::string& value);
  std::string text() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fetchora::core

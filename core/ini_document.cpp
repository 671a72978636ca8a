/*
 * Keeps an INI text as its raw lines and nothing else. Each lookup or change reads the lines anew
 * through parseLine, so there is no index to keep in step, and lines that are not touched keep
 * their exact spelling until text() joins them.
 */
#include "core/ini_document.h"

#include "core/text.h"

namespace fetchora::core {

namespace {

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

std::string trimBlanks(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  // For a text of blanks only, substr would throw on npos.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// What one line is, read as text.
struct Parsed {
  enum class Kind { Other, Section, Key } kind = Kind::Other;
  std::string name;
  std::string value;
};

Parsed parseLine(const IniLine& line) {
  Parsed p;
  if (line.opaque) return p;
  const std::string t = trimBlanks(line.text);
  if (t.empty() || t[0] == ';' || t[0] == '#') return p;
  // A lone "[" fails the second test, so the length minus 2 below cannot wrap around.
  if (t.front() == '[' && t.back() == ']') {
    p.kind = Parsed::Kind::Section;
    p.name = trimBlanks(t.substr(1, t.size() - 2));
    return p;
  }
  // The first "=" divides the line: "a=b=c" is key "a" with value "b=c". A line with nothing
  // before the "=" is no key.
  const auto eq = t.find('=');
  if (eq == std::string::npos) return p;
  p.name = trimBlanks(t.substr(0, eq));
  if (p.name.empty()) return p;
  p.kind = Parsed::Kind::Key;
  p.value = trimBlanks(t.substr(eq + 1));
  return p;
}

// A line break left in a value would turn its rest into a separate line at the next parse.
std::string singleLine(std::string value) {
  for (char& c : value) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return value;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    // CR LF is one break: in "a\r\nb" the break is at 1 and the next line starts at 3.
    at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

void IniDocument::parse(const std::string& text) {
  const bool bom = text.rfind(kUtf8Bom, 0) == 0;
  std::vector<IniLine> lines;
  for (auto& line : SplitLines(bom ? text.substr(3) : text)) lines.push_back({std::move(line), false});
  assign(std::move(lines));
}

void IniDocument::assign(std::vector<IniLine> lines) {
  lines_ = std::move(lines);
}

std::optional<std::string> IniDocument::value(const std::string& section, const std::string& key) const {
  bool inSection = false;
  for (const IniLine& line : lines_) {
    const Parsed p = parseLine(line);
    // Each section header decides anew, so a section that appears twice is searched in both
    // places.
    if (p.kind == Parsed::Kind::Section) inSection = SameText(p.name, section);
    if (p.kind == Parsed::Kind::Key && inSection && SameText(p.name, key)) return p.value;
  }
  return std::nullopt;
}

void IniDocument::setValue(const std::string& section, const std::string& key, const std::string& value) {
  const std::string written = key + "=" + singleLine(value);
  bool inSection = false;
  bool done = false;
  std::optional<std::size_t> insertAt;  // after the last key of the first such section
  // One pass replaces the first match, erases later ones and notes where a new key would go.
  for (std::size_t i = 0; i < lines_.size();) {
    const Parsed p = parseLine(lines_[i]);
    if (p.kind == Parsed::Kind::Section) {
      const bool first = !inSection && !insertAt && SameText(p.name, section);
      inSection = SameText(p.name, section);
      if (first) insertAt = i + 1;
    }
    if (p.kind == Parsed::Kind::Key && inSection) {
      if (SameText(p.name, key)) {
        if (done) {
          lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
          // The following line has moved to index i, so i must not advance.
          continue;
        }
        lines_[i] = {written, false};
        done = true;
      }
      // Only keys move the place. With "[a]", "x=1", "; note", it goes from 1 to 2, so a new key
      // lands between "x=1" and the comment.
      if (insertAt && *insertAt <= i && !done) insertAt = i + 1;
    }
    ++i;
  }
  if (done) return;
  if (insertAt) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), {written, false});
    return;
  }
  // A new section is set off by an empty line unless the text is empty or already ends in a blank
  // one.
  if (!lines_.empty() && !trimBlanks(lines_.back().text).empty()) lines_.push_back({"", false});
  lines_.push_back({"[" + section + "]", false});
  lines_.push_back({written, false});
}

std::string IniDocument::text() const {
  std::string out;
  for (const IniLine& line : lines_) out += line.text + "\r\n";
  return out;
}

}  // namespace fetchora::core

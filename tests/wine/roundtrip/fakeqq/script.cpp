/*
 * Turns a UTF-8 text file into a sorted list of steps. readScript cleans each line, fieldsOf cuts
 * it into a key and value map, and the time and action are lifted out of that map. The other
 * fields stay text until the step runs and are converted by the Step accessors, so a bad size or
 * rectangle shows up only then. Errors are thrown as ScriptError, and those about a line carry its
 * number.
 */
#include "fakeqq/script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win32/utf.h"

namespace fakeqq {

namespace {

using fetchora::win32::toUtf8;
using fetchora::win32::toWide;

std::string where(int line) {
  return "script line " + std::to_string(line) + ": ";
}

// Splits a line into key=value fields.
std::map<std::wstring, std::wstring> fieldsOf(const std::wstring& line, int number) {
  std::map<std::wstring, std::wstring> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && iswspace(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t eq = line.find(L'=', i);
    if (eq == std::wstring::npos) throw ScriptError(where(number) + "a field without '='");
    const std::wstring key = line.substr(i, eq - i);
    i = eq + 1;
    std::wstring value;
    if (i < line.size() && line[i] == L'"') {
      const std::size_t close = line.find(L'"', i + 1);
      if (close == std::wstring::npos) throw ScriptError(where(number) + "an unclosed quote");
      // Quotes are dropped and have no escape: title="A B" gives A B, and a value cannot hold a
      // quote after an opening one.
      value = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      // find_first_of gives npos for the last value of a line; std::min turns that into the line's
      // end.
      const std::size_t end = std::min(line.find_first_of(L" \t", i), line.size());
      value = line.substr(i, end - i);
      i = end;
    }
    // When a key is repeated, the last value wins.
    out[key] = value;
  }
  return out;
}

}  // namespace

std::wstring Step::text(const std::wstring& key) const {
  const auto it = fields.find(key);
  if (it == fields.end()) throw ScriptError(where(line) + "missing field " + toUtf8(key));
  return it->second;
}

std::wstring Step::text(const std::wstring& key, const std::wstring& otherwise) const {
  const auto it = fields.find(key);
  // A field that is present but empty returns the empty text, not the default.
  return it == fields.end() ? otherwise : it->second;
}

long Step::number(const std::wstring& key, long otherwise) const {
  const auto it = fields.find(key);
  if (it == fields.end()) return otherwise;
  try {
    // Throws for text without a leading number and for values beyond long, which has 32 bits on
    // Windows; both are reported as not a number.
    return std::stol(it->second);
  } catch (const std::exception&) {
    throw ScriptError(where(line) + "field " + toUtf8(key) + " is not a number");
  }
}

long Step::count(const std::wstring& key, long otherwise) const {
  const long n = number(key, otherwise);
  if (n < 0) throw ScriptError(where(line) + "field " + toUtf8(key) + " is negative");
  return n;
}

RECT Step::rect(const std::wstring& key) const {
  RECT r{};
  std::wistringstream in(text(key));
  wchar_t c1 = 0, c2 = 0, c3 = 0;
  // The four values are edges, not a size: 20,20,640,572 is 620 wide and 552 high. Empty or
  // reversed rectangles are refused.
  if (!(in >> r.left >> c1 >> r.top >> c2 >> r.right >> c3 >> r.bottom) || r.right <= r.left ||
      r.bottom <= r.top)
    throw ScriptError(where(line) + "field " + toUtf8(key) + " is no rectangle left,top,right,bottom");
  return r;
}

std::vector<Step> readScript(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file) throw ScriptError("cannot read the script " + toUtf8(path));
  std::vector<Step> steps;
  std::string raw;
  int number = 0;
  while (std::getline(file, raw)) {
    ++number;
    // Left in place, the byte order mark would become part of the first key.
    if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
    // Binary mode keeps the carriage return of a Windows line ending, which would otherwise end up
    // in an unquoted last value.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::wstring line = toWide(raw);
    const std::size_t first = line.find_first_not_of(L" \t");
    if (first == std::wstring::npos || line[first] == L'#') continue;
    Step s;
    // Set before the fields are read, so that their errors name the right line. Blank and comment
    // lines are counted too.
    s.line = number;
    s.fields = fieldsOf(line, number);
    s.at = static_cast<DWORD>(s.number(L"at", 0));
    s.action = s.text(L"do");
    steps.push_back(std::move(s));
  }
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  return steps;
}

}  // namespace fakeqq

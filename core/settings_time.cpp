/*
 * Converts between seconds since midnight and text laid out by a Windows time picture. Formatting
 * walks the picture and replaces each run of a picture letter by a field. Parsing uses the picture
 * only to find the separator: it takes the AM/PM marker off, splits the rest into hours, minutes
 * and optional seconds, and checks their ranges. The order of the fields in the picture therefore
 * has no effect on parsing.
 */
#include "core/settings_time.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace fetchora::core {

namespace {

constexpr std::string_view kAm = "AM";
constexpr std::string_view kPm = "PM";

bool isPictureLetter(char c) {
  return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

// `at` must be a valid index. Letter case counts, so "hH" is two runs of one.
std::size_t runLength(const std::string& s, std::size_t at) {
  std::size_t n = 1;
  while (at + n < s.size() && s[at + n] == s[at]) ++n;
  return n;
}

std::string number(int value, bool twoDigits) {
  char buf[8];
  std::snprintf(buf, sizeof buf, twoDigits ? "%02d" : "%d", value);
  return buf;
}

std::string field(char letter, std::size_t count, TimeOfDay time) {
  // 3725 gives hour 1, minute 2 and second 5.
  const int hour = time / 3600, minute = time / 60 % 60, second = time % 60;
  const bool two = count >= 2;
  switch (letter) {
    case 'H':
      return number(hour, two);
    case 'h':
      // The 12-hour clock has no 0: hours 0 and 12 both show as 12, and 13 shows as 1.
      return number(hour % 12 == 0 ? 12 : hour % 12, two);
    case 'm':
      return number(minute, two);
    case 's':
      return number(second, two);
    default: {  // 't'
      std::string_view marker = hour < 12 ? kAm : kPm;
      return std::string(two ? marker : marker.substr(0, 1));
    }
  }
}

// The first character of the picture that separates its fields.
char separatorOf(const std::string& picture) {
  bool quoted = false;
  for (char c : picture) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && c != '\'' && c != ' ' && !isPictureLetter(c)) return c;
  }
  return ':';
}

struct Marker {
  bool present = false;
  bool pm = false;
};

// Takes an AM/PM marker (Latin or Chinese) off the text.
Marker takeMarker(std::string& text) {
  static constexpr std::array<std::pair<std::string_view, bool>, 4> kMarkers = {
      {{"AM", false}, {"PM", true}, {"上午", false}, {"下午", true}}};
  std::string lower = LowerAscii(text);
  for (auto [word, pm] : kMarkers) {
    std::string key = LowerAscii(word);
    auto at = lower.find(key);
    if (at == std::string::npos) continue;
    // LowerAscii keeps the length, so a position found in `lower` is valid in `text`. The size is
    // in bytes: 2 for "AM", 6 for a Chinese marker.
    text.erase(at, word.size());
    return {true, pm};
  }
  return {};
}

std::optional<int> smallNumber(const std::string& text) {
  std::string t = Trim(text);
  // Four digits at most keep the value within 9999, so the sum cannot overflow. Trim matters
  // because removing the marker from "9:30 PM" leaves "30 " as the last part.
  if (t.empty() || t.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::vector<std::string> splitAt(const std::string& text, char sep) {
  // Starts with one empty part so that back() is valid from the first character. Two separators in
  // a row give an empty part, which smallNumber then rejects.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep || c == ':') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

std::string FormatTimeOfDay(TimeOfDay time, const std::string& picture) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    char c = picture[i];
    if (c == '\'') {
      auto close = picture.find('\'', i + 1);
      // A quote that is never closed runs to the end of the picture; `i` then lands past the end
      // and the loop stops.
      if (close == std::string::npos) close = picture.size();
      out += picture.substr(i + 1, close - i - 1);
      i = close + 1;
    } else if (isPictureLetter(c)) {
      std::size_t n = runLength(picture, i);
      out += field(c, n, time);
      i += n;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::optional<TimeOfDay> ParseTimeOfDay(const std::string& text, const std::string& picture) {
  std::string rest = text;
  Marker marker = takeMarker(rest);
  auto parts = splitAt(rest, separatorOf(picture));
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  auto hour = smallNumber(parts[0]);
  auto minute = smallNumber(parts[1]);
  // Missing seconds count as 0, but seconds that are present and unreadable make the whole time
  // invalid.
  auto second = parts.size() == 3 ? smallNumber(parts[2]) : std::optional<int>(0);
  if (!hour || !minute || !second || *minute > 59 || *second > 59) return std::nullopt;
  int h = *hour;
  if (marker.present) {
    if (h < 1 || h > 12) return std::nullopt;
    // 12 AM becomes 0 and 12 PM stays 12. "下午 3:05:09" gives 3 + 12 = 15, and so 54309 seconds.
    h = h % 12 + (marker.pm ? 12 : 0);
  } else if (h > 23) {
    return std::nullopt;
  }
  return MakeTimeOfDay(h, *minute, *second);
}

}  // namespace fetchora::core

// Times of day as the settings file holds them: in the current user's long
// time format ("H:mm:ss", "tt h:mm:ss", "hh:mm:ss tt" and the like).
#pragma once

#include <optional>
#include <string>

namespace fetchora::core {

// Seconds since midnight, 0 .. 86399.
using TimeOfDay = int;

inline constexpr TimeOfDay MakeTimeOfDay(int hour, int minute, int second) {
  return hour * 3600 + minute * 60 + second;
}

// Formats with a Windows time picture: h/hh (12-hour), H/HH (24-hour),
// m/mm, s/ss, t/tt (AM/PM marker), text in single quotes, anything else
// copied as it stands.
std::string FormatTimeOfDay(TimeOfDay time, const std::string& picture);

// Reads a time written in that format, leniently as the system's time
// parsing does: hours, minutes and optional seconds separated by the
// picture's separator (or ':'), an optional AM/PM marker before or after.
// nullopt when the text is no valid time of day.
std::optional<TimeOfDay> ParseTimeOfDay(const std::string& text, const std::string& picture);

}  // namespace fetchora::core

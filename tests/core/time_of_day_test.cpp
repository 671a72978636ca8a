// Times of day in the user's long time format.
#include <gtest/gtest.h>

#include "core/settings_time.h"

namespace fetchora::core {
namespace {

// One time and its text under a format picture; the same row is used for writing and for reading
// back.
struct FormatCase {
  const char* picture;
  TimeOfDay time;
  const char* text;
};

TEST(TimeOfDay, FormatsAndReadsBack) {
  // With h and tt the hours run from 12 to 11: five past midnight is 12:05:00 AM and one second
  // past noon is PM 12:00:01. A single H or h writes no leading zero.
  const FormatCase cases[] = {
      {"H:mm:ss", MakeTimeOfDay(15, 38, 0), "15:38:00"},
      {"H:mm:ss", MakeTimeOfDay(9, 5, 7), "9:05:07"},
      {"HH:mm:ss", MakeTimeOfDay(9, 5, 7), "09:05:07"},
      {"h:mm:ss tt", MakeTimeOfDay(15, 38, 0), "3:38:00 PM"},
      {"h:mm:ss tt", MakeTimeOfDay(0, 5, 0), "12:05:00 AM"},
      {"tt hh:mm:ss", MakeTimeOfDay(12, 0, 1), "PM 12:00:01"},
      {"HH.mm.ss", MakeTimeOfDay(23, 59, 59), "23.59.59"},
      {"H'h'mm:ss", MakeTimeOfDay(7, 30, 0), "7h30:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatTimeOfDay(c.time, c.picture), c.text) << c.picture;
    // A picture with quoted literal text is checked for writing only.
    if (std::string(c.picture).find('\'') == std::string::npos) {
      EXPECT_EQ(ParseTimeOfDay(c.text, c.picture), c.time) << c.text;
    }
  }
}

TEST(TimeOfDay, ReadsLeniently) {
  // Missing seconds count as 0, blanks at the ends are ignored, and a mark for the half of the day
  // is read before or after the digits although the picture has none. A lone hour, a fourth field,
  // minute 60 or hour 13 with PM gives no value.
  const std::pair<const char*, std::optional<TimeOfDay>> cases[] = {
      {"15:38", MakeTimeOfDay(15, 38, 0)},
      {" 15:38:00 ", MakeTimeOfDay(15, 38, 0)},
      {"下午 3:38:00", MakeTimeOfDay(15, 38, 0)},
      {"3:38:00 pm", MakeTimeOfDay(15, 38, 0)},
      {"25:00:00", std::nullopt},
      {"12:60:00", std::nullopt},
      {"13:00:00 PM", std::nullopt},
      {"15", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1:2:3:4", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseTimeOfDay(text, "H:mm:ss"), expected) << text;
}

}  // namespace
}  // namespace fetchora::core

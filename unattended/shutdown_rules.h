// When the scheduled shutdown fires: the set second of the day and the
// weekday list.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace fetchora::unattended {

// Countdown seconds when the delay list holds no number.
inline constexpr int kDefaultShutDelay = 30;

// True within the second hh:nn:00 of the picker's time; the picker's own
// seconds never count.
bool IsShutdownSecond(const platform::LocalTime& now, int pickerSecondsOfDay);

// Sunday = 1 .. Saturday = 7.
int DayNumber(const platform::LocalTime& now);

// Weekday list index: 0 (every day) and -1 (nothing chosen yet, the list
// shows every day) match any day; 1..7 match that day number only.
bool DayMatches(int weekIndex, int dayNumber);

// One number per minute of the calendar, so that a sequence starts at most
// once in it.
std::int64_t MinuteKey(const platform::LocalTime& now);

std::string ShutdownDialogText(int delaySeconds);
std::string CountdownCaption(int secondsLeft);

}  // namespace fetchora::unattended

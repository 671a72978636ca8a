/*
 * Compares clock readings with the schedule and builds the dialog's texts, keeping no state.
 */
#include "unattended/shutdown_rules.h"

namespace fetchora::unattended {

bool IsShutdownSecond(const platform::LocalTime& now, int pickerSecondsOfDay) {
  const int hour = pickerSecondsOfDay / 3600;
  // 81000 gives hour 22 and minute 1350 % 60 = 30.
  const int minute = pickerSecondsOfDay / 60 % 60;
  return now.Hour == hour && now.Minute == minute && now.Second == 0;
}

int DayNumber(const platform::LocalTime& now) {
  return now.DayOfWeek + 1;
}

bool DayMatches(int weekIndex, int dayNumber) {
  return weekIndex == 0 || weekIndex == -1 || weekIndex == dayNumber;
}

std::int64_t MinuteKey(const platform::LocalTime& now) {
  // Two decimal places per field keep them apart: year 2024, month 3, day 5, 07:09 gives
  // 202403050709, which needs 64 bits.
  const std::int64_t day = (static_cast<std::int64_t>(now.Year) * 100 + now.Month) * 100 + now.Day;
  return (day * 100 + now.Hour) * 100 + now.Minute;
}

std::string ShutdownDialogText(int delaySeconds) {
  return "Fetchora：您设置的定时关机即将执行！倒计时 ( " + std::to_string(delaySeconds) + " ) 秒";
}

std::string CountdownCaption(int secondsLeft) {
  return "确定(" + std::to_string(secondsLeft) + ")";
}

}  // namespace fetchora::unattended

#include "platform/win32/win32_clock.h"

#include <windows.h>

namespace fetchora::win32 {

std::uint32_t Win32Clock::tickCount() {
  return GetTickCount();
}

void Win32Clock::sleep(std::uint32_t ms) {
  Sleep(ms);
}

platform::LocalTime Win32Clock::localTime() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  platform::LocalTime t;
  t.Year = st.wYear;
  t.Month = st.wMonth;
  t.Day = st.wDay;
  t.Hour = st.wHour;
  t.Minute = st.wMinute;
  t.Second = st.wSecond;
  t.Millisecond = st.wMilliseconds;
  t.DayOfWeek = st.wDayOfWeek;
  return t;
}

}  // namespace fetchora::win32

// Basic value types shared by the platform interfaces and the core.
#pragma once

#include <cstdint>
#include <string>

namespace fetchora::platform {

// A window handle. On Windows it is the HWND value; on the simulated desktop
// a number handed out by the desktop. 0 means "no window".
using Hwnd = std::uint64_t;
using ThreadId = std::uint32_t;
using ProcessId = std::uint32_t;
// 32-bit COM-style result code.
using HResult = std::int32_t;

struct Point {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t width() const { return Right - Left; }
  std::int32_t height() const { return Bottom - Top; }
  bool contains(Point p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Local wall-clock time, as the system reports it.
struct LocalTime {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  int DayOfWeek = 0;  // 0 = Sunday .. 6 = Saturday
};

// One message as taken from a thread's queue.
struct Msg {
  Hwnd hwnd = 0;  // 0 for a thread message
  std::uint32_t message = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
};

}  // namespace fetchora::platform

// The crash report: when the program dies of an unhandled exception or a
// fatal error (an exception nothing caught, a pure virtual call, abort), it
// writes a minidump and a line of "crash.log" into the data folder before
// the system shows its fatal box, and keeps only the newest few dumps.
// The release's kept symbols read a dump (scripts/read-crash-dump.py).
#pragma once

#include <string>

namespace fetchora::win32 {

// Dumps are named "Fetchora-crash-yyyyMMdd-hhmmss-<process id>.dmp".
inline constexpr const wchar_t* kCrashDumpPrefix = L"Fetchora-crash-";
inline constexpr const wchar_t* kCrashLogName = L"crash.log";
// The exception code a fatal error that is no exception is reported with
// ("FTL" in its low bytes).
inline constexpr unsigned long kFatalErrorCode = 0xE046544Cul;
inline constexpr int kCrashDumpsKept = 5;

// Installs the report for the whole process. `folder` ends with a
// backslash; it is created when the first dump is written.
void InstallCrashReport(const std::wstring& folder, int keep = kCrashDumpsKept);

// The data folder the program uses: APPDATA followed by "\Morvane\".
std::wstring CrashReportFolder();

}  // namespace fetchora::win32

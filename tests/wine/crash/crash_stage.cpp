// Crashes on purpose with the program's crash report installed:
//   fetchora_crash_stage.exe FOLDER access|terminate|abort
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <stdexcept>

#include "app/win32/crash_report.h"

namespace {

// Kept out of line so that the dump names it.
__attribute__((noinline)) void CrashOnPurpose(const wchar_t* how) {
  if (std::wcscmp(how, L"terminate") == 0) throw std::runtime_error("nobody catches this");
  if (std::wcscmp(how, L"abort") == 0) std::abort();
  *static_cast<volatile int*>(nullptr) = 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  fetchora::win32::InstallCrashReport(argv[1]);
  CrashOnPurpose(argv[2]);
  return 0;
}

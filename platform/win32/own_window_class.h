// The window classes of the program's own windows.
//
// Every class name gets one registered class whose window procedure hands
// the program's messages to the IWindowProc given at creation (kept in
// GWLP_USERDATA). The program's procedure gets the messages the program
// deals in: WM_DESTROY, WM_CLOSE, WM_QUERYENDSESSION, WM_ENDSESSION, WM_TIMER and every
// message from WM_USER up (its own and registered ones). Everything else
// (painting, sizing, the non-client area, text) gets the system's default
// handling, so the window behaves as a plain top-level window. A WM_CLOSE
// is the program's to decide: the window is not destroyed unless the
// procedure destroys it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32/window_proc_errors.h"
#include "platform/window_system.h"

namespace fetchora::win32 {

class OwnWindowClasses {
 public:
  explicit OwnWindowClasses(WindowProcErrors& procErrors) : procErrors_(procErrors) {}
  ~OwnWindowClasses();
  OwnWindowClasses(const OwnWindowClasses&) = delete;
  OwnWindowClasses& operator=(const OwnWindowClasses&) = delete;

  // Registers the class on first use; throws Win32Error.
  void ensureRegistered(const std::wstring& className);
  // What CreateWindowExW passes as its creation parameter.
  struct CreateParams {
    platform::IWindowProc* proc;
    WindowProcErrors* procErrors;
  };
  CreateParams paramsFor(platform::IWindowProc* proc) { return {proc, &procErrors_}; }

 private:
  WindowProcErrors& procErrors_;
  std::mutex mutex_;                                  // short sections only
  std::map<std::wstring, std::uint16_t> registered_;  // class name -> atom
};

}  // namespace fetchora::win32

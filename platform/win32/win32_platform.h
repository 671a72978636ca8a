// The platform on the real Windows APIs: one object per process, created on
// the UI thread before anything else needs the system.
#pragma once

#include "platform/platform.h"
#include "platform/win32/win32_accessibility.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_http.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_system.h"
#include "platform/win32/win32_threads.h"
#include "platform/win32/win32_tray.h"
#include "platform/win32/win32_user_dialogs.h"
#include "platform/win32/win32_windows.h"
#include "platform/win32/window_proc_errors.h"

namespace fetchora::win32 {

// Owns the services as plain members and hands them out as interface references. They are all
// built with this object and go with it, so a caller must not use a reference after the platform
// is gone.
class Win32Platform : public platform::Platform {
 public:
  Win32Platform();
  // A copy's threads_, windows_ and dialogs_ would still refer to the procErrors_ of the object
  // they were copied from.
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  platform::IClock& clock() override { return clock_; }
  platform::IThreads& threads() override { return threads_; }
  platform::IWindows& windows() override { return windows_; }
  platform::IInput& input() override { return input_; }
  platform::IAccessibility& accessibility() override { return accessibility_; }
  platform::IFileSystem& files() override { return files_; }
  platform::IRegistry& registry() override { return registry_; }
  platform::ISystem& system() override { return system_; }
  platform::IUserDialogs& dialogs() override { return dialogs_; }
  platform::IHttp& http() override { return http_; }
  platform::ITray& tray() override { return tray_; }

 private:
  // Members are built in the order of declaration and destroyed in reverse, so this one also
  // outlives threads_, windows_ and dialogs_. The order of the constructor's initialiser list has
  // no say in it; moving this line would.
  WindowProcErrors procErrors_;  // before everything that refers to it
  Win32Clock clock_;
  Win32Threads threads_;
  Win32Windows windows_;
  Win32Input input_;
  Win32Accessibility accessibility_;
  Win32FileSystem files_;
  Win32Registry registry_;
  Win32System system_;
  Win32UserDialogs dialogs_;
  Win32Http http_;
  Win32Tray tray_;
};

}  // namespace fetchora::win32

// Everything the core asks of the operating system, in one place.
#pragma once

#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/codes.h"
#include "platform/file_system.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/threads.h"
#include "platform/tray.h"
#include "platform/types.h"
#include "platform/user_dialogs.h"
#include "platform/window_system.h"

namespace fetchora::platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual IClock& clock() = 0;
  virtual IThreads& threads() = 0;
  virtual IWindows& windows() = 0;
  virtual IInput& input() = 0;
  virtual IAccessibility& accessibility() = 0;
  virtual IFileSystem& files() = 0;
  virtual IRegistry& registry() = 0;
  virtual ISystem& system() = 0;
  virtual IUserDialogs& dialogs() = 0;
  virtual IHttp& http() = 0;
  // The notification area; a desktop without one gets a tray that shows
  // nothing.
  virtual ITray& tray() {
    static NullTray none;
    return none;
  }
};

}  // namespace fetchora::platform

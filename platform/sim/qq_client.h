// One running QQ client: its process, its signed-in account and its hidden
// exchange window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::sim {

struct QqClient {
  std::string account;
  std::string exePath;
  platform::ProcessId pid = 0;
  platform::ThreadId thread = 0;
  platform::Hwnd exchangeWindow = 0;  // "qqexchangewnd_shortcut_prefix_<account>"
  bool running = true;

  // Where QQ puts a resumed transfer that was never given a path.
  std::string receiveFolder() const {
    return "C:\\Users\\me\\Documents\\Tencent Files\\" + account + "\\FileRecv";
  }
};

// Told whenever a chat window may have something to receive (it opened, or
// an offer appeared): what a hook inside QQ would see.
using QqActivityWatchers = std::vector<std::function<void(platform::Hwnd chat)>>;

struct QqTiming {
  std::uint32_t dialogDelayMs = 150;  // from the click on "另存为" to the dialog
};

}  // namespace fetchora::sim

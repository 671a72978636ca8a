// What the self-update asks of the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/types.h"

namespace fetchora::online {

class IUpdateHost {
 public:
  virtual ~IUpdateHost() = default;
  // The main window, owner of the update's boxes; asked on the UI thread.
  virtual platform::Hwnd mainWindow() = 0;
  // Called on the update task: disable the tray icon and hide the main
  // window, both handed over to the UI thread.
  virtual void hideForUpdate() = 0;
  // Called on the update task when an update that hid the window ended
  // without a restart (a file failed, or the program file was not among
  // the replaced ones): show the main window again and enable the tray
  // icon, both handed over to the UI thread.
  virtual void showAfterUpdate() = 0;
  // Called on the update task just before the new program is started: give
  // up the single-instance mutex, so that the new copy takes it instead of
  // handing over to this one (which is about to end) and ending itself.
  virtual void releaseInstance() = 0;
  // The program file was replaced and the new one started: end the process
  // at once with exit code 0, without close request or settings save.
  // Called on the update task; may return (the task then just ends).
  virtual void endForRestart() = 0;
  // Called on the update task: shows an update box (caption "Fetchora",
  // owned by the main window) on the UI thread and waits for the answer.
  // None when this host cannot; the task then shows the box itself.
  virtual std::optional<int> showBox(const std::string& text, std::uint32_t flags) { return std::nullopt; }
  // The same for the notice that the update does not wait for: shown on
  // the UI thread, returns at once. False when this host cannot.
  virtual bool showNotice(const std::string& text, std::uint32_t flags) { return false; }
};

// A host made of these calls (the program wires its main window in).
struct FunctionUpdateHost : IUpdateHost {
  std::function<platform::Hwnd()> window;
  std::function<void()> hide;
  std::function<void()> show;
  std::function<void()> release;
  std::function<void()> restart;
  std::function<int(const std::string&, std::uint32_t)> box;
  std::function<void(const std::string&, std::uint32_t)> notice;

  platform::Hwnd mainWindow() override { return window ? window() : 0; }
  void hideForUpdate() override {
    if (hide) hide();
  }
  void showAfterUpdate() override {
    if (show) show();
  }
  void releaseInstance() override {
    if (release) release();
  }
  void endForRestart() override {
    if (restart) restart();
  }
  std::optional<int> showBox(const std::string& text, std::uint32_t flags) override {
    if (!box) return std::nullopt;
    return box(text, flags);
  }
  bool showNotice(const std::string& text, std::uint32_t flags) override {
    if (!notice) return false;
    notice(text, flags);
    return true;
  }
};

}  // namespace fetchora::online

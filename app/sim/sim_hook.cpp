/*
 * Offers the hook library's two entry points to the simulated loader and turns activity in a QQ
 * window into a message to the program. StartHook looks up the program's main window, and report()
 * posts there until EndHook clears it. The entry points and the activity callback hold a pointer
 * to this SimHook.
 */
#include "app/sim/sim_hook.h"

#include "core/shared_records.h"
#include "platform/sim/sim_modules.h"

namespace fetchora::simrun {

using platform::Hwnd;

SimHook::~SimHook() {
  end();
}

std::unique_ptr<platform::IModule> SimHook::makeModule() {
  std::map<std::string, sim::SimModule::Entry> entries;
  entries["StartHook"] = [this](std::optional<std::uint32_t> pid) { start(pid.value_or(0)); };
  entries["EndHook"] = [this](std::optional<std::uint32_t>) { end(); };
  return std::make_unique<sim::SimModule>(std::move(entries));
}

void SimHook::watch(sim::QqWorld& world) {
  world.onActivity([this](Hwnd chat) { report(chat); });
}

void SimHook::start(platform::ProcessId programPid) {
  sim::WindowTable& table = desk_.simWindows().table();
  mainWindow_ = 0;
  // Nothing stops the loop at a match, so the last fitting window wins. With none yet, the hook
  // stays off until start() is called again.
  for (Hwnd h : table.allHandles()) {
    const sim::SimWindow* w = table.find(h);
    if (w && w->process == programPid && w->parent == 0 && w->className == "TFetchora") mainWindow_ = h;
  }
  started_ = mainWindow_ != 0;
}

void SimHook::end() {
  started_ = false;
  mainWindow_ = 0;
}

void SimHook::report(Hwnd chat) {
  if (!started_ || !desk_.simWindows().table().exists(mainWindow_)) return;
  desk_.simWindows().postMessage(mainWindow_, core::WM_APPMSG, core::AM_CHECKFILE,
                                 static_cast<std::int64_t>(chat));
}

}  // namespace fetchora::simrun

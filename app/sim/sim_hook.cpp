#include "app/sim/sim_hook.h"

#include "core/text.h"
#include "core/unit_define.h"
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

void SimHook::start(platform::ProcessId programPid) {
  sim::WindowTable& table = desk_.simWindows().table();
  mainWindow_ = 0;
  for (Hwnd h : table.allHandles()) {
    const sim::SimWindow* w = table.find(h);
    if (w && w->process == programPid && w->parent == 0 && w->className == "TFetchora") mainWindow_ = h;
  }
  seen_.clear();
  // Windows already there are not news.
  for (Hwnd h : table.zOrder())
    if (const sim::SimWindow* w = table.find(h)) seen_[h] = Seen{w->title, w->visible};
  if (!started_) {
    started_ = true;
    schedule();
  }
}

void SimHook::end() {
  if (!started_) return;
  started_ = false;
  desk_.kernel().cancel(event_);
}

void SimHook::schedule() {
  event_ = desk_.kernel().after(kWatchIntervalMs, [this] {
    if (!started_) return;
    watch();
    schedule();
  });
}

bool SimHook::isQQ(const sim::SimWindow& w) {
  if (w.className != "TXGuiFoundation") return false;
  const auto image = desk_.simSystem().processImagePath(w.process);
  if (!image) return false;
  const std::size_t slash = image->find_last_of('\\');
  return core::SameText(slash == std::string::npos ? *image : image->substr(slash + 1), "QQ.exe");
}

void SimHook::watch() {
  sim::WindowTable& table = desk_.simWindows().table();
  std::map<Hwnd, Seen> now;
  for (Hwnd h : table.zOrder()) {
    const sim::SimWindow* w = table.find(h);
    if (!w) continue;
    now[h] = Seen{w->title, w->visible};
    if (!isQQ(*w)) continue;
    auto old = seen_.find(h);
    const bool news =
        old == seen_.end() || old->second.title != w->title || (!old->second.visible && w->visible);
    if (news && mainWindow_ && table.exists(mainWindow_))
      desk_.simWindows().postMessage(mainWindow_, core::WM_APPMSG, core::AM_CHECKFILE,
                                     static_cast<std::int64_t>(h));
  }
  seen_ = std::move(now);
}

}  // namespace fetchora::simrun

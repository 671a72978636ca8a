/*
 * Assembles the simulated machine from its parts and fills it with what a fresh Windows session
 * has: a shell process with desktop and taskbar windows, and a few registry entries. The parts
 * share one kernel, and window messages reach the windows through the dispatch callback given to
 * the threads. The remaining methods let a scenario add processes, modules, windows and files from
 * outside the program. Windows added here belong to processes without simulated threads, so they
 * carry made-up thread ids.
 */
#include "platform/sim/desktop.h"

#include "platform/sim/text_units.h"

namespace fetchora::sim {

namespace {

SystemOptions systemOptions(const SimDesktopOptions& o) {
  return {o.environment, o.desktopFolder};
}

}  // namespace

SimDesktop::SimDesktop(SimDesktopOptions options)
    : options_(std::move(options)),
      kernel_(options_.kernel),
      clock_(kernel_, options_.start),
      windows_(kernel_, options_.screen),
      threads_(kernel_, [this](const platform::Msg& m) { windows_.dispatch(m); }),
      input_(kernel_, windows_),
      accessibility_(kernel_, windows_),
      files_(kernel_, options_.root),
      system_(kernel_, files_, systemOptions(options_)),
      dialogs_(kernel_, windows_, options_.desktopFolder),
      http_(kernel_) {
  // When a process ends, its windows without a parent are closed. Each handle is looked up afresh
  // because closing one window can make a later handle in the list invalid, and find then gives
  // null.
  system_.onProcessEnd([this](platform::ProcessId pid) {
    for (Hwnd h : windows_.table().allHandles()) {
      SimWindow* w = windows_.table().find(h);
      if (w && w->process == pid && !w->parent) windows_.close(h);
    }
  });
  openShellWindows();
  seedRegistry();
}

SimDesktop::~SimDesktop() {
  // Threads of the run unwind while every part they use still exists.
  kernel_.halt();
}

platform::ProcessId SimDesktop::addProcess(const std::string& exePath) {
  return system_.processes().add(exePath);
}

// The id is made on first use and kept, so all windows of one process report the same thread. The
// first process gets 0x80000, the next 0x80004; the kernel numbers its own threads from 0x1000.
platform::ThreadId SimDesktop::foreignThread(platform::ProcessId pid) {
  auto it = foreignThreads_.find(pid);
  if (it != foreignThreads_.end()) return it->second;
  const platform::ThreadId id = nextForeignThread_;
  nextForeignThread_ += 4;
  foreignThreads_[pid] = id;
  return id;
}

void SimDesktop::registerModule(const std::string& pathOrName, ModuleFactory factory) {
  system_.modules().add(pathOrName, std::move(factory));
}

Hwnd SimDesktop::openWindow(const std::string& className, const std::string& title, Rect rect,
                            const std::string& exePath) {
  // A pid of 0 stands for "not running yet". The loop does not stop at a match, so with several
  // processes of the same path the last one listed owns the window.
  platform::ProcessId pid = 0;
  for (const SimProcess& p : system_.processes().running())
    if (iequals(p.exePath, exePath)) pid = p.pid;
  if (!pid) pid = addProcess(exePath);
  SimWindow w;
  w.className = className;
  w.title = title;
  w.rect = rect;
  w.process = pid;
  w.thread = foreignThread(pid);
  return windows_.open(std::move(w), false);
}

std::vector<SimDesktop::WindowInfo> SimDesktop::windowList() {
  std::vector<WindowInfo> out;
  auto add = [&](Hwnd h) {
    SimWindow* w = windows_.table().find(h);
    if (!w) return;
    SimProcess* p = system_.processes().find(w->process);
    // A window whose process is no longer found is still listed, with an empty exe name.
    out.push_back({h, w->className, w->title, w->rect, w->visible, w->minimized, w->owner, w->parent,
                   p ? fileNameOf(p->exePath) : std::string()});
  };
  for (Hwnd h : windows_.table().zOrder()) {
    add(h);
    for (Hwnd c : windows_.table().descendants(h)) add(c);
  }
  return out;
}

void SimDesktop::putFile(const std::string& path, const std::string& bytes) {
  auto p = parseWindowsPath(path);
  if (!p) throw platform::FileError("invalid path: " + path, winerr::kInvalidName);
  // The drive folder must exist on the host before the simulated file system works below it. For
  // D:\a\b.txt this makes root/D, the next line makes D:\a, and only then is the file written.
  std::filesystem::create_directories(options_.root / std::string(1, p->drive));
  if (auto parent = p->parent()) files_.forceDirectories(parent->text());
  files_.writeFile(path, bytes);
}

void SimDesktop::openShellWindows() {
  shellProcess_ = addProcess("C:\\Windows\\explorer.exe");
  const auto& s = options_.screen;
  SimWindow desktop;
  desktop.className = "Progman";
  desktop.title = "Program Manager";
  desktop.rect = {0, 0, s.width, s.height};
  desktop.process = shellProcess_;
  desktop.thread = foreignThread(shellProcess_);
  windows_.open(std::move(desktop), true);
  SimWindow taskbar;
  taskbar.className = "Shell_TrayWnd";
  // Edges are left, top, right, bottom: a screen height of 1080 and a taskbarHeight of 40 put the
  // top edge at 1040.
  taskbar.rect = {0, s.height - s.taskbarHeight, s.width, s.height};
  taskbar.topmost = true;
  taskbar.process = shellProcess_;
  taskbar.thread = foreignThread(shellProcess_);
  windows_.open(std::move(taskbar), false);
}

void SimDesktop::seedRegistry() {
  using platform::Hive;
  registry_.createKey(Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced");
  registry_.writeString(Hive::CurrentUser,
                        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop",
                        options_.desktopFolder, true);
  registry_.createKey(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
}

}  // namespace fetchora::sim

/*
 * Boots a simulated desktop in a temporary folder, runs the program as the kernel's first thread,
 * and lets a test act on it at chosen virtual times. boot has to come before the runs and the
 * events, because they use the desktop it makes. The first runTo starts the program and later ones
 * resume the same run. program_ points to an object local to that thread, so it is set only from
 * onReady until Run returns.
 */
#include "tests/support/program_on_sim.h"

#include <random>

#include "unattended/shutdown_sequence.h"

namespace fetchora::testing {

using platform::IEvent;

ProgramOnSim::~ProgramOnSim() {
  powerOff();
}

void ProgramOnSim::powerOff() {
  // The kernel stops before the desktop it belongs to is destroyed, and the folder goes last.
  if (desk_) desk_->kernel().halt();
  desk_.reset();
  // With an error code, a failed removal does not throw, which matters because the destructor
  // comes through here.
  std::error_code ec;
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  started_ = false;
  program_ = nullptr;
  ended_ = false;
  taskStarts_.clear();
}

void ProgramOnSim::boot(platform::LocalTime start) {
  // Clears an earlier desktop and its flags, so one test can boot several times.
  powerOff();
  root_ = std::filesystem::temp_directory_path() /
          ("fetchora-unattended-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(root_);
  sim::SimDesktopOptions o;
  o.start = start;
  o.root = root_;
  o.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"}, {"USERPROFILE", "C:\\Users\\me"}};
  desk_ = std::make_unique<sim::SimDesktop>(o);
  desk_->putFile(kProgramExe, "MZ");
  // As Windows comes: the file manager hides known extensions.
  desk_->simRegistry().writeDword(platform::Hive::CurrentUser,
                                  "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                  "HideFileExt", 1, true);
  pid_ = desk_->addProcess(kProgramExe);
  desk_->simDialogs().setPolicy([this](const sim::DialogRequest& r) {
    using Kind = sim::DialogAnswer::Kind;
    // Read when the dialog appears, so a test may change shutdownAnswer after boot. For other
    // boxes the low four bits of the flags give the button set, whatever icon is asked for.
    if (r.caption == unattended::kShutdownDialogTitle) return sim::DialogAnswer::of(shutdownAnswer);
    return sim::DialogAnswer::of((r.flags & 0xF) == platform::mb::kYesNo ? Kind::Yes : Kind::Ok);
  });
}

sim::Kernel::RunEnd ProgramOnSim::runTo(std::uint64_t ms) {
  if (started_) return desk_->kernel().resume(ms);
  started_ = true;
  auto factory = [this](core::Runtime& rt, store::RecordStore&, std::shared_ptr<IEvent> stop,
                        platform::Hwnd) {
    taskStarts_.push_back(desk_->kernel().now());
    auto wait = [stop] { stop->wait(platform::wait::kInfinite); };
    return shell::TaskThreads{rt.os.threads().start("worker", wait), rt.os.threads().start("watcher", wait)};
  };
  return desk_->kernel().run(
      [this, factory] {
        app::Program p(*desk_, shell::ProgramConfig{}, factory);
        p.onReady = [this](app::Program* live) { program_ = live; };
        p.Run();
        // Cleared while p still exists, since p is destroyed at the end of this body and later
        // events must not reach it.
        program_ = nullptr;
        ended_ = true;
      },
      pid_, ms);
}

sim::Kernel::RunEnd ProgramOnSim::runBody(std::function<void()> body, std::uint64_t ms) {
  // Marks the run as begun, so a later runTo resumes this body instead of starting the program.
  started_ = true;
  return desk_->kernel().run(std::move(body), pid_, ms);
}

void ProgramOnSim::at(std::uint64_t ms, std::function<void()> fn) {
  desk_->kernel().at(ms, std::move(fn));
}

void ProgramOnSim::ui(std::uint64_t ms, std::function<void(app::Program&)> fn) {
  at(ms, [this, fn] {
    // Looked up when the event fires, because the program usually does not exist yet when the test
    // queues the call.
    app::Program* p = program_;
    if (!p) {
      ADD_FAILURE() << "the program is not running";
      return;
    }
    p->main().runOnUi([p, fn] { fn(*p); });
  });
}

void ProgramOnSim::sessionEnd(std::uint64_t ms, bool calledOff) {
  ui(ms, [calledOff](app::Program& p) {
    platform::IWindows& w = p.runtime().os.windows();
    const platform::Hwnd h = p.main().handle();
    const bool allowed = w.sendMessage(h, platform::wm::kQueryEndSession, 0, 0) != 0;
    // The window is told 1 only if it agreed and nobody called the end off. A refusal and a
    // cancelled end both arrive as 0.
    w.sendMessage(h, platform::wm::kEndSession, allowed && !calledOff ? 1 : 0, 0);
  });
}

std::vector<sim::DialogRecord> ProgramOnSim::boxes(const std::string& caption) const {
  std::vector<sim::DialogRecord> r;
  for (const sim::DialogRecord& d : desk_->simDialogs().records())
    if (d.caption == caption) r.push_back(d);
  return r;
}

std::string ProgramOnSim::settingsText() {
  if (!desk_->files().fileExists(kSettingsFile)) return {};
  // The file holds ANSI bytes, converted here so that tests can compare UTF-8 text. A missing file
  // and an empty one both give empty text.
  return desk_->simSystem().ansiToUtf8(desk_->files().readFile(kSettingsFile));
}

}  // namespace fetchora::testing

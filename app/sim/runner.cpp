/*
 * Plays a scenario against a simulated desktop and writes the resulting JSON report. RunScenario
 * copies the scenario, applies a seed override and hands the copy to a Runner, which sets up
 * files, registry, dialog answers and QQ clients, schedules each step at its time on the simulated
 * kernel and lets the kernel run until the scenario's end. The steps launch the program as a
 * simulated process, drive its window or change the world around it. They share the list of
 * launched copies, where a slot's program pointer tells whether that copy can be driven at the
 * moment.
 */
#include "app/sim/runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/program/program.h"
#include "app/sim/db_lock.h"
#include "app/sim/qq_actions.h"
#include "app/sim/report.h"
#include "app/sim/run_state.h"
#include "app/sim/runner_desktop.h"
#include "app/sim/sim_hook.h"
#include "app/sim/sim_storage.h"
#include "core/text.h"

namespace fetchora::simrun {

using nlohmann::json;
using platform::Hwnd;

namespace {

constexpr const char* kProgramExe = "C:\\Program Files\\Fetchora\\Fetchora.exe";
constexpr const char* kHookPath = "C:\\Program Files\\Fetchora\\daZurazo.dll";
constexpr const char* kExplorerAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

// A root given by the caller is created if missing and otherwise used with whatever it already
// holds. Without one, a folder with a random number in its name is made under the host's temp
// folder; its path goes to stderr because stdout may carry the report.
std::filesystem::path MakeRoot(const RunOptions& options) {
  if (!options.root.empty()) {
    std::filesystem::create_directories(options.root);
    return options.root;
  }
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("fetchora-sim-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  std::fprintf(stderr, "fetchora-sim: simulated drives in %s\n", dir.string().c_str());
  return dir;
}

sim::SimDesktopOptions DesktopOptions(const Scenario& sc, const std::filesystem::path& root) {
  sim::SimDesktopOptions o;
  o.start = sc.start;
  o.kernel.speed = sc.speed;
  o.kernel.interleaveSeed = sc.interleaveSeed;
  o.screen.width = sc.screenWidth;
  o.screen.height = sc.screenHeight;
  o.screen.dpi = sc.dpi;
  o.root = root;
  o.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"},
                   {"USERPROFILE", "C:\\Users\\me"},
                   {"TEMP", "C:\\Users\\me\\AppData\\Local\\Temp"}};
  // Applied after the defaults, so a scenario's TEMP replaces the one above while new names are
  // added.
  for (const auto& [k, v] : sc.env) o.environment[k] = v;
  if (!sc.desktopFolder.empty()) o.desktopFolder = sc.desktopFolder;
  return o;
}

// Settings and editor files live in the ANSI code page; other files are
// written as given.
bool InAnsiCodePage(const std::string& path) {
  const std::string lower = core::LowerAscii(path);
  auto ends = [&](const char* s) {
    const std::string e(s);
    // The lengths are compared first because the subtraction is unsigned and would wrap for a path
    // shorter than the ending.
    return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
  };
  return ends(".ini") || ends(".dat");
}

// A string names a button, and an unknown word means Ok. An object with "text" fills an input box;
// any other object is a file or folder choice, with filter 1 unless given, the first one as
// Windows counts them.
sim::DialogAnswer AnswerFromRule(const json& a, const sim::DialogRequest& request) {
  sim::DialogAnswer r;
  if (a.is_string()) {
    const std::string s = a.get<std::string>();
    r.kind = s == "keep"     ? sim::DialogAnswer::Kind::Keep
             : s == "yes"    ? sim::DialogAnswer::Kind::Yes
             : s == "no"     ? sim::DialogAnswer::Kind::No
             : s == "cancel" ? sim::DialogAnswer::Kind::Cancel
                             : sim::DialogAnswer::Kind::Ok;
  } else if (a.contains("text")) {
    r.kind = sim::DialogAnswer::Kind::Text;
    r.value = a["text"].get<std::string>();
  } else {
    r.kind = sim::DialogAnswer::Kind::Path;
    r.value = a.value("path", std::string());
    r.filter = a.value("filter", 1);
  }
  (void)request;
  return r;
}

}  // namespace

class Runner {
 public:
  Runner(const Scenario& sc, const RunOptions& options)
      : sc_(sc),
        root_(MakeRoot(options)),
        desk_(DesktopOptions(sc, root_)),
        storage_(desk_.kernel()),
        hook_(desk_),
        qq_(desk_) {
    // Done in the body because qq_ is declared after hook_ and does not exist yet when hook_ is
    // constructed.
    hook_.watch(qq_.world());
    storage_.setSyncMs(sc.diskSyncMs);
  }

  json run() {
    prepare();
    for (const Step& step : sc_.steps) {
      desk_.kernel().at(step.at, [this, &step] {
        try {
          // Caught per step, so one that fails becomes an entry in the report and the steps after
          // it still run.
          apply(step);
        } catch (const std::exception& e) {
          state_.errors.push_back(step.where + " (" + step.action + "): " + e.what());
        }
      });
    }
    desk_.kernel().run(nullptr, 0, sc_.until);
    // The report reads the windows of copies that are still running, so it has to be built before
    // the kernel is halted.
    json report = BuildReport(desk_, state_, sc_, qq_.chats());
    desk_.kernel().halt();
    return report;
  }

 private:
  void prepare() {
    // Scenario text is UTF-8, so settings files are converted to the code page in which the
    // program reads them.
    for (const auto& [path, content] : sc_.files)
      desk_.putFile(path, InAnsiCodePage(path) ? desk_.simSystem().utf8ToAnsi(content) : content);
    // As Windows comes: the file manager hides known extensions.
    desk_.simRegistry().writeDword(platform::Hive::CurrentUser, kExplorerAdvanced, "HideFileExt", 1, true);
    desk_.simRegistry().setAdministrator(sc_.administrator);
    for (const auto& [path, data] : sc_.registry) {
      const std::size_t cut = path.find_last_of('\\');
      const auto hive =
          path.rfind("HKLM", 0) == 0 ? platform::Hive::LocalMachine : platform::Hive::CurrentUser;
      // The hive takes four letters and a backslash, so the key starts at 5. In
      // HKCU\Software\App\Lang the last backslash is at 17, which gives a key of 12 characters,
      // Software\App, and the value name Lang. A path that does not start with HKLM goes to the
      // current user.
      desk_.simRegistry().seedString(hive, path.substr(5, cut - 5), path.substr(cut + 1), data);
    }
    // Placeholders on the simulated disk: launch() runs the program as code inside this process,
    // and the hook's module comes from makeModule().
    desk_.putFile(kProgramExe, "MZ");
    desk_.putFile(kHookPath, "MZ");
    desk_.registerModule(kHookPath, [this] { return hook_.makeModule(); });
    desk_.simDialogs().setPolicy([this](const sim::DialogRequest& r) { return answer(r); });
    for (const QQClient& c : sc_.qq) qq_.start(c.account, c.exe);
  }

  // Tries three sources in turn: the text queued by ui.open_log, which serves one input box and is
  // then used up, the scenario's rules, and last a default by kind of dialog.
  sim::DialogAnswer answer(const sim::DialogRequest& r) {
    if (r.kind == sim::DialogRequest::Kind::InputBox && state_.pendingInput) {
      sim::DialogAnswer a;
      a.kind = sim::DialogAnswer::Kind::Text;
      a.value = *state_.pendingInput;
      state_.pendingInput.reset();
      return a;
    }
    // The first rule whose phrase occurs in the text or the caption decides, so a narrow rule has
    // to stand before a broad one.
    for (const Answer& rule : sc_.answers) {
      if (core::Contains(r.text, rule.contains) || core::Contains(r.caption, rule.contains))
        return AnswerFromRule(rule.answer, r);
    }
    sim::DialogAnswer a;
    // In Windows the low four bits of the flags hold the button set. 0x24, a question icon with
    // Yes and No, leaves 4 and is answered Yes.
    a.kind =
        (r.flags & 0xF) == platform::mb::kYesNo ? sim::DialogAnswer::Kind::Yes : sim::DialogAnswer::Kind::Ok;
    if (r.kind == sim::DialogRequest::Kind::InputBox || r.kind == sim::DialogRequest::Kind::SaveFile ||
        r.kind == sim::DialogRequest::Kind::BrowseFolder)
      a.kind = sim::DialogAnswer::Kind::Cancel;
    // Tells the reader of the report that no rule covered this dialog.
    a.matched = false;
    return a;
  }

  // Adds a slot and starts the program on a thread of a new simulated process. The thread shares
  // ownership of the slot, and slots stay in launch order, on which BuildReport and live() rely.
  void launch() {
    const platform::ProcessId pid = desk_.addProcess(kProgramExe);
    auto slot = std::make_shared<ProgramSlot>();
    slot->pid = pid;
    slot->running = true;
    state_.programs.push_back(slot);
    desk_.kernel().spawn("Fetchora", pid, [this, slot] {
      app::Program program(desk_, shell::ProgramConfig{}, nullptr);
      program.onReady = [slot](app::Program* p) {
        // A null p means the window is going away. The snapshot has to come before the pointer is
        // cleared, since TakeSnapshot returns at once without a program.
        if (!p) TakeSnapshot(*slot);
        slot->program = p;
      };
      try {
        slot->exitCode = program.Run();
      } catch (const std::exception& e) {
        // An exception out of the program counts as exit code 1, and its text reaches the report's
        // errors through failure.
        slot->exitCode = 1;
        slot->failure = e.what();
      }
      slot->program = nullptr;
      slot->running = false;
    });
  }

  // TerminateProcess on the running copy: its threads stop where they
  // are, its windows go, its mutex is abandoned, its database stays as the
  // disk has it (with "some_lost", writes not synced yet may not have
  // reached it, each decided by the step's seed).
  void kill(const json& a) {
    std::shared_ptr<ProgramSlot> slot;
    for (auto& s : state_.programs)
      if (s->program) slot = s;
    if (!slot) throw std::runtime_error("the program is not running");
    // Taken first, while the window can still be read. The threads are stopped next, and only then
    // is it settled which writes reached the disk.
    TakeSnapshot(*slot);
    desk_.kernel().kill(slot->pid);
    std::function<bool()> keep;
    std::mt19937_64 random(a.value("seed", std::uint64_t{1}));
    // keep stays empty unless losses are asked for. Otherwise each call draws one number and keeps
    // the write if it is even, so the same seed gives the same answers in the same order.
    if (a.value("unsynced", std::string("kept")) == "some_lost")
      keep = [&random] { return random() % 2 == 0; };
    const SimStorage::KillOutcome disk = storage_.kill(slot->pid, keep);
    KillRecord record{desk_.kernel().now(), slot->pid, disk.unsyncedWrites, disk.lost, {}};
    for (const sim::ChatReport& c : qq_.world().report())
      if (!c.input.empty()) record.inputs[c.id] = c.input;
    state_.kills.push_back(std::move(record));
    // A stopped thread does not reach the closing lines of launch(), so the slot is settled here.
    slot->program = nullptr;
    slot->running = false;
    slot->killed = true;
    slot->exitCode = 1;
    desk_.simSystem().endProcess(slot->pid, 1);
  }

  // The data folder of the running program, or the default one.
  std::string dataFolder() {
    app::Program* p = live();
    const auto& env = desk_.options().environment;
    return p ? p->runtime().GCF.AppData : (env.count("APPDATA") ? env.at("APPDATA") : "") + "\\Morvane\\";
  }

  void lockDatabase(std::uint32_t ms) {
    const std::string folder = dataFolder();
    if (!HoldDatabaseLocked(desk_, folder + "mvData.dll", shell::ProgramConfig{}.store.password, ms))
      throw std::runtime_error("the database could not be locked");
  }

  // A file held open by another program; a bare name is taken in the data
  // folder.
  void lockFile(const std::string& path, std::uint32_t ms) {
    const std::string full = path.find('\\') == std::string::npos ? dataFolder() + path : path;
    if (!desk_.simFiles().holdOpen(full, ms)) throw std::runtime_error("no such file to hold open: " + full);
  }

  // The running first copy of the program, if any.
  app::Program* live() {
    for (auto& s : state_.programs)
      if (s->program) return s->program;
    return nullptr;
  }

  void onUi(const std::function<void(app::Program&)>& f) {
    app::Program* p = live();
    if (!p) throw std::runtime_error("the program is not running");
    // f is copied into the call-back, which may run after onUi has returned. For the same reason
    // the callers capture names and values by copy and not as references into the step.
    p->main().runOnUi([p, f] { f(*p); });
  }

  void uiSet(app::Program& p, const std::string& name, const json& value) {
    shell::Control& c = p.main().form().control(name);
    switch (c.kind()) {
      case shell::ControlKind::CheckBox:
      case shell::ControlKind::CheckGroup:
        p.main().form().userSetChecked(c, value.get<bool>());
        return;
      case shell::ControlKind::ComboBox: {
        // An integer is taken as the index itself, a string is looked up among the items. No match
        // leaves -1, in Windows the value for no selection; of equal items the last one wins.
        int index = -1;
        if (value.is_number_integer()) {
          index = value.get<int>();
        } else {
          const auto& items = c.items();
          for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == value.get<std::string>()) index = static_cast<int>(i);
        }
        p.main().form().userSelect(c, index);
        return;
      }
      default:
        // A string is taken without the quotes that dump() would add, while a number such as 5
        // becomes the text "5".
        p.main().form().userEditText(c, value.is_string() ? value.get<std::string>() : value.dump());
    }
  }

  void apply(const Step& step) {
    const json& a = step.args;
    const std::string& act = step.action;
    if (act == "launch") return launch();
    if (act == "program.kill") return kill(a);
    if (act == "user.input") return desk_.userInput();
    // The prefixes also send unknown chat. and qq. names to QQActions, which refuses them itself.
    if (act.rfind("chat.", 0) == 0 || act.rfind("qq.", 0) == 0 || act == "window.open")
      return qq_.apply(step);
    if (act == "ui.click") {
      const std::string name = a["control"];
      return onUi([name](app::Program& p) { p.main().form().userClick(p.main().form().control(name)); });
    }
    if (act == "ui.set") {
      const std::string name = a["control"];
      const json value = a["value"];
      return onUi([this, name, value](app::Program& p) { uiSet(p, name, value); });
    }
    if (act == "ui.close") return onUi([](app::Program& p) { p.main().requestClose(); });
    if (act == "session.end") {
      // Windows asks, then says whether the session really ends; another
      // program may call it off after this one allowed it.
      const bool calledOff = a.value("called_off", false);
      return onUi([calledOff](app::Program& p) {
        platform::IWindows& w = p.runtime().os.windows();
        const platform::Hwnd h = p.main().handle();
        const bool allowed = w.sendMessage(h, platform::wm::kQueryEndSession, 0, 0) != 0;
        // Sent whatever the answer was, as Windows does. The parameter is 1 only if the window
        // agreed and nobody called the end off, so a refusal and a called-off end both arrive as
        // 0.
        w.sendMessage(h, platform::wm::kEndSession, allowed && !calledOff ? 1 : 0, 0);
      });
    }
    if (act == "ui.minimize") return onUi([](app::Program& p) { p.main().MinimizeToTrayClick(); });
    if (act == "ui.tray") {
      const std::string item = a["item"];
      return onUi([item](app::Program& p) {
        if (item == "退出") return p.main().ExitMenuClick();
        if (item == "显示/隐藏") return p.main().ShowHidleExecute();
        // Both captions of this entry lead to the same call.
        if (item == "开始自动接收" || item == "停止自动接收") return p.task().ActPlanExecute();
      });
    }
    if (act == "ui.open_log") {
      // Queued before the command is issued, because answer() takes it when the input box opens.
      state_.pendingInput = a["code"].get<std::string>();
      return onUi([](app::Program& p) { p.main().ShowLogExecute(); });
    }
    if (act == "db.lock") return lockDatabase(a["ms"].get<std::uint32_t>());
    if (act == "file.lock") return lockFile(a["path"].get<std::string>(), a["ms"].get<std::uint32_t>());
    if (act == "desktop.lock") return desk_.simInput().lock();
    if (act == "desktop.unlock") return desk_.simInput().unlock();
    if (act == "input.key_lag") {
      // The menu key is Alt in Windows' naming; any word other than "shift" selects it.
      const std::uint32_t key = a["key"] == "shift" ? platform::vk::kShift : platform::vk::kMenu;
      return desk_.simInput().setKeyLag(key, a.value("ms", 0u), a.value("never", false));
    }
    if (act == "ui.clear_records" || act == "ui.export")
      return onUi(
          [act](app::Program& p) { p.main().recordsAction(act == "ui.export" ? "export" : "clear"); });
    throw std::runtime_error("action not supported: " + act);
  }

  // A reference, as are the steps captured in run(), so the scenario must outlive the Runner.
  const Scenario& sc_;
  RunState state_;
  std::filesystem::path root_;
  // Members are built in the order declared: root_ goes into the options of desk_, and the three
  // below are built on desk_. Destruction runs in reverse, so desk_ outlives them; moving a line
  // here would break that.
  RunnerDesktop desk_;
  SimStorage storage_;
  SimHook hook_;
  QQActions qq_;
};

// Works on its own copy, so a seed given in the options leaves the caller's scenario unchanged.
void RunScenario(const Scenario& scenario, const RunOptions& options) {
  Scenario sc = scenario;
  if (options.interleaveSeed) sc.interleaveSeed = *options.interleaveSeed;
  Runner runner(sc, options);
  const json report = runner.run();
  // With the replace handler, bytes that are not valid UTF-8 come out as the replacement
  // character; by default dump() would throw and the whole report would be lost.
  const std::string text = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  if (options.reportPath.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  // Opened after the run, so a path that cannot be written is noticed only at the end. Binary mode
  // keeps the line ends as they are.
  std::ofstream out(options.reportPath, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + options.reportPath);
  out << text;
}

}  // namespace fetchora::simrun

/*
 * Assembles the JSON result of a scenario run from the simulated desktop, the run state and the
 * chat part handed in. BuildReport first refreshes the snapshot of each copy whose main window
 * still exists, then picks the copy that counts as the program and takes window texts, log and
 * data folder from its snapshot, so a copy that has ended is reported as last seen. The data
 * folder in turn decides which database is read and which files are listed apart from the rest.
 */
#include "app/sim/report.h"

// The SQLCipher header declares sqlite3_key only under this macro, so it has to be defined before
// the include.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include "app/program/program.h"
#include "app/sim/program_bounds.h"
#include "core/text.h"

namespace fetchora::simrun {

using nlohmann::json;

namespace {

// The order of the questions matters: in Windows a minimised window still has its visible style,
// so asking isVisible before isIconic would report it as visible.
std::string WindowState(app::Program& p) {
  platform::IWindows& w = p.runtime().os.windows();
  const platform::Hwnd h = p.main().handle();
  if (!w.isWindow(h)) return "closed";
  if (w.isIconic(h)) return "minimised";
  return w.isVisible(h) ? "visible" : "hidden";
}

// A control tied to an action shows the action's caption. If the form has no component of that
// name, the control's own caption is used, then its text; a missing control gives an empty string.
std::string Caption(shell::Form& form, const char* name) {
  shell::Control* c = form.find(name);
  if (!c) return {};
  if (!c->action().empty())
    if (shell::Control* a = form.find(c->action())) return a->caption();
  return c->caption().empty() ? c->text() : c->caption();
}

// Returns the RevFile rows in ID order and puts the first line of the integrity check into
// integrity. When the folder or the database cannot be opened, the array is empty and integrity
// stays as it was, which BuildReport reports as null.
json Records(sim::SimDesktop& desk, const std::string& dataFolder, const std::string& password,
             std::string& integrity) {
  json rows = json::array();
  if (dataFolder.empty()) return rows;
  std::string path;
  try {
    path = desk.simFiles().nativePath(dataFolder + "mvData.dll");
  } catch (const std::exception&) {
    return rows;  // no data folder
  }
  sqlite3* db = nullptr;
  // Read-write, as the program's next start opens it: a transaction a kill
  // left in flight is rolled back first.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open usually still hands out a handle that has to be closed, and closing null does
    // nothing. Without the create flag a missing database fails here instead of appearing as a new
    // file.
    sqlite3_close(db);
    return rows;
  }
  // The key must be set before the first statement reads the file. This call does not test it: a
  // wrong key shows when the prepare below fails, and the rows stay empty.
  sqlite3_key(db, password.data(), static_cast<int>(password.size()));
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM RevFile ORDER BY ID", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      json row = json::object();
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const std::string name = sqlite3_column_name(st, i);
        // SQLite gives the type of this value, not of the column, so one column can take different
        // branches from row to row.
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER:
            // Numbers of the table are numbers; QQ numbers and names are text.
            if (name == "ID" || name == "State" || name == "Handle" || name == "Succed")
              row[name] = sqlite3_column_int64(st, i);
            else
              row[name] = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            break;
          case SQLITE_NULL:
            row[name] = nullptr;
            break;
          default:
            row[name] = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        }
      }
      rows.push_back(row);
    }
  }
  // After a failed prepare st is null, and finalizing null does nothing, so both outcomes share
  // this call. A statement left open would make sqlite3_close refuse with SQLITE_BUSY.
  sqlite3_finalize(st);
  st = nullptr;
  // A sound database answers with the single row "ok"; otherwise the first row describes the first
  // problem found.
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// Ignores ASCII case and adds the closing backslash before the prefix test: C:\Temp covers
// c:\temp\a.txt but not C:\Temporary\a.txt. An empty folder covers nothing and must be turned away
// before back() is called on it.
bool Below(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  std::string f = core::LowerAscii(folder);
  if (f.back() != '\\') f += '\\';
  return core::LowerAscii(path).rfind(f, 0) == 0;
}

}  // namespace

// Does nothing once the program pointer is null, so the last snapshot survives the window. The new
// one is built apart and moved in at the end, which means an exception halfway leaves the earlier
// one whole.
void TakeSnapshot(ProgramSlot& slot) {
  if (!slot.program) return;
  app::Program& p = *slot.program;
  ProgramSnapshot s;
  shell::Form& form = p.main().form();
  if (shell::Control* c = form.find("RevNum"))
    s.ui["RevNum"] = c->caption().empty() ? c->text() : c->caption();
  s.ui["BtnPlan"] = Caption(form, "BtnPlan");
  s.ui["window"] = WindowState(p);
  const shell::Bounds& b = form.root().bounds();
  s.ui["size"] = std::to_string(b.Width) + "x" + std::to_string(b.Height);
  if (shell::TLogForm* log = p.main().logForm())
    for (int ch = 0; ch < 4; ++ch) s.log[ch] = log->pane(ch);
  s.taskRunning = p.task().running();
  s.dataFolder = p.runtime().GCF.AppData;
  slot.snapshot = std::move(s);
}

namespace {

// A copy's diagnostics log: channel number to its lines.
json LogOf(const ProgramSnapshot& snapshot) {
  json log = json::object();
  for (int ch = 0; ch < 4; ++ch) {
    json lines = json::array();
    for (const auto& l : snapshot.log[ch]) lines.push_back(l);
    log[std::to_string(ch)] = lines;
  }
  return log;
}

}  // namespace

// The top-level keys are the same for each run. What is absent appears as null or as an empty
// array or object, even if no copy was ever launched.
json BuildReport(RunnerDesktop& desk, RunState& state, const Scenario& sc, json chats) {
  json r = json::object();
  r["ended_at"] = desk.kernel().now();
  r["interleave_seed"] = sc.interleaveSeed;
  r["bounds"] = ProgramBounds();
  for (auto& slot : state.programs) TakeSnapshot(*slot);

  // The first copy is "the program"; later launches are second starts,
  // except a launch after the program was killed: that one is the program.
  std::shared_ptr<ProgramSlot> first;
  int instances = 0;
  for (auto& slot : state.programs) {
    if (slot->running) ++instances;
    // With copies A and B, A stays chosen unless it was killed, and then B takes its place; a
    // third copy is passed over while B was not killed. A copy without a snapshot is skipped.
    if (slot->snapshot && (!first || first->killed)) first = slot;
  }
  json program = {
      {"running", first && first->running},
      {"task_running", first && first->snapshot && first->running && first->snapshot->taskRunning},
      {"instances", instances},
      {"exit_code", nullptr}};
  if (first && first->exitCode) program["exit_code"] = *first->exitCode;
  r["program"] = program;

  const std::string env =
      desk.options().environment.count("APPDATA") ? desk.options().environment.at("APPDATA") : "";
  // Without a snapshot the default folder under APPDATA is assumed. Runner::dataFolder() composes
  // the same path, so the two must change together.
  const std::string dataFolder = first && first->snapshot ? first->snapshot->dataFolder : env + "\\Morvane\\";
  const std::string temp =
      desk.options().environment.count("TEMP") ? desk.options().environment.at("TEMP") : "";
  json files = json::array();
  for (const auto& f : desk.simFiles().allFiles()) {
    // The program's own folders are left out so that this list shows what landed elsewhere; the
    // data folder is covered by records and data_files. An empty temp excludes nothing.
    if (Below(f.path, dataFolder) || Below(f.path, temp) || Below(f.path, "C:\\Program Files\\Fetchora"))
      continue;
    files.push_back({{"path", f.path}, {"bytes", f.bytes}});
  }
  r["files"] = files;
  std::string integrity;
  r["records"] = Records(desk, dataFolder, shell::ProgramConfig{}.store.password, integrity);
  r["db_integrity"] = integrity.empty() ? json(nullptr) : json(integrity);
  r["chats"] = std::move(chats);

  r["log"] = first && first->snapshot ? LogOf(*first->snapshot) : LogOf(ProgramSnapshot{});

  json boxes = json::array();
  for (const auto& b : desk.simDialogs().records())
    boxes.push_back({{"at", b.at},
                     {"caption", b.caption},
                     {"text", b.text},
                     {"answer", b.answer},
                     {"matched", b.matched}});
  r["message_boxes"] = boxes;
  json balloons = json::array();
  for (const auto& b : desk.runnerTray().balloons())
    balloons.push_back({{"at", b.at}, {"title", b.title}, {"text", b.text}});
  r["balloons"] = balloons;
  r["ui"] = first && first->snapshot ? json(first->snapshot->ui) : json::object();

  json reg = json::object();
  for (const auto& [k, v] : desk.simRegistry().dump()) {
    if (std::holds_alternative<std::uint32_t>(v))
      reg[k] = std::get<std::uint32_t>(v);
    else
      reg[k] = std::get<std::string>(v);
  }
  r["registry"] = reg;

  json data = json::object();
  std::vector<platform::DirEntry> dataEntries;
  try {
    dataEntries = desk.simFiles().listDirectory(dataFolder);
  } catch (const std::exception&) {
    // No data folder (something else has its name): nothing to show.
  }
  for (const auto& e : dataEntries) {
    // The database is already reported row by row under records, and this part treats contents as
    // ANSI text.
    if (e.isDirectory || core::SameText(e.name, "mvData.dll")) continue;
    try {
      data[e.name] = desk.simSystem().ansiToUtf8(desk.simFiles().readFile(dataFolder + e.name));
    } catch (const std::exception&) {
    }
  }
  r["data_files"] = data;
  json shutdowns = json::array();
  for (const auto& s : desk.simSystem().shutdowns()) shutdowns.push_back({{"at", s.at}, {"flags", s.flags}});
  r["shutdowns"] = shutdowns;
  json shell = json::array();
  for (const auto& c : desk.simSystem().shellCalls())
    shell.push_back(
        {{"at", c.at}, {"verb", c.verb}, {"file", c.file}, {"params", c.params}, {"show", c.show}});
  r["shell_calls"] = shell;
  json kills = json::array();
  for (const auto& k : state.kills) {
    json killed = {
        {"at", k.at}, {"unsynced_writes", k.unsyncedWrites}, {"lost", k.lost}, {"inputs", k.inputs}};
    // Matched by process id, because the log reported for the program may belong to a copy
    // launched after this kill.
    for (const auto& slot : state.programs)
      if (slot->pid == k.pid && slot->snapshot) killed["log"] = LogOf(*slot->snapshot);
    kills.push_back(std::move(killed));
  }
  r["kills"] = kills;
  json errors = json::array();
  for (const auto& e : state.errors) errors.push_back(e);
  for (const auto& e : desk.kernel().worldErrors()) errors.push_back(e);
  for (auto& slot : state.programs)
    if (!slot->failure.empty()) errors.push_back("program: " + slot->failure);
  r["errors"] = errors;
  (void)sc;
  return r;
}

}  // namespace fetchora::simrun

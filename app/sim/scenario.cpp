/*
 * Turns the JSON text of a scenario into a checked Scenario, or throws ScenarioError naming the
 * place and the fault. LoadScenarioFile reads the bytes and hands them to ParseScenario, which
 * fills the struct section by section, keeps the struct's default where a key is absent, and gives
 * the entries of "steps" to ParseStep. ParseStep checks a step against two tables: the fields of
 * each action, and the words allowed for certain field names. Step messages carry only their place
 * in the list, so ParseScenario puts the scenario's name in front of them.
 */
#include "app/sim/scenario.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace fetchora::simrun {

using nlohmann::json;

namespace {

// What CheckKind demands of a value. Any skips the check, so code that reads such a field must
// test its type itself.
enum class Kind { String, Number, Bool, Rect, Any };

// A field that is not required may be absent, but once present it must still pass its kind and its
// word list, if it has one.
struct Field {
  const char* name;
  Kind kind;
  bool required;
};

// Every action with the fields it takes.
const std::map<std::string, std::vector<Field>>& ActionFields() {
  // Built once, on first use, and never changed, so references into it stay valid. A field whose
  // name is also in Choices() must be Kind::String here, because ParseStep reads it as text for
  // the comparison.
  static const std::map<std::string, std::vector<Field>> table = {
      {"launch", {}},
      {"ui.click", {{"control", Kind::String, true}}},
      {"ui.set", {{"control", Kind::String, true}, {"value", Kind::Any, true}}},
      {"ui.close", {}},
      {"ui.tray", {{"item", Kind::String, true}}},
      {"ui.minimize", {}},
      {"ui.open_log", {{"code", Kind::String, true}}},
      {"ui.clear_records", {}},
      {"ui.export", {}},
      {"user.input", {}},
      {"session.end", {{"called_off", Kind::Bool, false}}},
      {"chat.open",
       {{"chat", Kind::String, true},
        {"account", Kind::String, true},
        {"title", Kind::String, true},
        {"rect", Kind::Rect, true},
        {"minimised", Kind::Bool, false},
        {"tree", Kind::String, false},
        {"history", Kind::Number, false},
        {"box_readable", Kind::Bool, false}}},
      {"chat.offer",
       {{"chat", Kind::String, true},
        {"name", Kind::String, true},
        {"kind", Kind::String, false},
        {"bytes", Kind::Number, false},
        {"transfer_ms", Kind::Number, false},
        {"result", Kind::String, false},
        {"dialog", Kind::String, false},
        {"dialog_ms", Kind::Number, false},
        {"dialog_title", Kind::String, false}}},
      {"chat.resize", {{"chat", Kind::String, true}, {"rect", Kind::Rect, true}}},
      {"chat.minimise", {{"chat", Kind::String, true}}},
      {"chat.restore", {{"chat", Kind::String, true}}},
      {"chat.close", {{"chat", Kind::String, true}}},
      {"chat.resume", {{"chat", Kind::String, true}, {"name", Kind::String, true}}},
      {"chat.withdraw", {{"chat", Kind::String, true}, {"name", Kind::String, true}}},
      {"qq.popup",
       {{"account", Kind::String, true},
        {"sender", Kind::String, false},
        {"name", Kind::String, false},
        {"chat", Kind::String, false},
        {"dialog_ms", Kind::Number, false}}},
      {"window.open",
       {{"id", Kind::String, true},
        {"class", Kind::String, true},
        {"title", Kind::String, false},
        {"rect", Kind::Rect, true},
        {"exe", Kind::String, false}}},
      {"qq.start", {{"account", Kind::String, true}, {"exe", Kind::String, false}}},
      {"qq.quit", {{"account", Kind::String, true}}},
      {"db.lock", {{"ms", Kind::Number, true}}},
      {"program.kill", {{"unsynced", Kind::String, false}, {"seed", Kind::Number, false}}},
      {"file.lock", {{"path", Kind::String, true}, {"ms", Kind::Number, true}}},
      {"desktop.lock", {}},
      {"desktop.unlock", {}},
      {"input.key_lag",
       {{"key", Kind::String, true}, {"ms", Kind::Number, false}, {"never", Kind::Bool, false}}},
  };
  return table;
}

// Looked up by field name alone, so a list here binds every action that has a field of that name.
const std::map<std::string, std::set<std::string>>& Choices() {
  static const std::map<std::string, std::set<std::string>> table = {
      {"kind", {"file", "folder"}},
      {"result", {"ok", "fail", "interrupt"}},
      {"dialog", {"normal", "none", "late", "other_owner", "ignores_close"}},
      {"dialog_title", {"另存为", "另存新檔"}},
      {"tree", {"standard", "empty", "none"}},
      {"key", {"shift", "alt"}},
      {"unsynced", {"kept", "some_lost"}},
  };
  return table;
}

// Never returns, which lets callers go on to read a value right after the line that checks it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw ScenarioError(where + ": " + what);
}

// Negative coordinates pass, but 10.0 does not, since the parser stores it as a floating-point
// number. The order of the edges is not compared.
bool IsRect(const json& v) {
  if (!v.is_array() || v.size() != 4) return false;
  for (const json& e : v)
    if (!e.is_number_integer()) return false;
  return true;
}

// For Number, 0 and 2.5 pass and -1 fails; whole numbers are not demanded here.
void CheckKind(const json& v, Kind kind, const std::string& where) {
  switch (kind) {
    case Kind::String:
      if (!v.is_string()) Fail(where, "expected a text");
      return;
    case Kind::Number:
      if (!v.is_number() || v.get<double>() < 0) Fail(where, "expected a number of at least 0");
      return;
    case Kind::Bool:
      if (!v.is_boolean()) Fail(where, "expected true or false");
      return;
    case Kind::Rect:
      if (!IsRect(v)) Fail(where, "expected [left, top, right, bottom] as four whole numbers");
      return;
    case Kind::Any:
      return;
  }
}

// Checks the time and the action name first, because the action decides which other fields are
// looked at.
Step ParseStep(const json& j, std::size_t index) {
  Step s;
  s.where = "steps[" + std::to_string(index) + "]";
  s.index = index;
  if (!j.is_object()) Fail(s.where, "expected an object");
  // contains() has to come first: operator[] on a const json with a missing key is undefined. The
  // parser stores whole numbers without a minus sign as unsigned, so 1500 passes while -1 and
  // 1500.0 are refused.
  if (!j.contains("at") || !j["at"].is_number_unsigned())
    Fail(s.where + ".at", "expected a whole number of milliseconds");
  if (!j.contains("do") || !j["do"].is_string()) Fail(s.where + ".do", "expected the name of an action");
  s.at = j["at"].get<std::uint64_t>();
  s.action = j["do"].get<std::string>();
  const auto& actions = ActionFields();
  auto it = actions.find(s.action);
  if (it == actions.end()) Fail(s.where + ".do", "unknown action \"" + s.action + "\"");
  // Walks the table's fields, not the step's, so a field the table does not list goes unchecked
  // and simply stays in args.
  for (const Field& f : it->second) {
    const std::string where = s.where + "." + f.name;
    if (!j.contains(f.name)) {
      if (f.required) Fail(s.where, "\"" + s.action + "\" needs \"" + f.name + "\"");
      continue;
    }
    CheckKind(j[f.name], f.kind, where);
    // Runs after CheckKind, so the value is known to be text. For example, "tree": "full" in the
    // first step fails with: steps[0].tree: unknown value "full".
    auto choice = Choices().find(f.name);
    if (choice != Choices().end() && !choice->second.count(j[f.name].get<std::string>()))
      Fail(where, "unknown value \"" + j[f.name].get<std::string>() + "\"");
  }
  // This rule and the next tie two fields together, which the table cannot express. An absent
  // "dialog" reads as empty text and so does not count as late.
  if (s.action == "chat.offer" && j.value("dialog", "") == "late" && !j.contains("dialog_ms"))
    Fail(s.where, "a late dialog needs \"dialog_ms\"");
  if (s.action == "qq.popup" && j.contains("chat") && !j.contains("name"))
    Fail(s.where, "a pop-up for a chat's offer needs the offer's \"name\"");
  s.args = j;
  return s;
}

std::string Position(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // UTF-8 continuation bytes (10xxxxxx) do not get here, so a Chinese character of three bytes
      // moves the column by one.
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Reads an optional text; an absent key and an empty text give the same result.
std::string Text(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key)) return {};
  if (!j[key].is_string()) Fail(where + "." + key, "expected a text");
  return j[key].get<std::string>();
}

}  // namespace

// Takes the numbers by position without checking them; the "rect" of a step has passed IsRect in
// ParseStep.
platform::Rect RectOf(const json& v) {
  return platform::Rect{v[0].get<std::int32_t>(), v[1].get<std::int32_t>(), v[2].get<std::int32_t>(),
                        v[3].get<std::int32_t>()};
}

platform::LocalTime ParseLocalTime(const std::string& text, const std::string& where) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The extra %c catches text after the seconds: "2015-11-20 09:00:00" gives 6 conversions, the
  // same with a "Z" behind it gives 7 and is refused, and a date alone gives 3.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    Fail(where, "expected a time as \"yyyy-MM-dd hh:nn:ss\"");
  using namespace std::chrono;
  // ok() knows the length of each month and leap years, so 2015-02-30 is refused below.
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) Fail(where, "no such date or time: " + text);
  platform::LocalTime t{y, mo, d, h, mi, s, 0, 0};
  // The weekday is worked out from the date, counted from Sunday as 0: 2015-11-20 is a Friday and
  // gives 5.
  t.DayOfWeek = static_cast<int>(weekday{sys_days{ymd}}.c_encoding());
  return t;
}

Scenario ParseScenario(const std::string& text, const std::string& name) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // The library's message begins with an identifier in brackets; cutting at "parse error" drops
    // it. If those words are not found, the whole message is kept.
    const std::size_t cut = what.find("parse error");
    // e.byte counts from 1, while Position wants the number of bytes before the fault. The test
    // for 0 keeps the subtraction from wrapping round to a huge value.
    Fail(name + ": " + Position(text, e.byte == 0 ? 0 : e.byte - 1),
         cut == std::string::npos ? what : what.substr(cut));
  }
  if (!root.is_object()) Fail(name, "a scenario is a JSON object");
  Scenario sc;
  // The library's own type errors inside this block also end as ScenarioError. That covers places
  // with no explicit check, such as a screen width given as text.
  try {
    if (root.contains("start")) {
      if (!root["start"].is_string()) Fail(name + ": start", "expected a text");
      sc.start = ParseLocalTime(root["start"].get<std::string>(), name + ": start");
    }
    if (root.contains("speed")) {
      if (!root["speed"].is_number() || root["speed"].get<double>() < 0)
        Fail(name + ": speed", "expected a number >= 0");
      sc.speed = root["speed"].get<double>();
    }
    if (root.contains("until")) {
      if (!root["until"].is_number_unsigned())
        Fail(name + ": until", "expected a whole number of milliseconds");
      sc.until = root["until"].get<std::uint64_t>();
    }
    if (root.contains("interleave_seed")) {
      if (!root["interleave_seed"].is_number_unsigned())
        Fail(name + ": interleave_seed", "expected a whole number of at least 0");
      sc.interleaveSeed = root["interleave_seed"].get<std::uint64_t>();
    }
    if (root.contains("disk_sync_ms")) {
      if (!root["disk_sync_ms"].is_number_unsigned())
        Fail(name + ": disk_sync_ms", "expected a whole number of milliseconds");
      sc.diskSyncMs = root["disk_sync_ms"].get<std::uint32_t>();
    }
    if (root.contains("screen")) {
      const json& s = root["screen"];
      if (!s.is_object()) Fail(name + ": screen", "expected an object");
      // Each size falls back on its own: {"width": 1280} leaves the height at 1080 and the dpi at
      // 96.
      sc.screenWidth = s.value("width", sc.screenWidth);
      sc.screenHeight = s.value("height", sc.screenHeight);
      sc.dpi = s.value("dpi", sc.dpi);
    }
    if (root.contains("env")) {
      if (!root["env"].is_object()) Fail(name + ": env", "expected an object of texts");
      for (auto& [k, v] : root["env"].items()) {
        if (!v.is_string()) Fail(name + ": env." + k, "expected a text");
        sc.env[k] = v.get<std::string>();
      }
    }
    sc.desktopFolder = Text(root, "desktop_folder", name);
    if (root.contains("files")) {
      if (!root["files"].is_object()) Fail(name + ": files", "expected an object of path: content");
      // The library keeps object members sorted by key, so the files come out in order of path,
      // not in the order they were written.
      for (auto& [k, v] : root["files"].items()) {
        if (!v.is_string()) Fail(name + ": files." + k, "expected a text");
        sc.files.emplace_back(k, v.get<std::string>());
      }
    }
    if (root.contains("registry")) {
      if (!root["registry"].is_object()) Fail(name + ": registry", "expected an object of value: text");
      for (auto& [k, v] : root["registry"].items()) {
        const bool hive = k.rfind("HKLM\\", 0) == 0 || k.rfind("HKCU\\", 0) == 0;
        // Index 5 is just past the hive and its backslash, so this asks for a second backslash
        // between key and name: HKCU\Software\Name passes, HKCU\Software is refused.
        if (!hive || k.find('\\', 5) == std::string::npos)
          Fail(name + ": registry." + k, "expected \"HKLM\\key\\name\" or \"HKCU\\key\\name\"");
        if (!v.is_string()) Fail(name + ": registry." + k, "expected a text");
        sc.registry.emplace_back(k, v.get<std::string>());
      }
    }
    if (root.contains("administrator")) {
      if (!root["administrator"].is_boolean()) Fail(name + ": administrator", "expected true or false");
      sc.administrator = root["administrator"].get<bool>();
    }
    if (root.contains("answers")) {
      if (!root["answers"].is_array()) Fail(name + ": answers", "expected a list");
      std::size_t i = 0;
      for (const json& a : root["answers"]) {
        const std::string where = name + ": answers[" + std::to_string(i++) + "]";
        if (!a.is_object() || !a.contains("contains") || !a["contains"].is_string() || !a.contains("answer"))
          Fail(where, "expected {\"contains\": text, \"answer\": ...}");
        const json& ans = a["answer"];
        // An answer is either one of these words or an object with "text" or "path". The types of
        // the object's members are not looked at here.
        const bool word = ans.is_string() &&
                          (ans == "yes" || ans == "no" || ans == "ok" || ans == "cancel" || ans == "keep");
        const bool object = ans.is_object() && (ans.contains("text") || ans.contains("path"));
        if (!word && !object)
          Fail(where + ".answer",
               "expected \"yes\", \"no\", \"ok\", \"cancel\", \"keep\", {\"text\"} or {\"path\"}");
        sc.answers.push_back({a["contains"].get<std::string>(), ans});
      }
    }
    if (root.contains("qq")) {
      if (!root["qq"].is_array()) Fail(name + ": qq", "expected a list");
      std::size_t i = 0;
      for (const json& q : root["qq"]) {
        const std::string where = name + ": qq[" + std::to_string(i++) + "]";
        if (!q.is_object() || !q.contains("account") || !q["account"].is_string())
          Fail(where, "expected {\"account\": text, \"exe\": path}");
        // An "exe" that is not text makes value() throw, and the last handler below reports it.
        sc.qq.push_back({q["account"].get<std::string>(),
                         q.value("exe", std::string("C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"))});
      }
    }
    if (root.contains("steps")) {
      if (!root["steps"].is_array()) Fail(name + ": steps", "expected a list");
      std::size_t i = 0;
      // The index counts from 0, so the third step is reported as steps[2].
      for (const json& s : root["steps"]) sc.steps.push_back(ParseStep(s, i++));
    }
  } catch (const ScenarioError& e) {
    const std::string what = e.what();
    // Checks in this function already begin with the name and pass through unchanged. Those from
    // ParseStep do not: "steps[2].do: unknown action" becomes "a.json: steps[2].do: unknown
    // action" for a scenario named a.json.
    if (what.rfind(name, 0) == 0) throw;
    throw ScenarioError(name + ": " + what);
  } catch (const json::exception& e) {
    Fail(name, e.what());
  }
  return sc;
}

Scenario LoadScenarioFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path + ": cannot be opened");
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseScenario(ss.str(), path);
}

}  // namespace fetchora::simrun

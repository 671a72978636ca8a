// How long one file offer in one open chat takes on the simulated desktop,
// stage by stage, beside the waits the program's design sets for each stage.
//
//   offer_latency_bench [SCENARIO.json]
//
// Without an argument it runs its own scenario: the task starts, a chat
// window opens, a file is offered half a second later, the finished message
// is on. A scenario given must have one chat "alice" with one file offer.
//
// Nothing is timed inside the program: the run is repeated on virtual time
// with the report taken at a later and later `until`, and each stage's time
// is the first millisecond at which its trace shows in the report (a log
// line, a sent message, a dialog QQ opened, a transfer that ended). The same
// scenario runs the same way each time, so the search is exact.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/sim/runner.h"
#include "app/sim/scenario.h"
#include "core/text.h"

namespace {

using nlohmann::json;
using namespace fetchora;

// The design's waits, in simulated ms.
namespace design {
constexpr std::int64_t kFirstListenPass = 1000;  // after the task starts
constexpr std::int64_t kListenInterval = 6000;   // the interval box's default "6"
constexpr std::int64_t kPerUnit = 15;            // after each typed code unit
constexpr std::int64_t kPerLineBreak = 45;       // Shift+Enter: 10 + 10 + 10, then 15
constexpr std::int64_t kBeforeSend = 400;        // typed text -> Alt+S
constexpr std::int64_t kAltSDown = 20;           // Alt down -> S down: 10 + 10
constexpr std::int64_t kAfterS = 50;             // S down -> Alt let go: 10 + 10 + 10 + 20
constexpr std::int64_t kAfterSend = 100;         // after the send shortcut
constexpr std::int64_t kDialogLook = 300;        // between looks for the offer's dialog
constexpr std::int64_t kFillLook = 200;          // before each enumeration of the dialog
constexpr std::int64_t kSendThenPost = 100;      // the path sent, then posted
constexpr std::int64_t kWatcherPause = 1000;     // between the watcher's cycles
}  // namespace design

constexpr const char* kChat = "alice";

json OwnScenario() {
  return json::parse(R"({
    "start": "2015-11-20 09:00:00", "speed": 0, "until": 30000,
    "answers": [{"contains": "确定要关闭软件", "answer": "yes"}],
    "qq": [{"account": "10001", "exe": "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe"}],
    "steps": [
      {"at": 0, "do": "launch"},
      {"at": 100, "do": "ui.open_log", "code": "8830417"},
      {"at": 500, "do": "ui.set", "control": "ckEnd", "value": true},
      {"at": 1000, "do": "ui.click", "control": "BtnPlan"},
      {"at": 1000, "do": "chat.open", "chat": "alice", "account": "10001", "title": "Alice",
       "rect": [100, 100, 900, 700]},
      {"at": 1500, "do": "chat.offer", "chat": "alice", "name": "a.txt", "kind": "file",
       "bytes": 1200, "transfer_ms": 2000, "result": "ok"}
    ]})");
}

// Runs the scenario to `until` and keeps each report.
class Runs {
 public:
  explicit Runs(json scenario) : scenario_(std::move(scenario)) {
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() / ("fetchora-latency-" + std::to_string(rd()));
    std::filesystem::create_directories(folder_);
  }
  ~Runs() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  const json& at(std::int64_t until) {
    auto it = reports_.find(until);
    if (it != reports_.end()) return it->second;
    json sc = scenario_;
    sc["until"] = until;
    simrun::RunOptions options;
    options.reportPath = (folder_ / "report.json").string();
    options.root = (folder_ / ("root-" + std::to_string(until))).string();
    simrun::RunScenario(simrun::ParseScenario(sc.dump(), "bench scenario"), options);
    std::ifstream in(options.reportPath);
    json report = json::parse(in);
    std::error_code ec;
    std::filesystem::remove_all(options.root, ec);
    ++count_;
    return reports_.emplace(until, std::move(report)).first->second;
  }

  // The first ms in (from, to] at which `shows` holds; nullopt when it does
  // not hold at `to`.
  std::optional<std::int64_t> first(std::int64_t from, std::int64_t to,
                                    const std::function<bool(const json&)>& shows) {
    if (!shows(at(to))) return std::nullopt;
    while (to - from > 1) {
      const std::int64_t mid = from + (to - from) / 2;
      (shows(at(mid)) ? to : from) = mid;
    }
    return to;
  }

  int count() const { return count_; }

 private:
  json scenario_;
  std::filesystem::path folder_;
  std::map<std::int64_t, json> reports_;
  int count_ = 0;
};

int Lines(const json& r, int channel, const std::string& part) {
  int n = 0;
  const auto pane = r["log"].find(std::to_string(channel));
  if (pane == r["log"].end()) return 0;
  for (const auto& line : *pane)
    if (line.get<std::string>().find(part) != std::string::npos) ++n;
  return n;
}

const json& Chat(const json& r) {
  static const json none = json::object();
  const auto it = r["chats"].find(kChat);
  return it == r["chats"].end() ? none : *it;
}

std::size_t Sent(const json& r) {
  return Chat(r).value("sent", json::array()).size();
}

const json* Offer(const json& r) {
  const auto offers = Chat(r).find("offers");
  if (offers == Chat(r).end() || offers->empty()) return nullptr;
  return &offers->front();
}

// The design's typing time of a message up to the S of its Alt+S.
std::int64_t TypingUpToSend(const std::string& sent) {
  const std::u16string units = core::Utf8ToUtf16(sent);
  std::int64_t ms = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
      ms += design::kPerLineBreak;
      ++i;
    } else {
      ms += design::kPerUnit;
    }
  }
  return ms + design::kBeforeSend + design::kAltSDown;
}

struct Stage {
  std::string name;
  std::optional<std::int64_t> at;        // ms since the start of the run
  std::optional<std::int64_t> mandated;  // the design's wait from the previous stage
  std::string why;
  bool qqTime = false;  // QQ's own time, not a wait of the program's
};

// The scenario's chat.offer step.
json OfferStep(const json& scenario) {
  for (const auto& step : scenario["steps"])
    if (step.value("do", "") == "chat.offer") return step;
  throw std::runtime_error("the scenario offers no file");
}

// A trace that counts up from what it showed when the offer appeared.
std::function<bool(const json&)> MoreThan(int before, std::function<int(const json&)> count) {
  return [before, count](const json& r) { return count(r) > before; };
}

void Print(const std::vector<Stage>& stages, std::int64_t appeared, int runs) {
  std::printf("%-28s %9s %9s %9s   %s\n", "stage", "at (ms)", "took", "design", "the design's wait");
  std::int64_t previous = appeared;
  std::int64_t mandatedSum = 0;
  std::int64_t last = appeared;
  for (const Stage& s : stages) {
    if (!s.at) {
      std::printf("%-28s %9s\n", s.name.c_str(), "never");
      continue;
    }
    const std::int64_t took = *s.at - previous;
    std::string design = s.mandated ? std::to_string(*s.mandated) : "-";
    if (s.qqTime) design = "(" + design + ")";
    std::printf("%-28s %9lld %9lld %9s   %s\n", s.name.c_str(), static_cast<long long>(*s.at - appeared),
                static_cast<long long>(took), design.c_str(), s.why.c_str());
    mandatedSum += s.mandated.value_or(0);
    previous = *s.at;
    last = *s.at;
  }
  const std::int64_t total = last - appeared;
  std::printf("%-28s %9lld %9s %9lld   ratio %.3f (%d runs of the scenario)\n", "total",
              static_cast<long long>(total), "", static_cast<long long>(mandatedSum),
              mandatedSum > 0 ? static_cast<double>(total) / static_cast<double>(mandatedSum) : 0.0, runs);
}

}  // namespace

int main(int argc, char** argv) {
  json scenario;
  try {
    if (argc > 1) {
      std::ifstream in(argv[1]);
      scenario = json::parse(in);
    } else {
      scenario = OwnScenario();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "offer_latency_bench: %s\n", e.what());
    return 2;
  }
  try {
    const std::int64_t end = scenario.value("until", std::int64_t{30000});
    const json offer = OfferStep(scenario);
    const bool folder = offer.value("kind", "file") == "folder";
    Runs runs(scenario);
    const json& full = runs.at(end);
    if (!Offer(full)) throw std::runtime_error("the chat \"alice\" lists no offer");
    const std::int64_t appeared = (*Offer(full))["at"].get<std::int64_t>();
    const json& before = runs.at(appeared - 1);
    const int scansBefore = Lines(before, 0, "WaitRevFile:Start");

    // When the last hand-off of the chat before the offer came, and the
    // listen passes: a report of the same window within one listen interval
    // is not handed over, the first pass more than an interval after it is.
    const std::optional<std::int64_t> taskStart =
        runs.first(0, end, [](const json& r) { return Lines(r, 3, "开始任务") > 0; });
    std::optional<std::int64_t> lastHandOff;
    if (scansBefore > 0)
      lastHandOff = runs.first(
          0, appeared - 1, [&](const json& r) { return Lines(r, 0, "WaitRevFile:Start") >= scansBefore; });
    std::int64_t scanDue = appeared;
    if (lastHandOff && appeared - *lastHandOff <= design::kListenInterval && taskStart) {
      std::int64_t pass = *taskStart + design::kFirstListenPass;
      while (pass - *lastHandOff <= design::kListenInterval) pass += design::kListenInterval;
      scanDue = pass;
    }

    std::vector<Stage> stages;
    auto add = [&](const std::string& name, const std::function<bool(const json&)>& shows,
                   std::optional<std::int64_t> mandated, const std::string& why, bool qqTime = false) {
      const std::int64_t from = stages.empty() || !stages.back().at ? appeared - 1 : *stages.back().at - 1;
      stages.push_back({name, runs.first(from, end, shows), mandated, why, qqTime});
    };
    add("scan starts", MoreThan(scansBefore, [](const json& r) { return Lines(r, 0, "WaitRevFile:Start"); }),
        scanDue - appeared,
        scanDue == appeared ? "the hook's report is handed over at once"
                            : "same window handed over within the listen interval: the next listen pass");
    add(
        "offer registered", [](const json& r) { return Lines(r, 0, "RevFile:AddRev") > 0; }, 0, "the walk");
    // The start message, as sent, tells its own typing time.
    const json& sentFull = Chat(full)["sent"];
    const std::string startText = sentFull.size() > 0 ? sentFull[0].get<std::string>() : "";
    add(
        "start message sent", [](const json& r) { return Sent(r) >= 1; }, TypingUpToSend(startText),
        "15 ms a unit, 45 a line break, 400 before Alt+S, 20 to S");
    add(
        "offer clicked", [](const json& r) { return Lines(r, 1, "StartReply() END") > 0; },
        design::kAfterS + design::kAfterSend, "rest of Alt+S 50, then 100");
    const std::int64_t clicked = stages.back().at.value_or(appeared);
    add(
        "QQ opens the dialog",
        [](const json& r) { return Offer(r) && (*Offer(r))["dialogs"].get<int>() > 0; }, std::nullopt,
        "QQ's own time", true);
    const std::int64_t opened = stages.back().at.value_or(clicked);
    stages.back().mandated = opened - clicked;
    // Looks at the click and every 300 ms after it.
    const std::int64_t looks = (opened - clicked + design::kDialogLook - 1) / design::kDialogLook;
    add(
        "dialog found", [](const json& r) { return Lines(r, 1, "lcwHwd:") > 0; },
        clicked + looks * design::kDialogLook - opened, "the next look (one every 300 ms from the click)");
    add(
        "path set", [](const json& r) { return Lines(r, 1, "ClassName:") > 0; },
        folder ? 0 : design::kFillLook,
        folder ? "a folder dialog is enumerated at once" : "200 before the first enumeration");
    add(
        "confirmed (Enter)", [](const json& r) { return Lines(r, 1, "Send_vkEnter") > 0; },
        design::kSendThenPost, "path sent, 100, posted; Enter");

    add(
        "transfer ends", [](const json& r) { return !Chat(r).value("received", json::array()).empty(); },
        offer.value("transfer_ms", std::int64_t{0}), "QQ's transfer", true);
    const std::int64_t ended = stages.back().at.value_or(appeared);
    add(
        "watcher decides", [](const json& r) { return Lines(r, 2, "Succed:") > 0; }, std::nullopt,
        "the watcher's next cycle (one a second)");
    if (stages.back().at) stages.back().mandated = std::min(*stages.back().at - ended, design::kWatcherPause);
    if (sentFull.size() > 1) {
      add(
          "finished message sent", [](const json& r) { return Sent(r) >= 2; },
          TypingUpToSend(sentFull[1].get<std::string>()), "typed as the start message");
    }
    std::printf("one offer in one open chat, simulated ms since the offer appeared (at %lld)\n",
                static_cast<long long>(appeared));
    Print(stages, appeared, runs.count());
    // Beside the path: when the worker let the chat go.
    const std::optional<std::int64_t> saving = runs.first(appeared, end, [](const json& r) {
      return !r["records"].empty() && !r["records"][0].value("File", "").empty() &&
             r["records"][0].value("State", 0) != 0;
    });
    const std::optional<std::int64_t> stageEnd =
        runs.first(appeared, end, [](const json& r) { return Lines(r, 1, "SaveFile END") > 0; });
    if (saving && stageEnd)
      std::printf("beside the path: row saving at %lld, save stage ends at %lld\n",
                  static_cast<long long>(*saving - appeared), static_cast<long long>(*stageEnd - appeared));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "offer_latency_bench: %s\n", e.what());
    return 1;
  }
}

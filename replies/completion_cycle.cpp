#include "replies/completion_cycle.h"

#include <algorithm>
#include <map>

#include "core/acc_item_search.h"
#include "core/naming_reply_text.h"
#include "core/text.h"
#include "core/window_snapshot.h"
#include "platform/codes.h"
#include "replies/reply_messaging.h"

namespace fetchora::replies {

using namespace platform;
using store::RevRow;

namespace {

constexpr const char* kCancelAction = "取消";
// Actions of offers QQ still holds for the program: a file not saved yet,
// or a transfer that can go on.
constexpr const char* kSaveAction = "另存为";
constexpr const char* kResumeAction = "继续接收";
// Why a row that never got a target ended failed.
constexpr const char* kChatGone = "接收失败:聊天窗口已关闭";
constexpr const char* kOfferCalledBack = "接收失败:对方已取消发送";

Hwnd ChatWindow(const RevRow& row) {
  return static_cast<Hwnd>(row.Handle.value_or(0));
}

// The texts are built in one pass, so a received name that holds a token
// is told as it stands; an empty text (switched off) is not typed.
void Tell(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd chat, const std::string& text) {
  if (!text.empty()) SendChatMsg(rt, config, chat, text);
}

// The extension filter of the receive walk: an offer it refuses is never taken.
bool FilterLetsThrough(const core::TGlobalConfig& config, const std::string& name) {
  if (!config.iAllowExt || config.AllowExt.empty()) return true;
  const std::size_t dot = name.rfind('.');
  return core::InArray(config.AllowExt, dot == std::string::npos ? std::string() : name.substr(dot + 1));
}

// A chat that still offers a file the program means to save (it may be
// waiting for the list to move, or for the next scan) keeps its window:
// closing it would drop the offer with it. Offers the filter refuses, and
// as many of a name as were given up, are never taken and hold nothing back.
bool StillOffersAFile(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd chat,
                      store::RecordStore* records) {
  std::map<std::string, int> listed;
  for (const std::string& name : ListItemsOffering(rt, chat, {kSaveAction, kResumeAction}))
    if (FilterLetsThrough(config, name)) ++listed[name];
  for (const auto& [name, count] : listed) {
    const int givenUp = records ? static_cast<int>(records->FindGivenUp(chat, name).size()) : 0;
    if (count > givenUp) return true;
  }
  return false;
}

}  // namespace

bool PathExists(core::Runtime& rt, const std::string& path) {
  return rt.os.files().attributes(path).has_value();
}

void FinishDoing(core::Runtime& rt, const core::TGlobalConfig& config, Hwnd doHwd,
                 store::RecordStore* records) {
  const std::int32_t overFile = config.OverFile;
  if (overFile <= 0) return;
  // A message still waiting for the keyboard would go with a closed window.
  if (rt.waitingReplies.waitFor(doHwd)) return;
  if (HasAccItem(rt, doHwd, kCancelAction)) return;
  if (StillOffersAFile(rt, config, doHwd, records)) return;
  if (config.Reply.iEnd || config.Reply.iFail) {
    core::Delay(rt, kBeforeAfterActionMs);
    // The contact may have sent another file meanwhile.
    if (StillOffersAFile(rt, config, doHwd, records) || rt.waitingReplies.waitFor(doHwd)) return;
  }
  if (overFile == 1) rt.os.windows().postMessage(doHwd, wm::kSysCommand, sc::kMinimize, 0);
  if (overFile == 2) rt.os.windows().postMessage(doHwd, wm::kSysCommand, sc::kClose, 0);
  core::AddLog(rt, "GCF.OverFile::接收后::" + std::to_string(overFile), 2);
}

bool RecordedRowSweep::run(core::Runtime& rt, store::RecordStore& records) {
  std::map<Hwnd, std::vector<RevRow>> byWindow;
  std::vector<RevRow> recorded = records.RecordedRows();
  std::sort(recorded.begin(), recorded.end(), [](const RevRow& a, const RevRow& b) { return a.ID < b.ID; });
  for (const RevRow& row : recorded) byWindow[ChatWindow(row)].push_back(row);
  std::vector<std::int32_t> ended;
  std::set<std::int32_t> missingNow;
  auto end = [&](const RevRow& row, const char* why) {
    core::AddLog(rt, "  SaveFile:" + row.Name + "||" + why, 1);
    records.SetOutcome(row.ID, store::succed::kFailed);
    ended.push_back(row.ID);
  };
  for (const auto& [window, rows] : byWindow) {
    if (!rt.os.windows().isWindow(window)) {
      for (const RevRow& row : rows) end(row, kChatGone);
      continue;
    }
    const std::optional<std::vector<std::string>> listed = core::ReadItemsOffering(rt, window, {kSaveAction});
    if (!listed) continue;
    std::map<std::string, int> waiting;
    for (const std::string& name : *listed) ++waiting[name];
    std::map<std::string, int> surplus;
    for (const RevRow& row : rows) ++surplus[row.Name];
    for (auto& [name, count] : surplus) count -= waiting[name];
    // Rows come oldest first: the oldest rows of a name are the called-back offers'.
    for (const RevRow& row : rows) {
      if (surplus[row.Name]-- <= 0 || !row.File.empty()) continue;
      if (missingBefore_.count(row.ID) != 0)
        end(row, kOfferCalledBack);
      else
        missingNow.insert(row.ID);
    }
  }
  missingBefore_ = std::move(missingNow);
  records.CloseRows(ended);
  return !ended.empty();
}

bool CompletionCycle::run() {
  const std::vector<RevRow> first = readRows();
  const bool allClear = decideRows(first);
  const std::vector<RevRow> second = readRows();
  if (!first.empty()) {
    const std::int64_t window = first.front().Handle.value_or(0);
    if (allClear) {
      passedOver_.erase(window);
    } else {
      passedOver_.insert(window);
    }
  }
  // Rows removed or added meanwhile (the user cleared the records): the
  // conversation is looked at again in the next cycle.
  if (!allClear || first.empty() || second.size() != first.size()) return false;
  closeRows(second);
  return true;
}

std::vector<RevRow> CompletionCycle::readRows() {
  if (turn_) return records_.SavingRowsOfWindow(*turn_);
  if (!passedOver_.empty()) {
    for (std::int64_t window : records_.SavingWindows()) {
      if (passedOver_.count(window) == 0) {
        turn_ = window;
        return records_.SavingRowsOfWindow(window);
      }
    }
    // Every waiting window had its turn: start the round again.
    passedOver_.clear();
  }
  return records_.SavingRowsOfOneWindow();
}

bool CompletionCycle::decideRows(const std::vector<RevRow>& rows) {
  bool allClear = true;
  for (const RevRow& row : rows) {
    // A row with an outcome is not decided again: a failed one is looked at
    // once more by the closing pass, and its contact is told only once.
    // A row whose offer QQ still lists (an interrupted transfer waiting to
    // be resumed) does not keep the other rows of its window undecided.
    if (row.Succed.value_or(store::succed::kUndecided) != store::succed::kUndecided) continue;
    if (HasAccItem(rt_, ChatWindow(row), row.Name) && !overBesideListedTwin(row, rows)) {
      allClear = false;
      continue;
    }
    decideRow(row);
    decided_.insert(row.ID);
  }
  return allClear;
}

// Two offers of one name in one chat window: QQ lists the name once for each
// of them still in transfer or not saved yet. A row beyond that count whose
// target is there belongs to an offer that has arrived. With no offer of
// the name in transfer any more, every saving row of it is over, arrived
// or not: an offer of that name never saved (not yet, or given up) keeps
// the name listed, but no row's transfer.
bool CompletionCycle::overBesideListedTwin(const RevRow& row, const std::vector<RevRow>& rows) {
  if (CountAccItemsInTransfer(rt_, ChatWindow(row), row.Name) == 0) return true;
  std::int32_t open = static_cast<std::int32_t>(records_.FindPendingOffer(ChatWindow(row), row.Name).size());
  for (const RevRow& r : rows) {
    if (decided_.count(r.ID) == 0 && core::SameText(r.Name, row.Name) &&
        r.Succed.value_or(store::succed::kUndecided) == store::succed::kUndecided)
      ++open;
  }
  if (!PathExists(rt_, row.File)) return false;
  if (open >= 2 && CountAccItems(rt_, ChatWindow(row), row.Name) < open) return true;
  // An offer of that name given up (or not saved yet) stays listed with its
  // "另存为": it is no saving row's, and does not hold this one back.
  std::int32_t saving = 0;
  for (const RevRow& r : rows) {
    if (decided_.count(r.ID) == 0 && core::SameText(r.Name, row.Name) &&
        r.Succed.value_or(store::succed::kUndecided) == store::succed::kUndecided)
      ++saving;
  }
  return CountAccItemsInTransfer(rt_, ChatWindow(row), row.Name) < saving;
}

void CompletionCycle::decideRow(const RevRow& row) {
  const bool arrived = waitForTarget(row.File);
  const int outcome = arrived ? store::succed::kReceived : store::succed::kFailed;
  records_.SetOutcome(row.ID, outcome);
  if (!arrived)
    Tell(rt_, config_, ChatWindow(row), core::FailedMessageText(config_.Reply, row.Nick, row.Name));
  core::AddLog(rt_, "Succed: " + std::to_string(outcome) + "||" + row.File, 2);
}

bool CompletionCycle::waitForTarget(const std::string& path) {
  IClock& clock = rt_.os.clock();
  const std::uint32_t start = clock.tickCount();
  for (;;) {
    if (PathExists(rt_, path)) return true;
    if (ticksBetween(start, clock.tickCount()) > kTargetWaitMs) return false;
    core::Delay(rt_, kTargetPollMs);
  }
}

void CompletionCycle::closeRows(const std::vector<RevRow>& rows) {
  std::vector<std::int32_t> ids;
  std::string succMsg;
  int succNum = 0;
  for (const RevRow& row : rows) {
    int outcome = row.Succed.value_or(store::succed::kUndecided);
    if (outcome == store::succed::kFailed && PathExists(rt_, row.File)) {
      records_.SetOutcome(row.ID, store::succed::kReceived);
      outcome = store::succed::kReceived;
    }
    ids.push_back(row.ID);
    if (outcome == store::succed::kReceived) {
      succMsg += "\r\n" + row.Name;
      ++succNum;
    }
  }
  records_.CloseRows(ids);
  const Hwnd chat = ChatWindow(rows.back());
  Tell(rt_, config_, chat, core::FinishedMessageText(config_.Reply, rows.back().Nick, succMsg, succNum));
  FinishDoing(rt_, config_, chat, &records_);
}

}  // namespace fetchora::replies

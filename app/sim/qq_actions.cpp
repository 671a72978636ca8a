/*
 * Turns the chat, client and window steps of a scenario into calls on a simulated QQ world, and
 * reads that world back as JSON for the report. apply() picks a branch by action name, then either
 * builds a spec from the step's arguments with defaults filled in, or looks the chat up and
 * forwards the call. Offers made or resumed on the way are filed under chat id and offer id with
 * the index of their step. chats() later joins that map with the world's own history, which ties
 * an offer to the step that caused it.
 */
#include "app/sim/qq_actions.h"

#include <stdexcept>

#include "platform/sim/window_behaviour.h"

namespace fetchora::simrun {

using nlohmann::json;

namespace {

// Only the name has no default. An absent or unknown word for kind, result or dialog falls through
// its chain to the last branch: {"name": "a.txt"} alone gives a 1024-byte file that takes 2000 ms,
// succeeds and shows the normal dialog.
sim::OfferSpec OfferOf(const json& a) {
  sim::OfferSpec o;
  o.name = a["name"].get<std::string>();
  o.kind = a.value("kind", std::string("file")) == "folder" ? sim::OfferSpec::Kind::Folder
                                                            : sim::OfferSpec::Kind::File;
  o.bytes = a.value("bytes", std::uint64_t{1024});
  o.transferMs = a.value("transfer_ms", std::uint32_t{2000});
  const std::string result = a.value("result", std::string("ok"));
  o.result = result == "fail"        ? sim::OfferSpec::Result::Fail
             : result == "interrupt" ? sim::OfferSpec::Result::Interrupt
                                     : sim::OfferSpec::Result::Ok;
  const std::string dialog = a.value("dialog", std::string("normal"));
  o.dialog = dialog == "none"            ? sim::OfferSpec::Dialog::None
             : dialog == "late"          ? sim::OfferSpec::Dialog::Late
             : dialog == "other_owner"   ? sim::OfferSpec::Dialog::OtherOwner
             : dialog == "ignores_close" ? sim::OfferSpec::Dialog::IgnoresClose
                                         : sim::OfferSpec::Dialog::Normal;
  o.dialogMs = a.value("dialog_ms", std::uint32_t{0});
  o.dialogTitle = a.value("dialog_title", std::string("另存为"));
  return o;
}

}  // namespace

// A two-byte placeholder is written when the simulated disk has no such file, so a scenario need
// not list the client among its files; one it did provide keeps its content.
void QQActions::start(const std::string& account, const std::string& exe) {
  if (!desk_.simFiles().fileExists(exe)) desk_.putFile(exe, "MZ");
  world_.startClient(account, exe);
}

// Turns an unknown chat id into an exception that carries the id. The runner catches it and lists
// it among the report's errors, and the later steps still run.
sim::QqChat& QQActions::chat(const json& args) {
  const std::string id = args["chat"].get<std::string>();
  sim::QqChat* c = world_.chat(id);
  if (!c) throw std::invalid_argument("no chat \"" + id + "\"");
  return *c;
}

void QQActions::apply(const Step& step) {
  const json& a = step.args;
  const std::string& act = step.action;
  if (act == "qq.start")
    return start(a["account"], a.value("exe", std::string("C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe")));
  if (act == "qq.quit") return world_.quitClient(a["account"]);
  if (act == "qq.popup") return popup(a);
  if (act == "chat.open") {
    sim::ChatSpec setup;
    setup.id = a["chat"];
    setup.account = a["account"];
    setup.title = a["title"];
    setup.rect = RectOf(a["rect"]);
    setup.minimised = a.value("minimised", false);
    const std::string tree = a.value("tree", std::string("standard"));
    setup.tree.kind = tree == "empty"  ? sim::ChatTree::Empty
                      : tree == "none" ? sim::ChatTree::None
                                       : sim::ChatTree::Standard;
    // These three are copied only when the step has them, which leaves the spec's own defaults in
    // force otherwise; the fields after them get their defaults here.
    if (a.contains("history")) setup.tree.historyNodes = a["history"].get<int>();
    if (a.contains("vanish_after")) setup.vanishAfterAccCalls = a["vanish_after"].get<int>();
    if (a.contains("click_lag")) setup.clickLagMs = a["click_lag"].get<std::uint32_t>();
    setup.shiftLostAtEnter = a.value("shift_lost_at_enter", 0);
    setup.altLostAtSend = a.value("alt_lost_at_send", 0);
    setup.boxReadable = a.value("box_readable", true);
    world_.openChat(setup);
    return;
  }
  if (act == "chat.offer" || act == "chat.resume") {
    sim::QqChat& c = chat(a);
    const int id = act == "chat.offer" ? c.offer(OfferOf(a)) : c.resume(a["name"]);
    // The pair of chat id and offer id is the key because offers() has just these two in hand when
    // it looks for the step.
    offerSteps_[{c.id(), id}] = step.index;
    return;
  }
  // Too late when the offer is already being received: the call-back does nothing then.
  if (act == "chat.withdraw") {
    chat(a).withdraw(a["name"]);
    return;
  }
  if (act == "chat.resize") return chat(a).resize(RectOf(a["rect"]));
  if (act == "chat.minimise") return chat(a).minimise();
  if (act == "chat.restore") return chat(a).restore();
  if (act == "chat.close") return chat(a).close();
  if (act == "window.open") {
    const std::string exe = a.value("exe", std::string("C:\\Windows\\notepad.exe"));
    if (!desk_.simFiles().fileExists(exe)) desk_.putFile(exe, "MZ");
    sim::SimWindow w;
    w.className = a["class"];
    w.title = a.value("title", std::string());
    w.rect = RectOf(a["rect"]);
    // The process comes before its thread, as the thread is made for that process, and the window
    // record needs both before it is moved into open().
    w.process = desk_.addProcess(exe);
    w.thread = desk_.foreignThread(w.process);
    w.behaviour = std::make_shared<sim::PassiveWindow>();
    otherWindows_[a["id"]] = desk_.simWindows().open(std::move(w), true);
    return;
  }
  throw std::invalid_argument("unknown QQ action " + act);
}

// A pop-up for the latest offer of its name in a chat, or for a file of its
// own.
void QQActions::popup(const json& a) {
  const std::string name = a.value("name", std::string());
  std::string chatId;
  int offerId = 0;
  if (a.contains("chat")) {
    sim::QqChat& c = chat(a);
    // Runs through the whole history instead of stopping at the first match: with the same name
    // under ids 1 and 3, in that order, offerId ends as 3. 0 means no match, and is also what a
    // pop-up without a chat passes on.
    for (const sim::OfferHistory& h : c.history())
      if (h.name == name) offerId = h.id;
    if (offerId == 0) throw std::invalid_argument("chat \"" + c.id() + "\" never listed \"" + name + "\"");
    chatId = c.id();
  }
  world_.popup(a["account"], a.value("sender", std::string()), name, chatId, offerId,
               a.value("dialog_ms", std::uint32_t{0}));
}

json QQActions::offers(const sim::ChatReport& c) const {
  json out = json::array();
  for (const sim::OfferHistory& h : c.offers) {
    // Indexed by the numeric value of the outcome, so the order here must follow the enumerators.
    // A new outcome needs its name at the same position, or the lookup reads the wrong entry or
    // runs past the end.
    static const char* const kOutcomes[] = {"listed", "received", "failed", "cancelled", "withdrawn"};
    // Times and step start as null and are filled in when known, so a record has the same keys
    // whatever became of its offer.
    json o = {{"id", h.id},           {"name", h.name},
              {"resume", h.resume},   {"at", h.listedAt},
              {"shown_at", nullptr},  {"outcome", kOutcomes[static_cast<int>(h.outcome)]},
              {"ended_at", nullptr},  {"target", h.target},
              {"dialogs", h.dialogs}, {"step", nullptr}};
    if (h.shownAt) o["shown_at"] = *h.shownAt;
    if (h.endedAt) o["ended_at"] = *h.endedAt;
    auto step = offerSteps_.find({c.id, h.id});
    if (step != offerSteps_.end()) o["step"] = step->second;
    out.push_back(o);
  }
  return out;
}

json QQActions::chats() const {
  json out = json::object();
  // The chat id is the key, so a second chat reported under the same id would replace the first.
  for (const sim::ChatReport& c : world_.report()) {
    json sent = json::array();
    for (const auto& s : c.sent) sent.push_back(s);
    json received = json::array();
    for (const auto& f : c.received) received.push_back({{"name", f.name}, {"at", f.at}, {"path", f.target}});
    out[c.id] = {{"handle", c.handle}, {"title", c.title},     {"state", c.state},
                 {"sent", sent},       {"received", received}, {"closed_at", nullptr}};
    if (c.closedAt) out[c.id]["closed_at"] = *c.closedAt;
    out[c.id]["input"] = c.input;
    out[c.id]["offers"] = offers(c);
    json clicks = json::array();
    // The inner pair of plain numbers becomes the array [x, y]: the JSON library reads a braced
    // list as an object only if each element is itself a pair that starts with a string.
    for (const sim::TakenClick& k : c.clicks)
      clicks.push_back(
          {{"posted_at", k.postedAt}, {"taken_at", k.takenAt}, {"at", {k.at.X, k.at.Y}}, {"did", k.did}});
    out[c.id]["clicks"] = clicks;
  }
  return out;
}

}  // namespace fetchora::simrun

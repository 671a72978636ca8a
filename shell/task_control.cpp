/*
 * Starts and stops the receiving task and keeps the main window's controls in step with it.
 * ActPlanExecute() is the switch: it calls start() or stop(), then commonSteps() with the state
 * before the click. A start settles what the previous task left in the record store, copies the
 * controls' values into the shared configuration, and only then starts the hook, the listening and
 * the threads. While a task runs the settings are locked, so its configuration stays as it was
 * copied.
 */
#include "shell/task_control.h"

#include "core/acc_item_search.h"
#include "core/announced_note.h"
#include "core/naming_rules.h"
#include "core/text.h"

namespace fetchora::shell {

using namespace platform;
using core::AddLog;
using shell::Control;
using shell::ControlKind;

namespace {

constexpr const char* kTabHint = "如果需要进行设置，请先【停止自动接收】后进行操作！！";
constexpr const char* kExplorerAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

// Check box -> the editor it enables.
const std::pair<const char*, const char*> kPairs[] = {
    {"CkStart", "EdtSatrtMsg"},      {"ckEnd", "EdtEndMsg"},      {"ckFail", "EdtFailMsg"},
    {"ckEnableExt", "EdtEnableExt"}, {"ckBlockQQ", "EdtBlockQQ"}, {"ckBlockNick", "EdtBlockNick"},
};

bool LockedKind(ControlKind k) {
  switch (k) {
    case ControlKind::ComboBox:
    case ControlKind::CheckBox:
    case ControlKind::Memo:
    case ControlKind::Label:
    case ControlKind::Edit:
    case ControlKind::FolderEdit:
      return true;
    default:
      return false;
  }
}

}  // namespace

const std::vector<std::string>& BuiltInTitles() {
  static const std::vector<std::string> titles = {
      "TXMenuWindow", "腾讯网迷你版", "查找",     "提示",     "QQ",   "好友管理器", "系统设置",
      "消息管理器",   "应用宝",       "我的购物", "QQ备忘录", "微云", "验证消息"};
  return titles;
}

void AddLinesToArray(std::vector<std::string>& array, const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (!line.empty()) array.push_back(line);
}

// Splits at commas, spaces and control characters; quotes protect separators and are dropped
// themselves, and empty items are left out. The text `a,, "b c"` gives "a" and "b c". The unsigned
// cast keeps the bytes of non-ASCII UTF-8 characters, which are 0x80 and above, from being taken
// for separators.
std::vector<std::string> SplitDelimited(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  auto flush = [&] {
    if (!item.empty()) items.push_back(item);
    item.clear();
  };
  for (char ch : text) {
    if (ch == '"') {
      quoted = !quoted;
    } else if (!quoted && (ch == ',' || static_cast<unsigned char>(ch) <= ' ')) {
      flush();
    } else {
      item += ch;
    }
  }
  flush();
  return items;
}

TaskControl::TaskControl(shell::TFetchora& main, TaskThreadFactory factory)
    : main_(main), rt_(main.runtime()), factory_(std::move(factory)) {
  // The id is read anew on each request, so the window gets 0 once the task has been stopped.
  main_.setWorkerThreadSource([this] { return workerThread_; });
}

void TaskControl::ActPlanExecute() {
  // A start waits for the stopped task's worker; meanwhile the window
  // serves its messages, and a second click on the button does nothing.
  if (starting_) return;
  const bool old = running_;
  if (!old) {
    // A refused start skips commonSteps(), so running_, the button and the locked controls stay as
    // they were.
    if (!start()) return;
  } else {
    stop();
  }
  commonSteps(old);
}

bool TaskControl::start() {
  if (startCheck_ && !startCheck_()) return false;
  // Without the record database no offer could be recorded or followed.
  if (!main_.records().isOpen()) {
    main_.balloon(rt_.GCF.AppTitle, "记录数据库尚未打开（正被其他程序使用），暂时无法开始接收，请稍后再试。");
    return false;
  }
  AddLog(rt_, "开始任务", 3);
  try {
    // The worker of a task stopped a moment ago may be in the middle of a
    // scan: the rows it recorded get their targets once it fills their
    // dialogs. They are judged only after it let go of the work lock.
    const StartingFlag flag(starting_);
    const core::UiWorkLock work(rt_);
    // The order counts: settled rows are marked first, then the remaining recorded rows are noted,
    // and only then does the deletion run. An exception from any step ends the start before the
    // hook, the listening or the configuration is touched.
    settleNotedTargets();
    carryAnnouncements();
    main_.records().DeleteUnfinished();
  } catch (const std::exception& e) {
    rt_.os.dialogs().messageBox(main_.handle(), e.what(), shell::kAppTitle, mb::kOk | mb::kIconError);
    return false;
  }
  SetBlockArray();
  ShowFileExtensions();
  main_.hook().LoadDll();
  main_.balloon(rt_.GCF.AppTitle, "开始QQ自动文件接收.....");
  core::TGlobalConfig& g = rt_.GCF;
  g.SavePath = core::ComposeSavePath(c("GlobalPath").text(), c("GlobalStyle").text());
  // The adjusted text is written back to the field first, because SaveFile is read from that field
  // below.
  c("GlobalFile").setText(core::GlobalFileChange(c("GlobalFile").text()));
  g.OverFile = c("CkFinishFile").itemIndex();
  g.SaveFile = c("GlobalFile").text();
  g.Reply.iStart = c("CkStart").checked();
  g.Reply.iEnd = c("ckEnd").checked();
  g.Reply.StartMsg = c("EdtSatrtMsg").text();
  g.Reply.EndMsg = c("EdtEndMsg").text();
  g.Reply.iFail = c("ckFail").checked();
  g.Reply.FailMsg = c("EdtFailMsg").text();
  main_.hook().StartHook(rt_.os.system().currentProcessId());
  main_.intake().startListening();
  if (c("ckStartMin").checked()) main_.MinimizeToTrayClick();
  // Each start gets an event of its own. The previous task's threads may still hold theirs, which
  // stays set, so a quick restart does not revive them.
  stopEvent_ = std::shared_ptr<IEvent>(rt_.os.threads().createEvent(true, false));
  TaskThreads t;
  if (factory_) t = factory_(rt_, main_.records(), stopEvent_, main_.handle());
  workerThread_ = t.worker ? t.worker->id() : 0;
  // Added to the list, not put in place of the last entry: the threads of a stopped task may still
  // be finishing.
  threads_.push_back(std::move(t));
  return true;
}

void TaskControl::settleNotedTargets() {
  store::RecordStore& records = main_.records();
  if (!records.isOpen()) return;
  std::vector<store::SavingUpdate> taken;
  for (const store::RevRow& row : records.TargetedRecorded()) {
    const auto chat = static_cast<Hwnd>(row.Handle.value_or(0));
    const std::int32_t listed = core::CountAccItems(rt_, chat, row.Name);
    // Listed 2 with 1 in transfer means one is still waiting, and the row is left alone. Listed 1
    // with 1 in transfer means none is waiting, and the row is marked as saving.
    if (listed > core::CountAccItemsInTransfer(rt_, chat, row.Name)) continue;  // still "另存为"
    taken.push_back({row.ID, true, {}, {}});
  }
  records.MarkSavingBatch(taken);
}

// The rows about to go may be of offers an earlier task or copy announced:
// the note keeps that they were, for the chats' first scans.
void TaskControl::carryAnnouncements() {
  std::vector<core::ChatOffer> recorded;
  for (const store::RevRow& row : main_.records().RecordedRows())
    recorded.push_back({static_cast<Hwnd>(row.Handle.value_or(0)), row.Name});
  core::CarryAnnounced(rt_, recorded);
}

void TaskControl::stop() {
  AddLog(rt_, "停止任务", 3);
  main_.balloon(rt_.GCF.AppTitle, "停止QQ自动文件接收.....");
  main_.hook().EndHook();
  rt_.NotHasFileList.clear();
  // Signals the threads and does not wait for them. The reset below gives up only this object's
  // share of the event, so threads holding a share can still see it set.
  if (stopEvent_) stopEvent_->set();
  stopEvent_.reset();
  workerThread_ = 0;
  main_.intake().stopListening();
}

// `old` is the state before the click: true means the task has just been stopped. It is therefore
// also the value that unlocks the controls in EnabledEdit().
void TaskControl::commonSteps(bool old) {
  const bool now = !old;
  rt_.os.tray().setIcon(now ? 0 : 1);
  if (!now) main_.intake().stopListening();
  IWindows& w = rt_.os.windows();
  if (now && c("ckAutoShutDown").checked())
    w.setTimer(main_.handle(), shell::TFetchora::kTickTimer, 1000);
  else
    w.killTimer(main_.handle(), shell::TFetchora::kTickTimer);
  Control& button = c("BtnPlan");
  shell::Font f = button.font();
  f.Color = now ? shell::MakeRgb(85, 159, 85) : shell::MakeRgb(255, 0, 0);
  button.setFont(f);
  if (Control* act = main_.form().find("ActPlan")) act->setCaption(now ? "停止自动接收" : "开始自动接收");
  running_ = now;
  Control& leave = c("ckLeave");
  EnabledEdit(old);
  // Read after EnabledEdit(), which may just have changed whether ckLeave is enabled; read
  // earlier, the timer would follow the old state.
  if (leave.enabled() && leave.checked())
    w.setTimer(main_.handle(), shell::TFetchora::kAuTickLeaveTimer, 1000);
  else
    w.killTimer(main_.handle(), shell::TFetchora::kAuTickLeaveTimer);
  button.setImageIndex(now ? 1 : 0);
  for (const char* tab : {"TabSoftSetting", "TabLimitRev", "TabMsg"}) {
    if (Control* t = main_.form().find(tab)) t->setShowHint(now);
  }
}

void TaskControl::SetBlockArray() {
  core::TGlobalConfig& g = rt_.GCF;
  // The assignment also drops the names added by the previous start, so the user's lines do not
  // pile up.
  g.BlockNick = BuiltInTitles();
  if (c("ckBlockNick").checked() && !c("EdtBlockNick").lines().empty())
    AddLinesToArray(g.BlockNick, c("EdtBlockNick").lines());
  g.iAllowExt = c("ckEnableExt").checked();
  if (g.iAllowExt && !core::Trim(c("EdtEnableExt").text()).empty())
    g.AllowExt = SplitDelimited(c("EdtEnableExt").text());
  g.iBlockQQ = c("ckBlockQQ").checked();
  if (g.iBlockQQ && !c("EdtBlockQQ").lines().empty()) {
    g.BlockQQ.clear();
    AddLinesToArray(g.BlockQQ, c("EdtBlockQQ").lines());
  }
}

// Locks or unlocks the settings by control kind, passing over those tagged as display only. The
// lines after the loop then correct single controls, so they must stay behind it.
void TaskControl::EnabledEdit(bool enable) {
  for (Control* ctl : main_.form().controls()) {
    if (ctl->tag() == shell::kDisplayOnlyTag || !LockedKind(ctl->kind())) continue;
    ctl->setEnabled(enable);
  }
  // The loop has just enabled the editors of unchecked boxes too; this disables those again.
  if (enable) SetCheckEnabled(nullptr);
  c("EdtShutTime").setEnabled(enable);
  c("ckAutoShutDown").setEnabled(enable);
  c("GlobalPath").setReadOnly(!enable);
  // RevNum stays enabled during a task, even if the loop disabled it.
  c("RevNum").setEnabled(true);
}

// With a null sender all pairs are brought in line; otherwise only the pair whose box bears the
// sender's name.
void TaskControl::SetCheckEnabled(const Control* sender) {
  for (const auto& [box, editor] : kPairs) {
    if (sender && !core::SameText(sender->name(), box)) continue;
    c(editor).setEnabled(c(box).checked());
  }
}

void TaskControl::ShowFileExtensions() {
  IRegistry& reg = rt_.os.registry();
  if (!reg.keyExists(Hive::CurrentUser, kExplorerAdvanced)) return;
  const auto value = reg.readDword(Hive::CurrentUser, kExplorerAdvanced, "HideFileExt");
  // Only a stored 1 is rewritten, to 0; any other stored value needs no change. A successful write
  // ends the method without a message.
  if (value && *value != 1) return;
  if (value && reg.writeDword(Hive::CurrentUser, kExplorerAdvanced, "HideFileExt", 0)) return;
  rt_.os.dialogs().messageBox(0, "更改文件夹显示后缀名失败!可能会导致接收失败!", "提示",
                              mb::kOk | mb::kIconWarning);
}

}  // namespace fetchora::shell

/*
 * Turns sightings of chat windows into work for the receive worker. The listen timer's pass looks
 * through the windows and posts AM_CHECKFILE to the main window for candidates; ApplicationMsg
 * handles that message, filters by nick, QQ number, class and program, and passes the rest to
 * PostSniffFile, which posts WM_SNIFFFILE to the worker's thread. The pass and the handler share
 * NotHasFileList: the handler adds windows of other programs, and the pass leaves them out. Small
 * pop-ups take another path, in which ClickTipSaveAs clicks their element and closes the dialog
 * that follows.
 */
#include "intake/intake.h"

#include <algorithm>
#include <charconv>

#include "core/acc_text.h"
#include "core/text.h"
#include "core/window_snapshot.h"

namespace fetchora::intake {

using namespace platform;
using core::AddLog;

Intake::Intake(core::Runtime& rt, IIntakeHost& host) : rt_(rt), host_(host) {}

// The whole text must be a number: "3" gives 3000 ms, while an empty text, "3s" or "2.5" gives
// 5000.
std::uint32_t Intake::IntervalFromText(const std::string& text) {
  std::int64_t seconds = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, seconds);
  if (ec != std::errc() || p != e || b == e) return 5000;
  return static_cast<std::uint32_t>(seconds * 1000);
}

void Intake::startListening() {
  counter_ = 0;
  listening_ = true;
  // Set directly because setInterval does nothing when the value is already 1000, and the timer
  // would then not be started here.
  interval_ = 1000;
  rt_.os.windows().setTimer(host_.mainWindow(), kListenTimerId, interval_);
}

void Intake::stopListening() {
  listening_ = false;
  rt_.os.windows().killTimer(host_.mainWindow(), kListenTimerId);
}

// An unchanged value leaves the running timer alone, so its countdown is not restarted. When not
// listening, the value is only stored.
void Intake::setInterval(std::uint32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (listening_) rt_.os.windows().setTimer(host_.mainWindow(), kListenTimerId, interval_);
}

void Intake::postCheckFile(Hwnd h) {
  rt_.os.windows().postMessage(host_.mainWindow(), core::WM_APPMSG, core::AM_CHECKFILE,
                               static_cast<std::int64_t>(h));
}

void Intake::ListenFileTimer() {
  // Read again in every pass, so a change in the box takes effect without restarting the task.
  setInterval(IntervalFromText(host_.listenIntervalText()));
  IWindows& w = rt_.os.windows();
  const core::TWinHandle handles = core::GetWinHandles(rt_, "TXGuiFoundation", "", true);
  for (Hwnd h : handles) {
    const Rect r = w.windowRect(h);
    const std::int32_t width = r.width();
    const std::int32_t height = r.height();
    const std::string key = core::IgnoreKey(h, width);
    const std::string title = w.windowText(h, 259);
    AddLog(rt_,
           "Listen:" + title + " width:" + std::to_string(width) + " height:" + std::to_string(height) +
               " TickTimer:" + std::to_string(counter_),
           3);
    // A minimised window has no useful size, so it skips the size test and is posted only when the
    // counter is even. Others must exceed both limits: 598 by 522 passes, 597 by 522 does not.
    if (w.isIconic(h)) {
      if (counter_ % 2 == 0) postCheckFile(h);
    } else if (width > 597 && height > 521 && !rt_.NotHasFileList.contains(key)) {
      postCheckFile(h);
    }
    if (width == 220 && height == 135) {
      if (rt_.GCF.iBlockQQ && core::InArray(rt_.GCF.BlockQQ, core::GetWindowQQ(rt_, h))) return;
      std::shared_ptr<IAccObject> root;
      if (rt_.os.accessibility().objectFromWindow(h, acc::kObjIdClient, root) == hr::kOk && root)
        ClickTipSaveAs(h, root);
    }
  }
  ++counter_;
}

void Intake::ApplicationMsg(const core::TFormMsg& msg) {
  const std::uint16_t code = msg.wParam;
  if (code != core::AM_CHECKFILE) {
    AddLog(rt_,
           "AppMsg:NOT HaveFile lParam:" + std::to_string(msg.lParam) + "  wParam" + std::to_string(code), 0);
    if (code == core::AM_SHOWMAIN) showMain();
    if (code == core::AM_REFRESH) host_.refreshRecords();
    return;
  }
  IWindows& w = rt_.os.windows();
  // Window handles have 32 significant bits; the unsigned step keeps one with its top bit set from
  // being sign-extended.
  const auto window = static_cast<Hwnd>(static_cast<std::uint32_t>(msg.lParam));
  // The message was posted, so the window may have closed before it is handled.
  if (!w.isWindow(window)) {
    AddLog(rt_, "AppMsg: not iswindow", 0);
    return;
  }
  const core::TWinInfo info = core::GetWinInfo(rt_, window);
  if (core::InArray(rt_.GCF.BlockNick, info.N) || core::IsGroupMsg(info.N)) {
    AddLog(rt_, "AppMsg: Exit InBlockNick:iGroupMsg:" + info.N, 0);
    return;
  }
  if (rt_.GCF.iBlockQQ && core::InArray(rt_.GCF.BlockQQ, core::GetWindowQQ(rt_, info.H))) {
    AddLog(rt_, "AppMsg: BlockQQ Exit", 0);
    return;
  }
  if (info.C != "TXGuiFoundation") {
    AddLog(rt_, "AppMsg: not TXGuiFoundation:" + info.C, 0);
    return;
  }
  std::string exe;
  try {
    exe = core::ExtractFileName(core::GetProcessPath(rt_, info.H));
  } catch (const std::exception&) {
    exe.clear();
  }
  // An empty name means that the process path could not be read; such a window is still passed on,
  // as are this program's own windows.
  if (core::SameText(exe, "QQ.exe") || exe.empty() || exe == rt_.GCF.AppExe) {
    AddLog(rt_, "AppMsg:CHeckFile:" + info.N, 3);
    PostSniffFile(info);
    return;
  }
  AddLog(rt_, "AppMsg: not QQ :" + exe, 0);
  // The key is built from handle and width just as in ListenFileTimer; the two must stay alike or
  // the lookup there finds nothing.
  rt_.NotHasFileList.addUnique(core::IgnoreKey(info.H, info.R.width()));
}

void Intake::showMain() {
  host_.restoreMainWindow();
  IWindows& w = rt_.os.windows();
  const Hwnd main = host_.mainWindow();
  if (w.isIconic(main)) w.showWindow(main, sw::kRestore);
  w.setForegroundWindow(main);
  core::BringWindowFront(rt_, main);
}

void Intake::PostSniffFile(const core::TWinInfo& info) {
  const auto hwnd32 = static_cast<std::int32_t>(info.H);
  const std::uint32_t now = rt_.os.clock().tickCount();
  // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFF9C to 0x00000064 it
  // gives 200 ms.
  const std::uint32_t since = now - static_cast<std::uint32_t>(LastSiffTick);
  if (hwnd32 != LastSiffHwd || since > interval_) {
    IThreads& threads = rt_.os.threads();
    const ThreadId worker = host_.workerThreadId();
    // The window and tick are noted only after a successful post, so a failed one can be tried
    // again at the next report.
    if (worker != 0 && threads.postThreadMessage(worker, core::WM_SNIFFFILE, info.H, 0)) {
      LastSiffHwd = hwnd32;
      LastSiffTick = static_cast<std::int32_t>(rt_.os.clock().tickCount());
    } else {
      // With no worker nothing was posted, so lastError would be unrelated; the code is supplied
      // here instead.
      const std::uint32_t error = worker == 0 ? err::kInvalidThreadId : threads.lastError();
      AddLog(rt_, "PostThreadMessage Fial" + std::to_string(error), 2);
    }
  }
  core::Delay(rt_, 100);
}

std::vector<Hwnd> Intake::saveAsDialogs() {
  IWindows& w = rt_.os.windows();
  std::vector<Hwnd> found;
  // Each search starts behind the dialog found before it, and 0 ends the list.
  for (Hwnd h = w.findWindowEx(0, 0, std::string("#32770"), std::string("另存为")); h != 0;
       h = w.findWindowEx(0, h, std::string("#32770"), std::string("另存为")))
    found.push_back(h);
  return found;
}

// The Save-as dialog the pop-up's click opened: one that was not open
// before the click and that the pop-up owns (or no window does). A chat
// window's own dialog is the receive worker's and is left alone.
Hwnd Intake::popupsSaveAsDialog(Hwnd popup, const std::vector<Hwnd>& before) {
  IWindows& w = rt_.os.windows();
  for (Hwnd h : saveAsDialogs()) {
    if (std::find(before.begin(), before.end(), h) != before.end()) continue;
    const Hwnd owner = w.getParent(h);
    if (owner == popup || owner == 0) return h;
  }
  return 0;
}

// Walks the accessibility tree depth first, starting from the node given, and looks for a button
// or static text with the wanted name.
bool Intake::ClickTipSaveAs(Hwnd popup, const std::shared_ptr<IAccObject>& node) {
  IAccessibility& acc = rt_.os.accessibility();
  IWindows& w = rt_.os.windows();
  std::shared_ptr<IAccEnum> en = node->enumerator();
  if (en) en->reset();
  std::int32_t count = 0;
  node->childCount(count);
  for (std::int32_t i = 1; i <= count; ++i) {
    AccVariant item = AccVariant::integer(i);
    // The enumerator may have touched item before failing, so the plain child index is put back.
    if (en && en->next(item) != hr::kOk) item = AccVariant::integer(i);
    std::shared_ptr<IAccObject> child;
    if (item.type == AccVariant::Type::Int) {
      node->child(item, child);
    } else if (item.type == AccVariant::Type::Dispatch) {
      child = item.object;
    }
    // A child without an object of its own is addressed through its parent and its id; a real
    // object is addressed as itself.
    const std::shared_ptr<IAccObject> subject = child ? child : node;
    const AccVariant subjectId = child ? AccVariant::integer(acc::kChildIdSelf) : item;
    const std::string name = core::GetAccNameText(acc, subject, subjectId);
    if (name != core::kAccNoValue) {
      AccVariant roleValue;
      std::int32_t role = 0;
      if (subject->role(subjectId, roleValue) == hr::kOk && roleValue.isInt()) role = roleValue.i;
      if ((role == acc::kRolePushButton || role == acc::kRoleStaticText) && name == "另存为") {
        const Rect r = w.windowRect(popup);
        AccLocation loc;
        subject->location(subjectId, loc);
        // The location is in screen coordinates and the message needs them relative to the pop-up:
        // an element at 1820 in a pop-up whose left edge is at 1700 gives x = 120.
        const std::int64_t lp = makeMouseLParam(loc.left - r.Left, loc.top - r.Top);
        // Must be taken before the click, or the new dialog would count as an old one.
        const std::vector<Hwnd> before = saveAsDialogs();
        w.postMessage(popup, wm::kLButtonDown, 0, lp);
        w.postMessage(popup, wm::kLButtonUp, 0, lp);
        // Waits on the calling thread for up to 30 times 200 ms, about six seconds, and stops at
        // the first matching dialog.
        for (int look = 0; look < 30; ++look) {
          rt_.os.clock().sleep(200);
          const Hwnd dialog = popupsSaveAsDialog(popup, before);
          if (dialog != 0) {
            w.postMessage(dialog, wm::kSysCommand, sc::kClose, 0);
            break;
          }
        }
        return true;
      }
    }
    if (child) ClickTipSaveAs(popup, child);
  }
  return false;
}

}  // namespace fetchora::intake

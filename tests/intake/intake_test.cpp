/*
 * Runs the intake code against a simulated desktop and checks which windows it offers, refuses or
 * hands to the worker. A test opens its windows first, then withIntake builds a runtime, host,
 * intake and log panes on the UI thread and calls the test body. ListenFileTimer reports its finds
 * by posting to the main window, so they reach the host only once serve has run the queue.
 * ApplicationMsg and PostSniffFile are called directly, and their results can be read straight
 * away. Intervals are measured on the simulated clock, which the tests move by sleeping.
 */
#include "intake/intake.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/window_snapshot.h"
#include "platform/sim/acc_node.h"
#include "platform/sim/qq_dialog.h"
#include "platform/sim/window_behaviour.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::intake {
namespace {

using namespace platform;
using core::TFormMsg;

// The main window: records what reaches it, or hands WM_APPMSG to intake.
class Host : public IIntakeHost, public IWindowProc {
 public:
  // Set after construction, because Intake itself needs the host first. It is used only when
  // forward is true.
  Intake* intake = nullptr;
  // Off by default, so a test sees what the timer posted without intake acting on it.
  bool forward = false;
  Hwnd main = 0;
  // Stays 0 until a test starts a worker; a hand-off then fails and is logged.
  ThreadId worker = 0;
  std::string interval = "6";
  std::vector<Hwnd> checks;  // AM_CHECKFILE posts seen, in order
  int refreshes = 0;
  int restores = 0;

  Hwnd mainWindow() override { return main; }
  ThreadId workerThreadId() override { return worker; }
  std::string listenIntervalText() override { return interval; }
  void refreshRecords() override { ++refreshes; }
  void restoreMainWindow() override { ++restores; }
  std::int64_t onMessage(Hwnd, std::uint32_t message, std::uint64_t w, std::int64_t l) override {
    if (message != core::WM_APPMSG) return 0;
    // The low 16 bits of w carry the message code and l carries the window handle. Recording comes
    // before forwarding, so checks also holds posts that intake goes on to refuse.
    if ((w & 0xFFFF) == core::AM_CHECKFILE) checks.push_back(static_cast<Hwnd>(l));
    if (forward)
      intake->ApplicationMsg(TFormMsg{message, static_cast<std::uint16_t>(w), static_cast<std::int32_t>(l)});
    return 0;
  }
};

// Keeps the log lines per channel, so a test can tell a refusal (0) from a failed post (2) or a
// hand-off (3).
class Panes : public core::ILogPanes {
 public:
  std::map<int, std::vector<std::string>> lines;
  void appendLine(int channel, const std::string& text) override { lines[channel].push_back(text); }
  // Compares whole lines, so a trailing blank counts. A channel that never got a line is created
  // empty here and simply gives false.
  bool has(int channel, const std::string& text) {
    for (auto& l : lines[channel])
      if (l == text) return true;
    return false;
  }
};

class IntakeTest : public testing::SimFixture {
 protected:
  // The start tick is a parameter so that a derived fixture can begin just before the 32-bit
  // counter wraps.
  explicit IntakeTest(std::uint32_t startTick = 1'000'000) : SimFixture(startTick) {
    qq_ = desk().addProcess("C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe");
    desk().putFile("C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe", "MZ");
  }

  // The defaults describe a window that passes the class and process filters; a test changes only
  // the property it is about. A window opened later lies above the earlier ones.
  Hwnd open(const std::string& title, Rect r, bool minimised = false, ProcessId pid = 0,
            const std::string& cls = "TXGuiFoundation") {
    sim::SimWindow w;
    w.className = cls;
    w.title = title;
    w.rect = r;
    w.minimized = minimised;
    // A pid of 0 stands for the QQ process made in the constructor.
    w.process = pid ? pid : qq_;
    w.thread = desk().foreignThread(w.process);
    w.behaviour = behaviour_ ? behaviour_ : std::make_shared<sim::PassiveWindow>();
    return desk().simWindows().open(std::move(w), false);
  }

  // Runs `body` on the program's UI thread with intake set up.
  void withIntake(const std::function<void(core::Runtime&, Host&, Intake&, Panes&)>& body) {
    // Everything built here lives only until body returns, so a test that wants results afterwards
    // must keep them in variables of its own.
    run([&] {
      core::Runtime rt(desk());
      Host host;
      Intake intake(rt, host);
      // Closes the circle between host and intake before the window exists, so no message can
      // arrive while the pointer is still null.
      host.intake = &intake;
      // The host is also the window procedure: whatever is posted to host.main ends up in
      // Host::onMessage.
      host.main =
          rt.os.windows().createWindow(WindowSpec{"TFetchora", "Fetchora", {0, 0, 650, 420}, 0, true}, &host);
      Panes panes;
      rt.log.attach(&panes);
      body(rt, host, intake, panes);
    });
  }

  // Serves the UI thread's queue for a moment.
  static void serve(core::Runtime& rt) { core::Delay(rt, 20); }

  ProcessId qq_ = 0;
  // When set, every window opened gets this same object, so tests reset it right after the one
  // window that needs it. Null means a passive window.
  std::shared_ptr<sim::WindowBehaviour> behaviour_;
};

// The sizes sit right at the limits: 598 by 522 is checked, while a width of 597 or a height of
// 521 is not, even when the other side is ample. Passes count from 0, so the first and third are
// the even ones.
TEST_F(IntakeTest, MinimisedWindowsAreCheckedOnEvenPassesAndSizesMustExceedTheLimits) {
  const Hwnd minimised = open("Carol", {0, 0, 100, 100}, true);
  const Hwnd big = open("Alice", {0, 0, 598, 522});
  const Hwnd narrow = open("Bob", {0, 0, 597, 600});
  const Hwnd low = open("Dan", {0, 0, 800, 521});
  withIntake([&](core::Runtime& rt, Host& host, Intake& intake, Panes&) {
    std::vector<std::vector<Hwnd>> perPass;
    for (int pass = 0; pass < 3; ++pass) {
      // Without clearing, the minimised window found in pass 0 would still seem present in pass 1.
      host.checks.clear();
      intake.ListenFileTimer();
      // Must come before the copy below, or the posts of this pass would be counted for the next
      // one.
      serve(rt);
      perPass.push_back(host.checks);
    }
    auto has = [](const std::vector<Hwnd>& v, Hwnd h) { return std::find(v.begin(), v.end(), h) != v.end(); };
    // This window is only 100 by 100, so the size limits do not hold for a minimised one.
    EXPECT_TRUE(has(perPass[0], minimised));
    EXPECT_FALSE(has(perPass[1], minimised));
    EXPECT_TRUE(has(perPass[2], minimised));
    for (const auto& pass : perPass) {
      EXPECT_TRUE(has(pass, big));
      EXPECT_FALSE(has(pass, narrow));
      EXPECT_FALSE(has(pass, low));
    }
    EXPECT_EQ(intake.listenCounter(), 3);
  });
}

// The title of the first window ends in 10001, the number that BlockQQ lists. The pop-up was
// opened last, so the pass meets it before it gets to Alice.
TEST_F(IntakeTest, ARestrictedPopupEndsThePassWithoutCountingIt) {
  open("qqexchangewnd_shortcut_prefix_10001", {0, 0, 10, 10});
  const Hwnd below = open("Alice", {0, 0, 800, 600});
  open("popup", {0, 0, 220, 135});  // on top of Alice in z-order
  withIntake([&](core::Runtime& rt, Host& host, Intake& intake, Panes& panes) {
    rt.GCF.iBlockQQ = true;
    rt.GCF.BlockQQ = {"10001"};
    intake.ListenFileTimer();
    serve(rt);
    EXPECT_EQ(intake.listenCounter(), 0);
    // At 800 by 600 Alice exceeds both limits, so only the early end of the pass explains why no
    // check was posted for her.
    EXPECT_TRUE(std::find(host.checks.begin(), host.checks.end(), below) == host.checks.end());
    EXPECT_TRUE(panes.has(3, "Listen:popup width:220 height:135 TickTimer:0"));
  });
}

TEST_F(IntakeTest, TheTimerSkipsAWindowOnTheNoOfferListButTheHookStillHandsItOver) {
  const Hwnd alice = open("Alice", {0, 0, 800, 600});
  withIntake([&](core::Runtime& rt, Host& host, Intake& intake, Panes& panes) {
    // The worker reads nothing; it only has to stay alive, because a thread that has ended takes
    // no messages.
    auto worker = rt.os.threads().start("worker", [&] { rt.os.clock().sleep(100000); });
    host.worker = worker->id();
    host.forward = true;
    // The key joins handle and width, so 800 must match the width Alice was opened with.
    rt.NotHasFileList.addUnique(core::IgnoreKey(alice, 800));
    intake.ListenFileTimer();
    serve(rt);
    EXPECT_TRUE(host.checks.empty());
    // Takes the place of the hook: the same message the timer would post, but sent without asking
    // the no-offer list.
    rt.os.windows().postMessage(host.main, core::WM_APPMSG, core::AM_CHECKFILE,
                                static_cast<std::int64_t>(alice));
    serve(rt);
    EXPECT_TRUE(panes.has(3, "AppMsg:CHeckFile:Alice"));
    EXPECT_EQ(intake.LastSiffHwd, static_cast<std::int32_t>(alice));
  });
}

TEST_F(IntakeTest, FiltersRefuseBlockedTitlesMergedWindowsAndOtherProcesses) {
  // Two more processes: one that is not QQ, and one whose file name differs from QQ.exe only in
  // upper and lower case and must be accepted.
  const ProcessId other = desk().addProcess("C:\\Tools\\Other.exe");
  desk().putFile("C:\\Tools\\Other.exe", "MZ");
  const ProcessId upper = desk().addProcess("C:\\QQ\\qq.EXE");
  desk().putFile("C:\\QQ\\qq.EXE", "MZ");
  struct Case {
    Hwnd h;
    std::string line;  // expected log line (channel 0, or 3 for a hand-off)
    int channel;
  };
  // Titles are compared whole, so "Eve " with a trailing blank is not the blocked "Eve". The
  // merged-window title is refused with a one-digit count (3) but let through with two digits
  // (10). Keep the order: the check after the loop takes Gina's window by its index, 5.
  std::vector<Case> cases = {
      {open("Eve", {0, 0, 800, 600}), "AppMsg: Exit InBlockNick:iGroupMsg:Eve", 0},
      {open("Eve ", {0, 0, 800, 600}), "AppMsg:CHeckFile:Eve ", 3},
      {open("Alice等3个会话", {0, 0, 800, 600}), "AppMsg: Exit InBlockNick:iGroupMsg:Alice等3个会话", 0},
      {open("Alice等10个会话", {0, 0, 800, 600}), "AppMsg:CHeckFile:Alice等10个会话", 3},
      {open("Frank", {0, 0, 800, 600}, false, upper), "AppMsg:CHeckFile:Frank", 3},
      {open("Gina", {0, 0, 800, 600}, false, other), "AppMsg: not QQ :Other.exe", 0},
      {open("Hal", {0, 0, 800, 600}, false, 0, "Notepad"), "AppMsg: not TXGuiFoundation:Notepad", 0},
  };
  withIntake([&](core::Runtime& rt, Host& host, Intake& intake, Panes& panes) {
    auto worker = rt.os.threads().start("worker", [&] { rt.os.clock().sleep(100000); });
    host.worker = worker->id();
    rt.GCF.BlockNick = {"Eve"};
    for (const Case& c : cases) {
      intake.ApplicationMsg(TFormMsg{core::WM_APPMSG, core::AM_CHECKFILE, static_cast<std::int32_t>(c.h)});
      EXPECT_TRUE(panes.has(c.channel, c.line)) << c.line;
    }
    // The refused process is remembered with its width.
    EXPECT_TRUE(rt.NotHasFileList.contains(core::IgnoreKey(cases[5].h, 800)));
    // A handle that fits the 32-bit field but belongs to none of the windows opened here.
    intake.ApplicationMsg(TFormMsg{core::WM_APPMSG, core::AM_CHECKFILE, 0x7FFFFFF0});
    EXPECT_TRUE(panes.has(0, "AppMsg: not iswindow"));
  });
}

TEST_F(IntakeTest, HandOffsOfOneWindowAreSuppressedWithinOneInterval) {
  const Hwnd alice = open("Alice", {0, 0, 800, 600});
  const Hwnd bob = open("Bob", {0, 0, 800, 600});
  withIntake([&](core::Runtime& rt, Host& host, Intake& intake, Panes&) {
    std::vector<std::pair<Hwnd, std::uint32_t>> got;
    // Ends when kQuit makes getMessage return false. The wParam of each message carries the handle
    // of the window handed over.
    auto worker = rt.os.threads().start("worker", [&] {
      Msg m;
      while (rt.os.threads().getMessage(m)) got.emplace_back(m.wParam, rt.os.clock().tickCount());
    });
    host.worker = worker->id();
    const auto a = core::GetWinInfo(rt, alice);
    const auto b = core::GetWinInfo(rt, bob);
    intake.PostSniffFile(a);  // handed over
    intake.PostSniffFile(a);  // same window within the interval (1000 at a task's start)
    intake.PostSniffFile(b);  // another window: handed over
    // Only the last window handed over counts against the interval. Bob came in between, so Alice
    // goes out again although the test has not slept.
    intake.PostSniffFile(a);  // alternating: handed over
    // One millisecond more than the interval of 1000.
    rt.os.clock().sleep(1001);
    intake.PostSniffFile(a);  // after the interval: handed over again
    rt.os.clock().sleep(50);
    // Without the quit message the worker would wait in getMessage forever and join would not
    // return.
    rt.os.threads().postThreadMessage(worker->id(), wm::kQuit, 0, 0);
    worker->join();
    // Read only after join, when the worker can no longer add to the list. Five calls were made
    // and four arrived, as the second was suppressed.
    std::vector<Hwnd> handles;
    for (auto& g : got) handles.push_back(g.first);
    EXPECT_EQ(handles, (std::vector<Hwnd>{alice, bob, alice, alice}));
  });
}

// The tick counter wraps 300 ms after this run starts.
class IntakeAtTheWrap : public IntakeTest {
 protected:
  IntakeAtTheWrap() : IntakeTest(0xFFFFFFFFu - 300) {}
};

TEST_F(IntakeAtTheWrap, TheIntervalIsMeasuredAcrossTheWrap) {
  const Hwnd alice = open("Alice", {0, 0, 800, 600});
  withIntake([&](core::Runtime& rt, Host& host, Intake& intake, Panes&) {
    int got = 0;
    auto worker = rt.os.threads().start("worker", [&] {
      Msg m;
      while (rt.os.threads().getMessage(m)) ++got;
    });
    host.worker = worker->id();
    const auto a = core::GetWinInfo(rt, alice);
    rt.os.clock().sleep(200);
    intake.PostSniffFile(a);  // 100 ms before the wrap
    rt.os.clock().sleep(400);
    // Proves that the counter really passed zero; without this the test could pass without ever
    // crossing the wrap.
    ASSERT_LT(rt.os.clock().tickCount(), 1000u);  // wrapped
    intake.PostSniffFile(a);                      // 500 ms later: still within the interval
    rt.os.clock().sleep(600);
    intake.PostSniffFile(a);  // 1100 ms later: handed over again
    rt.os.threads().postThreadMessage(worker->id(), wm::kQuit, 0, 0);
    worker->join();
    // The first and third calls arrive. The middle one is suppressed although the tick is by then
    // smaller than at the first hand-off.
    EXPECT_EQ(got, 2);
  });
}

// The host's worker id is left at 0, so the post has no receiver. LastSiffHwd stays 0 because only
// a hand-off that went out is remembered.
TEST_F(IntakeTest, WithoutAWorkerTheHandOffIsReportedAndNothingElseChanges) {
  const Hwnd alice = open("Alice", {0, 0, 800, 600});
  withIntake([&](core::Runtime& rt, Host&, Intake& intake, Panes& panes) {
    intake.PostSniffFile(core::GetWinInfo(rt, alice));
    EXPECT_TRUE(panes.has(2, "PostThreadMessage Fial1444"));
    EXPECT_EQ(intake.LastSiffHwd, 0);
  });
}

TEST_F(IntakeTest, ShowMainIsLoggedAndBringsTheWindowBack) {
  withIntake([&](core::Runtime& rt, Host& host, Intake& intake, Panes& panes) {
    rt.os.windows().showWindow(host.main, sw::kHide);
    intake.ApplicationMsg(TFormMsg{core::WM_APPMSG, core::AM_SHOWMAIN, 0});
    EXPECT_TRUE(panes.has(0, "AppMsg:NOT HaveFile lParam:0  wParam1555"));
    EXPECT_EQ(host.restores, 1);
    // The host's restoreMainWindow only counts here, so the host itself does nothing that could
    // put the window in front.
    EXPECT_EQ(rt.os.windows().foregroundWindow(), host.main);
    intake.ApplicationMsg(TFormMsg{core::WM_APPMSG, core::AM_REFRESH, 0});
    EXPECT_EQ(host.refreshes, 1);
  });
}

// A pop-up whose "另存为" sits two levels down, after a sibling subtree.
class PopupWindow : public sim::WindowBehaviour {
 public:
  int clicks = 0;
  // Built from the inside out, since each parent takes its finished children. The element "关闭"
  // carries the same 43 as "另存为", so a search has to go by name, and it has to come back out of
  // "说明" to reach the right branch.
  sim::AccessibleClient accessible(Hwnd) override {
    using sim::accElement;
    using sim::accObject;
    auto inner =
        accObject("actions", 20, {0, 60, 220, 135}, {accElement("另存为", 43, {120, 100, 180, 120})});
    auto group = accObject("group", 20, {0, 0, 220, 135}, {accElement("说明", 41, {10, 10, 60, 30}), inner});
    auto root =
        accObject(std::nullopt, 10, {0, 0, 220, 135}, {group, accElement("关闭", 43, {200, 0, 220, 20})});
    return {true, root};
  }
  // Optional; called after the click is counted, with the pop-up's own handle.
  std::function<void(Hwnd self)> onClick;
  std::int64_t onMessage(Hwnd self, std::uint32_t message, std::uint64_t, std::int64_t lParam) override {
    // Only a button release at exactly (120, 100), the corner where the "另存为" rectangle starts,
    // counts as a click. The pop-up is opened at (0, 0), so screen and window coordinates agree.
    if (message == wm::kLButtonUp && mouseLParamX(lParam) == 120 && mouseLParamY(lParam) == 100) {
      ++clicks;
      if (onClick) onClick(self);
    }
    return 0;
  }
};

// The test keeps its own pointer to the behaviour, so the clicks can still be read after the run.
TEST_F(IntakeTest, APopupsSaveAsDeepInTheTreeIsClicked) {
  auto popup = std::make_shared<PopupWindow>();
  behaviour_ = popup;
  const Hwnd h = open("", {0, 0, 220, 135});
  behaviour_.reset();
  withIntake([&](core::Runtime& rt, Host&, Intake& intake, Panes&) {
    intake.ListenFileTimer();
    serve(rt);
  });
  (void)h;
  EXPECT_EQ(popup->clicks, 1);
}

// A chat window's own Save-as dialog is open (the worker fills it, or it came
// late for its offer) when a pop-up's "另存为" is clicked: the pass closes only
// the dialog its own click opened, whoever's dialog comes first.
class PopupBesideAChatsDialog : public IntakeTest, public ::testing::WithParamInterface<bool> {};

// With true the click opens a second dialog, which the pass must close. With false the chat's
// dialog is the only one there, and it must not be taken for the result of the click.
TEST_P(PopupBesideAChatsDialog, LeavesTheChatsSaveAsDialogOpen) {
  {
    const bool popupOpensOne = GetParam();
    const Hwnd chat = open("Alice", {100, 100, 900, 700});
    sim::QqDialogSpec chatsOwn;
    chatsOwn.offeredName = "a.txt";
    chatsOwn.owner = chat;
    chatsOwn.rect = {160, 160, 720, 580};
    chatsOwn.process = qq_;
    chatsOwn.thread = desk().foreignThread(qq_);
    auto chatDialog = std::make_shared<sim::QqDialog>(
        desk().simWindows(), desk().simFiles(), chatsOwn, [](const std::string&) {}, [] {});
    auto popup = std::make_shared<PopupWindow>();
    std::shared_ptr<sim::QqDialog> popupDialog;
    popup->onClick = [&](Hwnd self) {
      if (!popupOpensOne) return;
      // A copy of the chat's dialog that differs only in its owner: name, place, process and
      // thread cannot tell the two apart.
      sim::QqDialogSpec d = chatsOwn;
      d.owner = self;
      popupDialog = std::make_shared<sim::QqDialog>(
          desk().simWindows(), desk().simFiles(), d, [](const std::string&) {}, [] {});
      popupDialog->open();
    };
    behaviour_ = popup;
    open("", {0, 0, 220, 135});
    behaviour_.reset();
    withIntake([&](core::Runtime& rt, Host&, Intake& intake, Panes&) {
      // Opened before the timer runs, so this dialog already exists when the pop-up is clicked.
      chatDialog->open();
      intake.ListenFileTimer();
      serve(rt);
    });
    // Without a click, a chat dialog left open would prove nothing.
    EXPECT_EQ(popup->clicks, 1);
    EXPECT_TRUE(chatDialog->isOpen());
    // Null in the run where the click opens no dialog.
    if (popupDialog) {
      EXPECT_FALSE(popupDialog->isOpen());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PopupDialog, PopupBesideAChatsDialog, ::testing::Bool());

}  // namespace
}  // namespace fetchora::intake

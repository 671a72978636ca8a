/*
 * Checks the simulated desktop's windows, input, timers, code page conversion, processes and
 * mutexes against the Windows behaviour the program relies on. Windows of other programs are
 * opened directly on the simulator, while code that must run as the program goes through
 * runProgram, which runs a body on a simulated thread. Such bodies store what they saw in outer
 * variables, and the checks follow once the run is over. Time there is the simulated clock, so
 * sleeps decide the order in which threads act.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/codes.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::sim {
namespace {

using fetchora::testing::SimFixture;
using platform::GetWindowCmd;

class DesktopTest : public SimFixture {
 protected:
  // The window belongs to the shell's process, not the program's. With a parent of 0 it is a
  // top-level window, otherwise a child.
  Hwnd openForeign(const std::string& cls, const std::string& title, Hwnd parent = 0) {
    SimWindow w;
    w.className = cls;
    w.title = title;
    w.rect = {10, 10, 300, 200};
    w.parent = parent;
    w.process = desk().shellProcess();
    return desk().simWindows().open(std::move(w), false);
  }
};

TEST_F(DesktopTest, WalksTopLevelWindowsInZOrderAndFindsThemIgnoringCase) {
  auto& win = desk().windows();
  const Hwnd a = openForeign("TXGuiFoundation", "Alice");
  const Hwnd b = openForeign("TXGuiFoundation", "Bob");
  desk().windows().setForegroundWindow(a);  // a comes to the top

  std::vector<Hwnd> order;
  // First leads to the top of the whole order, not to the window passed in: a is in the
  // foreground, yet the walk starts at the taskbar. A handle of 0 ends it.
  for (Hwnd h = win.getWindow(win.foregroundWindow(), GetWindowCmd::First); h;
       h = win.getWindow(h, GetWindowCmd::Next))
    order.push_back(h);
  // Topmost taskbar first, then a (just activated), then b, then the desktop.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(win.className(order[0]), "Shell_TrayWnd");
  EXPECT_EQ(order[1], a);
  EXPECT_EQ(order[2], b);
  EXPECT_EQ(win.className(order[3]), "Progman");
  // Handles of windows opened one after the other differ by two.
  EXPECT_EQ(b, a + 2);

  EXPECT_EQ(win.findWindow("txguifoundation", "BOB"), b);
  // A missing class or title matches anything, so one criterion is enough to find a window.
  EXPECT_EQ(win.findWindow(std::nullopt, "Alice"), a);
  EXPECT_EQ(win.findWindow("#32770", std::nullopt), 0u);
}

TEST_F(DesktopTest, EnumeratesChildrenDepthFirstAndCutsTextsToUtf16Units) {
  auto& win = desk().windows();
  const Hwnd dlg = openForeign("#32770", "另存为");
  const Hwnd combo = openForeign("ComboBox", "报告😀.docx", dlg);
  const Hwnd edit = openForeign("Edit", "x", combo);
  const Hwnd button = openForeign("Button", "保存(&S)", dlg);
  std::vector<Hwnd> seen;
  win.enumChildWindows(dlg, [&](Hwnd h) {
    seen.push_back(h);
    return true;
  });
  // The edit field is a grandchild of the dialog and still comes before the button, since each
  // child's own children are visited before its next sibling.
  EXPECT_EQ(seen, (std::vector<Hwnd>{combo, edit, button}));
  EXPECT_EQ(win.getParent(edit), combo);
  // The emoji takes two code units: it is not split.
  EXPECT_EQ(win.windowText(combo, 3), "报告");
  // The limit counts UTF-16 units: two for the Chinese characters and two for the emoji make four.
  // With a limit of three only half of the emoji would fit, so it is left out whole.
  EXPECT_EQ(win.windowText(combo, 4), "报告😀");
}

TEST_F(DesktopTest, ProgramWindowGetsPostedMessagesAndOneTimerMessageAtATime) {
  // The procedure is declared outside the body, so it outlives the window that calls it and its
  // messages can be checked after the run.
  struct Proc : platform::IWindowProc {
    std::vector<std::uint32_t> got;
    std::int64_t onMessage(Hwnd, std::uint32_t m, std::uint64_t, std::int64_t) override {
      got.push_back(m);
      return 0;
    }
  } proc;
  int timersSeen = 0;
  runProgram([&] {
    auto& os = desk();
    const Hwnd h = os.windows().createWindow({"TFetchora", "Fetchora", {0, 0, 500, 400}, 0, true}, &proc);
    os.windows().setTimer(h, 7, 100);
    os.windows().postMessage(h, 0x608, 0x611, 42);
    os.clock().sleep(1000);  // ten intervals pass while nobody serves the queue
    platform::Msg m;
    // The loop removes messages until the queue is empty. Ten intervals of 100 ms have passed by
    // then, but they leave a single timer message, as Windows does when a timer is not served.
    while (os.threads().peekMessage(m, true)) {
      if (m.message == platform::wm::kTimer) ++timersSeen;
      os.threads().dispatchMessage(m);
    }
    os.windows().destroyWindow(h);
  });
  EXPECT_EQ(timersSeen, 1);
  // At least three messages are due: the posted one, the timer's and the one from destroying the
  // window. The posted one must come before the timer's.
  ASSERT_GE(proc.got.size(), 3u);
  EXPECT_EQ(proc.got[0], 0x608u);
  EXPECT_EQ(proc.got.back(), platform::wm::kDestroy);
}

TEST_F(DesktopTest, RealClickHitsTheTopmostWindowUnderTheCursor) {
  // Keeps each click's position, which is relative to the window that was hit and not to the
  // screen.
  struct Clicked : WindowBehaviour {
    std::vector<Point> at;
    void onRealClick(Hwnd, Point p) override { at.push_back(p); }
  };
  auto below = std::make_shared<Clicked>();
  auto above = std::make_shared<Clicked>();
  SimWindow w;
  w.className = "A";
  w.rect = {100, 100, 400, 400};
  w.behaviour = below;
  desk().simWindows().open(w, true);
  // The two windows overlap from 200 to 400 in both directions. The later one lies on top and must
  // take clicks there.
  w.rect = {200, 200, 500, 500};
  w.behaviour = above;
  desk().simWindows().open(w, true);
  runProgram([&] {
    auto& in = desk().input();
    in.setCursorPos({250, 210});
    in.mouseLeftDown();
    in.mouseLeftUp();
    in.setCursorPos({150, 150});
    in.mouseLeftDown();
    in.mouseLeftUp();
    desk().clock().sleep(10);
  });
  // The first click at 250, 210 lies in both windows and reaches only the upper one, as 250 - 200
  // and 210 - 200. The second at 150, 150 lies in the lower one alone and arrives as 50, 50.
  EXPECT_EQ(above->at, (std::vector<Point>{{50, 10}}));
  EXPECT_EQ(below->at, (std::vector<Point>{{50, 50}}));
}

TEST_F(DesktopTest, GbkRoundTripAndUnmappableCharacters) {
  auto& sys = desk().system();
  const std::string text = "成功接收（3）文件:a.txt";
  const std::string gbk = sys.utf8ToAnsi(text);
  EXPECT_EQ(gbk.substr(0, 2), "\xB3\xC9");  // 成 in code page 936
  EXPECT_EQ(sys.ansiToUtf8(gbk), text);
  // The emoji has no GBK form and becomes one question mark, not one for each of its four UTF-8
  // bytes.
  EXPECT_EQ(sys.utf8ToAnsi("a😀b"), "a?b");
  EXPECT_EQ(sys.longTimeFormat(), "H:mm:ss");
}

TEST_F(DesktopTest, GbkPagesReadAsUtf8WithReplacementForUndefinedBytes) {
  struct Case {
    std::string bytes, utf8;
  };
  // An undefined byte is replaced by one U+FFFD and reading resumes at the very next byte, so the
  // character after 0xFF survives. A lead byte at the end of the text, with no second byte, is
  // replaced in the same way.
  const Case cases[] = {
      {"", ""},
      {"\xD5\xC5\xC8\xFD", "张三"},
      {"<title>\xD0\xC2\xC6\xB7 A</title>", "<title>新品 A</title>"},
      {"a\xFF\xB3\xC9", "a\uFFFD成"},
      {"\xB3\xC9\x81", "成\uFFFD"},
  };
  auto& sys = desk().system();
  for (const Case& c : cases)
    EXPECT_EQ(sys.codePageToUtf8(platform::kCodePageGbk, c.bytes), c.utf8) << c.utf8;
  // A code page the simulator does not know raises an error instead of giving empty or unchanged
  // text.
  EXPECT_THROW(sys.codePageToUtf8(1, "a"), std::runtime_error);
}

TEST_F(DesktopTest, ProcessImagePathCanBeRefusedWhileTheListStillNamesIt) {
  auto& sys = desk().simSystem();
  const auto qq = desk().addProcess("C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe");
  EXPECT_EQ(sys.processImagePath(qq), "C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe");
  // Only the path query is refused by this flag. The process list still gives the bare file name,
  // so a caller can recognise a process whose path it cannot read.
  sys.processes().find(qq)->imagePathRefused = true;
  EXPECT_EQ(sys.processImagePath(qq), std::nullopt);
  auto list = sys.processList();
  ASSERT_TRUE(list);
  EXPECT_TRUE(std::any_of(list->begin(), list->end(), [&](const platform::ProcessEntry& e) {
    return e.pid == qq && e.exeFile == "QQ.exe";
  }));
}

TEST_F(DesktopTest, NamedMutexIsOwnedAcrossProcessesUntilItsThreadEnds) {
  const auto second = desk().addProcess("C:\\Program Files\\Fetchora\\Fetchora.exe");
  std::uint32_t secondWhileHeld = 0, secondAfterEnd = 0;
  runProgram([&] {
    // The body ends without releasing the mutex, so ownership ends with the thread at about 50 ms.
    auto m = desk().system().createNamedMutex("IFetchora");
    EXPECT_EQ(m->wait(0), platform::wait::kObject0);
    auto& k = desk().kernel();
    // The second process first tries while the mutex is held and times out at once. It tries again
    // 100 ms later, when the owner is gone, and gets the abandoned result. Its spelling of the
    // name differs in case and must still mean the same mutex.
    k.spawn("second copy", second, [&] {
      auto other = desk().system().createNamedMutex("IFETCHORA");
      secondWhileHeld = other->wait(0);
      desk().clock().sleep(100);
      secondAfterEnd = other->wait(0);
    });
    desk().clock().sleep(50);
  });
  EXPECT_EQ(secondWhileHeld, platform::wait::kTimeout);
  EXPECT_EQ(secondAfterEnd, platform::wait::kAbandoned);
}

TEST_F(DesktopTest, ExitProcessEndsTheCallingThreadAndTakesTheProcessWindows) {
  struct Proc : platform::IWindowProc {
    std::int64_t onMessage(Hwnd, std::uint32_t, std::uint64_t, std::int64_t) override { return 0; }
  } proc;
  Hwnd main = 0;
  bool after = false;
  runProgram([&] {
    main = desk().windows().createWindow({"TFetchora", "Fetchora", {0, 0, 100, 100}, 0, true}, &proc);
    // The call does not return, so the assignment after it must not run. The window goes with the
    // process, but the process entry stays and keeps the exit code.
    desk().system().exitProcess(3);
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_FALSE(desk().windows().isWindow(main));
  EXPECT_EQ(desk().simSystem().processes().find(program())->exitCode, 3);
}

}  // namespace
}  // namespace fetchora::sim

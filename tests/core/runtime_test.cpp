/*
 * Runs Delay, AddLog, IgnoreKey and BringWindowFront on a simulated desktop. The test bodies go
 * through run(), so each is the program's first thread and builds its own Runtime there; further
 * threads are started through rt.os.threads() and joined before their results are checked or the
 * body ends. Recorder and Panes sit at the receiving ends, as window procedure and as log panes,
 * and keep what arrives.
 */
#include "core/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sim_fixture.h"

namespace fetchora::core {
namespace {

using namespace platform;

class Recorder : public IWindowProc {
 public:
  std::int64_t onMessage(Hwnd, std::uint32_t message, std::uint64_t, std::int64_t) override {
    seen.push_back(message);
    return 0;
  }
  std::vector<std::uint32_t> seen;
};

class Panes : public ILogPanes {
 public:
  void appendLine(int channel, const std::string& text) override {
    // The channel number goes straight in front of the text, so w1 on channel 2 is kept as 2w1 and
    // one string shows both.
    lines.push_back(std::to_string(channel) + text);
  }
  std::vector<std::string> lines;
};

class RuntimeTest : public testing::SimFixture {};

TEST_F(RuntimeTest, DelayOfZeroOrLessReturnsAtOnceWithoutServingTheQueue) {
  run([&] {
    Runtime rt(desk());
    Recorder proc;
    const Hwnd w = rt.os.windows().createWindow(WindowSpec{"TFetchora", "main", {}, 0, true}, &proc);
    // Posted before the delays on purpose: a Delay that served the queue even once would put this
    // message into seen.
    rt.os.windows().postMessage(w, WM_APPMSG, AM_CHECKFILE, 0);
    const std::uint32_t before = rt.os.clock().tickCount();
    Delay(rt, 0);
    Delay(rt, -5);
    EXPECT_EQ(rt.os.clock().tickCount(), before);
    EXPECT_TRUE(proc.seen.empty());
  });
}

TEST_F(RuntimeTest, UiDelayServesAMessagePostedWhileItWaits) {
  run([&] {
    Runtime rt(desk());
    Recorder proc;
    const Hwnd w = rt.os.windows().createWindow(WindowSpec{"TFetchora", "main", {}, 0, true}, &proc);
    // The message arrives 30 into a wait of 100. If Delay merely slept, seen would still be empty
    // at the check, since nothing else here serves the queue.
    auto poster = rt.os.threads().start("poster", [&] {
      rt.os.clock().sleep(30);
      rt.os.windows().postMessage(w, WM_APPMSG, AM_CHECKFILE, 0);
    });
    const std::uint32_t before = rt.os.clock().tickCount();
    Delay(rt, 100);
    EXPECT_EQ(proc.seen, std::vector<std::uint32_t>{WM_APPMSG});
    // The whole time passes although a message came in between.
    EXPECT_GE(rt.os.clock().tickCount() - before, 100u);
    poster->join();
  });
}

TEST_F(RuntimeTest, WorkerDelayLeavesAQueuedRequestInTheQueue) {
  run([&] {
    Runtime rt(desk());
    IThreads& threads = rt.os.threads();
    bool stillQueued = false;
    auto worker = threads.start("worker", [&] {
      Delay(rt, 300);
      Msg m;
      // The worker takes the request out itself after its delay; had Delay served the queue, there
      // would be nothing left to find.
      stillQueued = threads.peekMessage(m, true) && m.message == WM_SNIFFFILE;
    });
    // Gives the worker time to enter its delay of 300, so the request reaches a thread that is
    // already waiting.
    rt.os.clock().sleep(50);
    ASSERT_TRUE(threads.postThreadMessage(worker->id(), WM_SNIFFFILE, 65538, 0));
    worker->join();
    EXPECT_TRUE(stillQueued);
  });
}

TEST_F(RuntimeTest, LogKeepsLinesOnlyWhileTheWindowIsOpenAndInOrderPerChannel) {
  run([&] {
    Runtime rt(desk());
    Recorder proc;
    const Hwnd w = rt.os.windows().createWindow(WindowSpec{"TFetchora", "main", {}, 0, true}, &proc);
    rt.log.setNotifyWindow(w);
    AddLog(rt, "before", 0);
    Panes panes;
    rt.log.attach(&panes);
    // Channels 4 and -1 leave no line although the panes are attached by now.
    AddLog(rt, "four", 4);
    AddLog(rt, "minus", -1);
    auto worker = rt.os.threads().start("worker", [&] {
      AddLog(rt, "w1", 2);
      AddLog(rt, "w2", 2);
    });
    worker->join();
    AddLog(rt, "ui", 2);  // the worker's lines come first
    EXPECT_EQ(panes.lines, (std::vector<std::string>{"2w1", "2w2", "2ui"}));
    rt.log.detach();
    AddLog(rt, "after", 1);
    EXPECT_EQ(panes.lines.size(), 3u);
  });
}

TEST_F(RuntimeTest, IgnoreKeysDifferByOnePixelOfWidth) {
  run([&] {
    Runtime rt(desk());
    // The key is the two numbers written one after the other in decimal: 65538 and 800 give
    // 65538800.
    EXPECT_EQ(IgnoreKey(65538, 800), "65538800");
    EXPECT_TRUE(rt.NotHasFileList.addUnique(IgnoreKey(65538, 800)));
    // A key that is already in the list is reported with false.
    EXPECT_FALSE(rt.NotHasFileList.addUnique(IgnoreKey(65538, 800)));
    EXPECT_FALSE(rt.NotHasFileList.contains(IgnoreKey(65538, 801)));
    rt.NotHasFileList.clear();
    EXPECT_FALSE(rt.NotHasFileList.contains(IgnoreKey(65538, 800)));
  });
}

TEST_F(RuntimeTest, BringWindowFrontRestoresAMinimisedWindowAndIgnoresANonWindow) {
  run([&] {
    Runtime rt(desk());
    Recorder proc;
    IWindows& w = rt.os.windows();
    const Hwnd h = w.createWindow(WindowSpec{"X", "x", {10, 10, 300, 300}, 0, true}, &proc);
    w.showWindow(h, sw::kMinimize);
    ASSERT_TRUE(w.isIconic(h));
    BringWindowFront(rt, h);
    EXPECT_FALSE(w.isIconic(h));
    EXPECT_EQ(w.foregroundWindow(), h);
    // This handle belongs to no window, so the call must leave the foreground window as it was.
    BringWindowFront(rt, 0x7FFFFFF0);
    EXPECT_EQ(w.foregroundWindow(), h);
  });
}

}  // namespace
}  // namespace fetchora::core

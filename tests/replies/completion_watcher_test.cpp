/*
 * Drives the completion watcher's thread through a simulated desktop and judges it by three
 * results: the state of the rows in the record store, the messages the chat windows sent, and the
 * refresh requests that reached the main window. A test opens chats, records saving rows through a
 * Task, starts the watcher and then lets simulated time pass while it adds files, ends transfers
 * or closes windows. Row states are copied out during the run, because the Task and its store are
 * gone once runTask returns.
 */
#include "replies/completion_watcher.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/shared_records.h"
#include "platform/codes.h"
#include "reply_fixture.h"
#include "store/record_store.h"

namespace fetchora::replies::testing {
namespace {

using platform::sc::kClose;
using platform::sc::kMinimize;

constexpr const char* kDataFolder = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\";
constexpr const char* kQQ = "10001";

// The main window: counts the refresh requests that reach it.
class MainWindowStub : public sim::WindowBehaviour {
 public:
  std::int64_t onMessage(platform::Hwnd, std::uint32_t message, std::uint64_t wParam,
                         std::int64_t lParam) override {
    if (message == core::WM_APPMSG && wParam == core::AM_REFRESH && lParam == 0) ++refreshes;
    return 0;
  }
  int refreshes = 0;
};

// The expected texts are compared whole, so the signature on its own last line has to be included.
std::string Signed(const std::string& text) {
  return text + "\r\n" + kSignature;
}

std::string Target(const std::string& name) {
  return "D:\\Recv\\" + name;
}

// One receiving task's watcher with its store, on the program's UI thread.
class Task {
 public:
  Task(core::Runtime& rt, sim::SimDesktop& desk, platform::Hwnd mainWindow)
      : rt_(rt),
        mainWindow_(mainWindow),
        store(desk, kDataFolder),
        stop(rt.os.threads().createEvent(true, false)) {
    store.OpenDatabase();
  }
  // A row saving `name` of `chat` to its target.
  std::int32_t saving(const sim::QqChat& chat, const std::string& name, const std::string& nick = "Alice") {
    const std::int32_t id = store.RecordOffer({chat.handle(), kQQ, nick, name});
    store.MarkSaving(id, "D:\\Recv", Target(name));
    return id;
  }
  void start() { thread = TWathFileThread::Create(rt_, stop, mainWindow_, store); }
  void wait(std::uint32_t ms) { rt_.os.clock().sleep(ms); }
  void end() {
    // The event has to be set before the join, since a watcher in good order runs on until it is
    // stopped.
    stop->set();
    thread->join();
  }
  // (State, Succed) of a row of account kQQ, or (-1, -1) when it is not found.
  std::pair<int, int> row(std::int32_t id, const std::string& name) {
    // No single query is relied on to return a row in every state, so three are tried in turn. A
    // missing Succed becomes -1, which keeps it apart from 0.
    for (const store::RevRow& r : store.NewestReceived())
      if (r.ID == id) return {r.State, r.Succed.value_or(-1)};
    // This lookup goes by account and name, and two rows can share both, so the ID is compared as
    // well.
    if (auto r = store.FindFailedResume(kQQ, name); r && r->ID == id)
      return {r->State, r->Succed.value_or(-1)};
    for (const store::RevRow& r : store.SavingRowsOfOneWindow())
      if (r.ID == id) return {r.State, r.Succed.value_or(-1)};
    return {-1, -1};
  }

 private:
  core::Runtime& rt_;
  platform::Hwnd mainWindow_;

 public:
  store::RecordStore store;
  std::shared_ptr<platform::IEvent> stop;
  std::shared_ptr<platform::IThread> thread;
};

class WatcherTest : public ReplyFixture {
 protected:
  // The fixture keeps the same behaviour object that the window is opened with, so the tests read
  // the very counter that the watcher's messages raise.
  WatcherTest() {
    mainWindow = std::make_shared<MainWindowStub>();
    sim::SimWindow w;
    w.className = "TFetchora";
    w.title = "Fetchora";
    w.rect = {0, 0, 800, 600};
    w.behaviour = mainWindow;
    mainHwnd = desk().simWindows().open(std::move(w), false);
    desk().simFiles().forceDirectories("D:\\Recv");
  }
  // Writes the target at once and adds no offer to a chat, so by itself it stands for a file that
  // is no longer being transferred.
  void put(const std::string& name) { desk().putFile(Target(name), "x"); }
  // An offer of `chat` that QQ receives into its target (showing "取消")
  // until the test ends the transfer, which writes the file.
  static int receiving(sim::QqChat& chat, const std::string& name) {
    sim::OfferSpec offer;
    offer.name = name;
    // One hour, far longer than the waits in these tests, so the transfer does not end by itself
    // in the middle of one.
    offer.transferMs = 3'600'000;
    return chat.receiving(offer, Target(name));
  }
  // Runs a task: `prepare` records rows before the watcher starts, `play`
  // drives the world while it runs; the task is stopped afterwards.
  sim::Kernel::RunEnd runTask(std::function<void(core::Runtime&, Task&)> play) {
    return runProgram([&](core::Runtime& rt) {
      Task task(rt, desk(), mainHwnd);
      play(rt, task);
      // The thread is null if the test did not start it and finished if the test ended it or it
      // stopped by itself. Otherwise it is joined here, while the task's store still exists.
      if (task.thread && !task.thread->finished()) task.end();
    });
  }

  std::shared_ptr<MainWindowStub> mainWindow;
  platform::Hwnd mainHwnd = 0;
};

// Pairs of (State, Succed). State stays 2 while the conversation is open and becomes 1 when it is
// closed; Succed goes from 0 to 1 for received or 2 for failed. A received file whose conversation
// is held open by another offer is therefore (2, 1).
const std::pair<int, int> kSaving{2, 0};
const std::pair<int, int> kReceivedOpen{2, 1};
const std::pair<int, int> kReceived{1, 1};
const std::pair<int, int> kFailed{1, 2};

TEST_F(WatcherTest, AFileListedForThreeCyclesIsClosedInTheCycleItLeavesTheList) {
  sim::QqChat& chat = openChat("Alice");
  const int offer = receiving(chat, "a.txt");
  std::pair<int, int> whileListed, after;
  std::int64_t today = 0;
  runTask([&](core::Runtime& rt, Task& task) {
    const std::int32_t a = task.saving(chat, "a.txt");
    task.start();
    rt.GCF.Reply.EndMsg = "the next task's text";  // not this task's watcher's
    // Long enough for an unlisted row without a target to be failed. This one has no target
    // either, but stays saving because its offer is still listed.
    task.wait(3500);
    whileListed = task.row(a, "a.txt");
    EXPECT_EQ(mainWindow->refreshes, 0);
    chat.endTransfer(offer);
    task.wait(1000 + 3000);
    after = task.row(a, "a.txt");
    // The bounds are one fixed day, so the count of 1 depends on the simulated clock standing on
    // that day.
    today = task.store.CountReceived("2015-11-20 00:00:00", "2015-11-20 23:59:59");
  });
  EXPECT_EQ(whileListed, kSaving);
  EXPECT_EQ(after, kReceived);
  EXPECT_EQ(chat.sent(), std::vector<std::string>{Signed("成功接收（1）文件(文件夹):\r\na.txt")});
  EXPECT_EQ(mainWindow->refreshes, 1);
  EXPECT_EQ(today, 1);
}

TEST_F(WatcherTest, AConversationIsClosedOnlyWhenNoneOfItsOffersIsListed) {
  sim::QqChat& chat = openChat("Alice");
  const int offerB = receiving(chat, "b.txt");
  put("a.txt");
  std::pair<int, int> aFirst, bFirst, aLast, bLast;
  runTask([&](core::Runtime&, Task& task) {
    const std::int32_t a = task.saving(chat, "a.txt");
    const std::int32_t b = task.saving(chat, "b.txt");
    task.start();
    task.wait(3000);
    // a.txt is decided at once because its file is there and it is not listed, but the listed
    // b.txt keeps the conversation open, so neither a message nor a refresh follows yet.
    aFirst = task.row(a, "a.txt");
    bFirst = task.row(b, "b.txt");
    EXPECT_TRUE(chat.sent().empty());
    chat.endTransfer(offerB);
    task.wait(5000);
    aLast = task.row(a, "a.txt");
    bLast = task.row(b, "b.txt");
  });
  EXPECT_EQ(aFirst, kReceivedOpen);
  EXPECT_EQ(bFirst, kSaving);
  EXPECT_EQ(aLast, kReceived);
  EXPECT_EQ(bLast, kReceived);
  // One message names both files and one refresh follows, since closing is done per conversation
  // and not per row.
  EXPECT_EQ(chat.sent(), std::vector<std::string>{Signed("成功接收（2）文件(文件夹):\r\na.txt\r\nb.txt")});
  EXPECT_EQ(mainWindow->refreshes, 1);
}

TEST_F(WatcherTest, ATargetStillMissingAfterThreeSecondsFailsAndIsClosedAsFailed) {
  sim::QqChat& chat = openChat("Alice");
  std::pair<int, int> during, after;
  runTask([&](core::Runtime& rt, Task& task) {
    // Switches the failure message on before the watcher starts; the text expected below depends
    // on it.
    rt.GCF.Reply.iFail = true;
    const std::int32_t a = task.saving(chat, "a.txt");
    task.start();
    // Just short of the three seconds a missing target is given, so the row must still be
    // undecided.
    task.wait(2900);
    during = task.row(a, "a.txt");
    task.wait(5000);
    after = task.row(a, "a.txt");
  });
  EXPECT_EQ(during, kSaving);
  EXPECT_EQ(after, kFailed);
  EXPECT_EQ(chat.sent(), std::vector<std::string>{Signed("接收文件失败:\r\na.txt")});
  EXPECT_EQ(mainWindow->refreshes, 1);
}

TEST_F(WatcherTest, AFailedRowWhoseTargetAppearsByTheClosingPassIsClosedAsReceived) {
  sim::QqChat& chat = openChat("Alice");
  std::pair<int, int> a, b;
  runTask([&](core::Runtime& rt, Task& task) {
    rt.GCF.Reply.iFail = true;
    const std::int32_t aId = task.saving(chat, "a.txt");
    const std::int32_t bId = task.saving(chat, "b.txt");
    task.start();
    // Rows are waited for one after the other: the first 3000 ms go to a.txt, so at 3300 ms b.txt
    // is 300 ms into its own wait when both files appear.
    task.wait(3300);  // a has failed; b is being waited for
    put("a.txt");
    put("b.txt");
    task.wait(4000);
    a = task.row(aId, "a.txt");
    b = task.row(bId, "b.txt");
  });
  EXPECT_EQ(a, kReceived);
  EXPECT_EQ(b, kReceived);
  // The failure was already reported before the file came, so the contact gets both messages, and
  // the later one counts a.txt among the received files.
  EXPECT_EQ(chat.sent(), (std::vector<std::string>{Signed("接收文件失败:\r\na.txt"),
                                                   Signed("成功接收（2）文件(文件夹):\r\na.txt\r\nb.txt")}));
}

// While another offer of the conversation stays listed, a failed row is not
// failed again in every cycle: its contact hears of it once.
TEST_F(WatcherTest, AFailedRowOfAConversationHeldOpenIsReportedOnce) {
  sim::QqChat& chat = openChat("Alice");
  const int offerB = receiving(chat, "b.txt");
  std::pair<int, int> a;
  runTask([&](core::Runtime& rt, Task& task) {
    rt.GCF.Reply.iFail = true;
    const std::int32_t aId = task.saving(chat, "a.txt");
    task.saving(chat, "b.txt");
    task.start();
    // Spans many cycles after the failure of a.txt, so a watcher that decided the row again each
    // time would have sent several failure messages by now.
    task.wait(20000);
    chat.endTransfer(offerB);
    task.wait(5000);
    a = task.row(aId, "a.txt");
  });
  // The closing keeps the failure, and the success message counts b.txt alone.
  EXPECT_EQ(a, kFailed);
  EXPECT_EQ(chat.sent(), (std::vector<std::string>{Signed("接收文件失败:\r\na.txt"),
                                                   Signed("成功接收（1）文件(文件夹):\r\nb.txt")}));
}

// Two offers of one name: while QQ lists one of them, the other one's file is
// there, so its row is decided; the listed one keeps the conversation open.
TEST_F(WatcherTest, OfTwoOffersOfOneNameTheOneThatArrivedIsDecided) {
  sim::QqChat& chat = openChat("Alice");
  receiving(chat, "a.txt");
  desk().putFile("D:\\Recv\\a(1).txt", "x");
  std::pair<int, int> listed, arrived;
  runTask([&](core::Runtime&, Task& task) {
    // The rows are recorded by hand because saving() derives the target from the name, and these
    // two share a name but need different targets.
    const std::int32_t first = task.store.RecordOffer({chat.handle(), kQQ, "Alice", "a.txt"});
    task.store.MarkSaving(first, "D:\\Recv", "D:\\Recv\\a.txt");
    const std::int32_t second = task.store.RecordOffer({chat.handle(), kQQ, "Alice", "a.txt"}, {first});
    task.store.MarkSaving(second, "D:\\Recv", "D:\\Recv\\a(1).txt");
    task.start();
    task.wait(5000);
    listed = task.row(first, "a.txt");
    arrived = task.row(second, "a.txt");
  });
  EXPECT_EQ(listed, kSaving);
  EXPECT_EQ(arrived, kReceivedOpen);
  EXPECT_TRUE(chat.sent().empty());
}

TEST_F(WatcherTest, TheConversationWithTheGreaterHandleIsCompletedFirst) {
  sim::QqChat& first = openChat("Alice");
  sim::QqChat& second = openChat("Bob");
  // The order checked below means something only if the second chat has the greater handle, so the
  // test stops here if the simulator numbers its windows differently.
  ASSERT_GT(second.handle(), first.handle());
  put("a.txt");
  put("b.txt");
  std::pair<int, int> a, b;
  runTask([&](core::Runtime&, Task& task) {
    const std::int32_t aId = task.saving(first, "a.txt");
    const std::int32_t bId = task.saving(second, "b.txt", "Bob");
    task.start();
    task.wait(8000);
    a = task.row(aId, "a.txt");
    b = task.row(bId, "b.txt");
  });
  EXPECT_EQ(a, kReceived);
  EXPECT_EQ(b, kReceived);
  // The sizes are asserted first because the comparison of times indexes the first element of each
  // list.
  ASSERT_EQ(first.sent().size(), 1u);
  ASSERT_EQ(second.sent().size(), 1u);
  EXPECT_LT(second.sentAt()[0], first.sentAt()[0]);
  EXPECT_EQ(mainWindow->refreshes, 2);
}

// The newest saving row's offer stays listed (an interrupted transfer): the
// other conversations still get their outcome, and the held one is looked
// at again and closed once its offer leaves the list.
TEST_F(WatcherTest, AnOfferThatStaysListedDoesNotHoldBackOtherConversations) {
  sim::QqChat& first = openChat("Alice");
  sim::QqChat& second = openChat("Bob");
  const int offerB = receiving(second, "b.txt");
  put("a.txt");
  put("c.txt");
  std::pair<int, int> aWhileHeld, cWhileHeld, b, c;
  runTask([&](core::Runtime&, Task& task) {
    const std::int32_t aId = task.saving(first, "a.txt");
    const std::int32_t bId = task.saving(second, "b.txt", "Bob");
    const std::int32_t cId = task.saving(second, "c.txt", "Bob");
    task.start();
    task.wait(8000);
    // Bob's window has the greater handle and comes first, yet its listed b.txt must not keep
    // Alice's conversation from being closed by now.
    aWhileHeld = task.row(aId, "a.txt");
    cWhileHeld = task.row(cId, "c.txt");
    second.endTransfer(offerB);
    task.wait(8000);
    b = task.row(bId, "b.txt");
    c = task.row(cId, "c.txt");
  });
  EXPECT_EQ(aWhileHeld, kReceived);
  EXPECT_EQ(cWhileHeld, kReceivedOpen) << "decided although an earlier row of its window is listed";
  EXPECT_EQ(b, kReceived);
  EXPECT_EQ(c, kReceived);
  EXPECT_EQ(first.sent(), std::vector<std::string>{Signed("成功接收（1）文件(文件夹):\r\na.txt")});
  EXPECT_EQ(second.sent(), std::vector<std::string>{Signed("成功接收（2）文件(文件夹):\r\nb.txt\r\nc.txt")});
}

// One setting of what happens to the chat window after receiving. In the cases, overFile 0 leaves
// the window alone, 1 minimises it and 2 closes it; a command of 0 means that no system command is
// expected.
struct AfterReceiveCase {
  const char* label;
  int overFile;
  bool otherTransfer;  // another offer of the window still shows "取消"
  bool messages;       // finished message switched on
  std::uint64_t command;
};
void PrintTo(const AfterReceiveCase& c, std::ostream* os) {
  *os << c.label;
}

class AfterReceiveTest : public WatcherTest, public ::testing::WithParamInterface<AfterReceiveCase> {};

TEST_P(AfterReceiveTest, ActsOnTheChatWindowOnceItsTransfersAreOver) {
  const AfterReceiveCase& c = GetParam();
  sim::QqChat& chat = openChat("Alice");
  // c.txt gets no row in the store, so it does not hold back the completion of a.txt and the
  // message is still sent. Its "取消" in the window is what prevents the close.
  if (c.otherTransfer) receiving(chat, "c.txt");
  put("a.txt");
  std::uint64_t started = 0;
  runTask([&](core::Runtime& rt, Task& task) {
    rt.GCF.OverFile = c.overFile;
    rt.GCF.Reply.iEnd = c.messages;
    task.saving(chat, "a.txt");
    // Taken before the thread starts, so the time limit checked below includes the watcher's
    // start.
    started = now();
    task.start();
    task.wait(5000);
  });
  ASSERT_EQ(chat.sent().size(), c.messages ? 1u : 0u);
  if (!c.command) {
    EXPECT_TRUE(chat.systemCommands().empty());
    return;
  }
  ASSERT_EQ(chat.systemCommands().size(), 1u);
  EXPECT_EQ(chat.systemCommands()[0].command, c.command);
  // With a message, the window gets at least 1500 ms after the send: a message sent at 2000 allows
  // the command from 3500 on. Without one there is nothing to wait for, and the command must come
  // within 1500 ms of the start.
  if (c.messages)
    EXPECT_GE(chat.systemCommands()[0].at, chat.sentAt()[0] + 1500);
  else
    EXPECT_LT(chat.systemCommands()[0].at, started + 1500);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AfterReceiveTest,
    ::testing::Values(AfterReceiveCase{"NoAction", 0, false, true, 0},
                      AfterReceiveCase{"CloseWaitsForTheMessage", 2, false, true, kClose},
                      AfterReceiveCase{"NoCloseWhileCancelShows", 2, true, true, 0},
                      AfterReceiveCase{"MinimiseAtOnceWithoutMessages", 1, false, false, kMinimize}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WatcherTest, AChatWindowClosedBeforeCompletionHasItsRowsDecidedAndTheWatcherGoesOn) {
  sim::QqChat& chat = openChat("Alice");
  receiving(chat, "a.txt");
  receiving(chat, "b.txt");
  // Both offers are listed, but only a.txt has its file. Once the window is closed there is no
  // list to hold the rows, so the files alone decide: a.txt is received and b.txt fails after its
  // wait.
  put("a.txt");
  std::pair<int, int> a, b;
  bool running = false;
  runTask([&](core::Runtime& rt, Task& task) {
    rt.GCF.Reply.iFail = true;
    rt.GCF.OverFile = 2;
    const std::int32_t aId = task.saving(chat, "a.txt");
    const std::int32_t bId = task.saving(chat, "b.txt");
    task.start();
    task.wait(1500);
    chat.close();
    task.wait(6000);
    a = task.row(aId, "a.txt");
    b = task.row(bId, "b.txt");
    // Read while the test body still runs, because runTask stops the watcher as soon as the body
    // returns.
    running = !task.thread->finished();
  });
  EXPECT_EQ(a, kReceived);
  EXPECT_EQ(b, kFailed);
  // The failure message is switched on, but the window it would be typed into is gone, so nothing
  // is sent. The rows are closed all the same, with one refresh.
  EXPECT_TRUE(chat.sent().empty());
  EXPECT_TRUE(chat.inputText().empty());
  EXPECT_TRUE(running);
  EXPECT_EQ(mainWindow->refreshes, 1);
}

TEST_F(WatcherTest, RecordsClearedDuringACycleAreNotClosed) {
  sim::QqChat& chat = openChat("Alice");
  bool running = false;
  runTask([&](core::Runtime&, Task& task) {
    task.saving(chat, "a.txt");
    task.start();
    task.wait(1000);  // the watcher waits for a's target
    // Falls inside the three-second wait, so the watcher comes back to a row that no longer
    // exists. It must neither send a message nor request a refresh for it, and must keep running.
    task.store.ClearAll();
    task.wait(4000);
    running = !task.thread->finished();
  });
  EXPECT_TRUE(running);
  EXPECT_EQ(mainWindow->refreshes, 0);
  EXPECT_TRUE(chat.sent().empty());
}

TEST_F(WatcherTest, EndsAtTheStopEventWithTheWorkLockFreeAndTheRowsKept) {
  sim::QqChat& chat = openChat("Alice");
  receiving(chat, "a.txt");
  std::pair<int, int> a;
  std::uint64_t stopped = 0;
  std::uint64_t ended = 0;
  const auto end = runTask([&](core::Runtime& rt, Task& task) {
    const std::int32_t aId = task.saving(chat, "a.txt");
    task.start();
    task.wait(2500);
    stopped = now();
    // Returns after the join, so the time taken next is when the thread had really ended. It may
    // take up to 1000 ms to notice the event.
    task.end();
    ended = now();
    // If the watcher had ended while holding the work lock, this would block and the run could not
    // end as Finished.
    std::lock_guard<platform::ILock> free(*rt.workLock);
    a = task.row(aId, "a.txt");
  });
  EXPECT_EQ(end, sim::Kernel::RunEnd::Finished);
  EXPECT_LE(ended - stopped, 1000u);
  EXPECT_EQ(a, kSaving);
}

TEST_F(WatcherTest, EndsOnADatabaseErrorWithTheWorkLockFreeAndTheRowsKept) {
  sim::QqChat& chat = openChat("Alice");
  receiving(chat, "a.txt");
  bool endedByItself = false;
  std::pair<int, int> a;
  const auto end = runTask([&](core::Runtime& rt, Task& task) {
    const std::int32_t aId = task.saving(chat, "a.txt");
    task.start();
    task.wait(1500);
    // Closes the database under the running watcher, which must then end by itself, without the
    // stop event.
    task.store.close();
    task.wait(2000);
    endedByItself = task.thread->finished();
    std::lock_guard<platform::ILock> free(*rt.workLock);
    // The store has to be opened again before row() can query it. The row must still be saving, as
    // an error is not an outcome of the transfer.
    task.store.OpenDatabase();
    a = task.row(aId, "a.txt");
  });
  EXPECT_EQ(end, sim::Kernel::RunEnd::Finished);
  EXPECT_TRUE(endedByItself);
  EXPECT_EQ(a, kSaving);
}

}  // namespace
}  // namespace fetchora::replies::testing

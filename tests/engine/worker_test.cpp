// The receive worker as task control runs it: its own thread on the
// simulated desktop, requests by WM_SNIFFFILE, the work lock, the stop
// event, and QQ's own chat windows and dialogs on the other side.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/receive_thread.h"
#include "engine_fixture.h"
#include "platform/sim/qq_world.h"

namespace fetchora::engine::testing {
namespace {

using platform::Hwnd;
using sim::OfferSpec;

class WorkerTest : public EngineFixture {
 protected:
  WorkerTest() : qq(desk()) { qq.startClient("10001"); }

  sim::QqChat& chatWith(const std::string& title, const std::vector<std::string>& files,
                        OfferSpec::Dialog dialog = OfferSpec::Dialog::Normal, std::uint32_t dialogMs = 0) {
    sim::ChatSpec setup;
    setup.id = title;
    setup.account = "10001";
    setup.title = title;
    sim::QqChat& chat = qq.openChat(setup);
    for (const std::string& name : files) {
      OfferSpec o;
      o.name = name;
      o.dialog = dialog;
      o.dialogMs = dialogMs;
      chat.offer(o);
    }
    return chat;
  }

  // Starts the worker, lets `script` post and wait on the UI thread, then
  // stops the worker and waits for its thread.
  void runWorker(const std::function<void(core::Runtime&, TWaitRevFileThread&, platform::IEvent&)>& script,
                 const std::function<void(store::RecordStore&)>& check = {}) {
    // The order at the end matters: stop has to be set before join, which would otherwise wait for
    // a worker still taking requests, and check reads the database after join, when the worker can
    // write no more. A script may already have set stop itself; setting it again changes nothing.
    run([&](core::Runtime& rt, store::RecordStore& db) {
      std::shared_ptr<platform::IEvent> stop = rt.os.threads().createEvent(true, false);
      TWaitRevFileThread worker(rt, stop, db);
      script(rt, worker, *stop);
      stop->set();
      worker.thread()->join();
      if (check) check(db);
    });
  }

  void request(core::Runtime& rt, TWaitRevFileThread& worker, Hwnd chat) {
    ASSERT_TRUE(rt.os.threads().postThreadMessage(worker.ThreadID(), core::WM_SNIFFFILE, chat, 0));
  }

  // Gives the index of the first line on channel 0 equal to the given one. For an absent line
  // std::find returns end, so the result is the number of lines, which a test can use to show that
  // something was not logged.
  std::size_t position(const std::string& line) {
    const auto lines = panes.channel(0);
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }

  sim::QqWorld qq;
};

TEST_F(WorkerTest, OffersOfTwoChatsLandAtTheirTemplatedPaths) {
  sim::QqChat& alice = chatWith("Alice", {"a.txt"});
  // Alice's single offer goes through its own dialog, while Bob's five are enough for the
  // all-offers folder dialog, so one run covers both ways to save.
  sim::QqChat& bob = chatWith("Bob", {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"});
  runWorker(
      [&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent&) {
        request(rt, worker, alice.handle());
        request(rt, worker, bob.handle());
        rt.os.clock().sleep(20000);
      },
      [&](store::RecordStore& db) {
        // The row is still in kSaving after the worker has ended, although the file exists by
        // then. File holds the full target: the chat's title as folder, then the offered name.
        const auto rows = db.SavingRowsOfWindow(static_cast<std::int64_t>(alice.handle()));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].State, store::state::kSaving);
        EXPECT_EQ(rows[0].File, "D:\\Recv\\Alice\\a.txt");
        EXPECT_EQ(db.SavingRowsOfOneWindow().size(), 5u);  // Bob's, the greater handle
      });
  EXPECT_TRUE(desk().files().fileExists("D:\\Recv\\Alice\\a.txt"));
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
    EXPECT_TRUE(desk().files().fileExists(std::string("D:\\Recv\\Bob\\") + name)) << name;
  }
  const auto lines = panes.channel(0);
  EXPECT_EQ(lines.front(), "SniffFile:Create");
  EXPECT_EQ(lines[1], "SniffFile:CoInitializeEx :0");
  EXPECT_EQ(lines[lines.size() - 2], "SniffFile:CoUninitialize");
  EXPECT_EQ(lines.back(), "SniffFile:Destroy");
}

TEST_F(WorkerTest, StartMessageListsTheNewOffersBeforeTheyAreSaved) {
  gcf.User = "Morvane";
  gcf.Reply.StartMsg = "接收文件开始:<文件名>";
  gcf.Reply.iStart = true;
  sim::QqChat& alice = chatWith("Alice", {"a.txt", "b.jpg"});
  runWorker([&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent&) {
    request(rt, worker, alice.handle());
    rt.os.clock().sleep(20000);
  });
  // The names take the place of <文件名>, joined by line breaks, and the user's name follows on a
  // line of its own; two offers still make one message.
  EXPECT_EQ(alice.sent(), std::vector<std::string>{"接收文件开始:a.txt\r\nb.jpg\r\nMorvane"});
  EXPECT_TRUE(desk().files().fileExists("D:\\Recv\\Alice\\b.jpg"));
}

// A new task rewrites the live configuration while this worker still runs:
// the message comes from the worker's own copy.
TEST_F(WorkerTest, StartMessageComesFromTheWorkersCopyOfTheConfiguration) {
  gcf.User = "Morvane";
  gcf.Reply.StartMsg = "old:<文件名>";
  gcf.Reply.iStart = true;
  sim::QqChat& alice = chatWith("Alice", {"a.txt"});
  runWorker([&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent&) {
    // The worker has been built but has no request yet, so a message made from the live
    // configuration would begin with new: and end in Other.
    rt.GCF.Reply.StartMsg = "new:<文件名>";
    rt.GCF.User = "Other";
    request(rt, worker, alice.handle());
    rt.os.clock().sleep(20000);
  });
  EXPECT_EQ(alice.sent(), std::vector<std::string>{"old:a.txt\r\nMorvane"});
}

TEST_F(WorkerTest, MinimisedChatIsRestoredForTheAllOffersDialog) {
  sim::ChatSpec setup;
  setup.id = "carol";
  setup.account = "10001";
  setup.title = "Carol";
  setup.minimised = true;
  sim::QqChat& carol = qq.openChat(setup);
  // Five offers are needed, since four would go one by one and not bring up the folder dialog.
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) carol.offer({.name = name});
  runWorker([&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent&) {
    request(rt, worker, carol.handle());
    rt.os.clock().sleep(20000);
  });
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
    EXPECT_TRUE(desk().files().fileExists(std::string("D:\\Recv\\Carol\\") + name)) << name;
  }
}

TEST_F(WorkerTest, RequestArrivingDuringASaveWaitsForIt) {
  // Alice's dialog takes 1500 ms to come and Bob's request is posted after 700, so it arrives in
  // the middle of her save.
  sim::QqChat& alice = chatWith("Alice", {"a.txt"}, OfferSpec::Dialog::Late, 1500);
  sim::QqChat& bob = chatWith("Bob", {"b.txt"});
  runWorker([&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent&) {
    request(rt, worker, alice.handle());
    rt.os.clock().sleep(700);  // the worker waits for Alice's dialog
    request(rt, worker, bob.handle());
    rt.os.clock().sleep(10000);
  });
  // position gives the first END line, which is Alice's, so Bob's start behind it shows that the
  // two scans did not overlap.
  EXPECT_LT(position("WaitRevFile:Start  Alice"), position("WaitRevFile:END"));
  EXPECT_LT(position("WaitRevFile:END"), position("WaitRevFile:Start  Bob"));
  EXPECT_TRUE(desk().files().fileExists("D:\\Recv\\Bob\\b.txt"));
}

TEST_F(WorkerTest, StopDuringAScanTakesEffectAfterItsSaveStage) {
  sim::QqChat& alice = chatWith("Alice", {"a.txt"}, OfferSpec::Dialog::Late, 1500);
  sim::QqChat& bob = chatWith("Bob", {"b.txt"});
  bool endedEarly = true;
  runWorker([&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent& stop) {
    request(rt, worker, alice.handle());
    rt.os.clock().sleep(700);
    request(rt, worker, bob.handle());
    // At 700 ms the worker still waits for Alice's dialog, due after 1500, and Bob's request is
    // already queued. Stop must let the running scan finish its save and must win over the queued
    // request.
    stop.set();
    endedEarly = worker.thread()->finished();
  });
  EXPECT_FALSE(endedEarly);
  EXPECT_TRUE(panes.logged(1, "SaveFile END"));
  EXPECT_LT(position("WaitRevFile:END"), position("SniffFile:CoUninitialize"));
  EXPECT_EQ(position("WaitRevFile:Start  Bob"), panes.channel(0).size());
  EXPECT_EQ(bob.accessibleCalls(), 0);
}

TEST_F(WorkerTest, ScanWaitsForTheWorkLock) {
  sim::QqChat& alice = chatWith("Alice", {"a.txt"});
  int callsWhileHeld = -1;
  runWorker([&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent&) {
    {
      // The lock is held for 5 s after the request is posted and released at the closing brace;
      // the sleep after it gives the scan its time. Zero calls meanwhile show that the worker
      // takes the lock before it touches the window.
      std::lock_guard<platform::ILock> hold(*rt.workLock);
      request(rt, worker, alice.handle());
      rt.os.clock().sleep(5000);
      callsWhileHeld = alice.accessibleCalls();
    }
    rt.os.clock().sleep(5000);
  });
  EXPECT_EQ(callsWhileHeld, 0);
  EXPECT_TRUE(desk().files().fileExists("D:\\Recv\\Alice\\a.txt"));
}

TEST_F(WorkerTest, RequestsForNoWindowAreDroppedQuietly) {
  runWorker([&](core::Runtime& rt, TWaitRevFileThread& worker, platform::IEvent&) {
    request(rt, worker, 0);
    request(rt, worker, 999999);
    rt.os.clock().sleep(1000);
    // Read before stop is set, so a finished thread here would mean that a null handle or one of
    // no window had ended the worker.
    EXPECT_FALSE(worker.thread()->finished());
  });
  const auto lines = panes.channel(0);
  EXPECT_EQ(lines, (std::vector<std::string>{"SniffFile:Create", "SniffFile:CoInitializeEx :0",
                                             "SniffFile:CoUninitialize", "SniffFile:Destroy"}));
}

}  // namespace
}  // namespace fetchora::engine::testing

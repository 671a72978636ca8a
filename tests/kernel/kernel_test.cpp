/*
 * Checks the simulated kernel, in which threads sleep, wait and post messages on a virtual clock.
 * Each test gives run a main function and an optional time limit, and run tells how it ended. What
 * happens depends on virtual time alone, so the tests can expect exact times and traces. The last
 * two tests use the thread and clock layers that sit on the same kernel.
 */
#include "platform/sim/kernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/codes.h"
#include "platform/sim/sim_threads.h"

namespace fetchora::sim {
namespace {

using platform::LocalTime;
using platform::Msg;

TEST(Kernel, SleepOfThreeSecondsCostsNoRealTime) {
  Kernel k;
  std::uint64_t woke = 0;
  const auto start = std::chrono::steady_clock::now();
  // With nullopt there is no time limit, and the run ends as Finished when the main function
  // returns.
  const auto end = k.run(
      [&] {
        k.sleep(3000);
        woke = k.now();
      },
      1, std::nullopt);
  const auto real = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(end, Kernel::RunEnd::Finished);
  EXPECT_EQ(woke, 3000u);
  // A wide margin: sleeping in real time would take 3000 ms.
  EXPECT_LT(real, std::chrono::milliseconds(500));
}

TEST(Kernel, SpeedPacesVirtualTimeAgainstRealTime) {
  Kernel k({.speed = 100});
  const auto start = std::chrono::steady_clock::now();
  k.run([&] { k.sleep(3000); }, 1, std::nullopt);
  const auto real = std::chrono::steady_clock::now() - start;
  // Only a lower bound is checked, since a busy machine may take longer but must not be faster
  // than the pace.
  EXPECT_GE(real, std::chrono::milliseconds(25));  // 3000 / 100 = 30 ms
}

TEST(Kernel, ThreadsInterleaveByVirtualTimeTheSameWayEveryRun) {
  // Each call builds its own kernel, so a second run shares nothing with the first and must give
  // the same trace.
  auto once = [] {
    Kernel k;
    std::vector<std::string> trace;
    k.run(
        [&] {
          SimThread& a = k.spawn("a", 1, [&] {
            for (int i = 0; i < 3; ++i) {
              k.sleep(100);
              trace.push_back("a" + std::to_string(k.now()));
            }
          });
          SimThread& b = k.spawn("b", 1, [&] {
            for (int i = 0; i < 2; ++i) {
              k.sleep(150);
              trace.push_back("b" + std::to_string(k.now()));
            }
          });
          k.join(a.id);
          k.join(b.id);
        },
        1, std::nullopt);
    return trace;
  };
  const auto first = once();
  // At 300 both threads are due. b began that sleep at 150 and a at 200, and b comes first.
  EXPECT_EQ(first, (std::vector<std::string>{"a100", "b150", "a200", "b300", "a300"}));
  EXPECT_EQ(once(), first);
}

TEST(Kernel, PostedThreadMessageWakesAWaitingReceiverInOrder) {
  Kernel k;
  std::vector<std::uint64_t> got;
  k.run(
      [&] {
        // get returns false on kQuit, which ends the loop and the thread; the quit message itself
        // is not recorded.
        SimThread& rx = k.spawn("rx", 1, [&] {
          Msg m;
          while (k.get(m)) got.push_back(m.wParam);
        });
        // Lets rx reach get first, so that the posts have to wake a thread that is already
        // waiting.
        k.sleep(10);
        for (std::uint64_t i = 1; i <= 3; ++i) EXPECT_TRUE(k.post(rx.id, Msg{0, 0x616, i, 0}));
        k.sleep(10);
        EXPECT_TRUE(k.post(rx.id, Msg{0, platform::wm::kQuit, 0, 0}));
        k.join(rx.id);
        // A thread that has ended takes no more messages.
        EXPECT_FALSE(k.post(rx.id, Msg{0, 0x616, 9, 0}));
        EXPECT_EQ(k.lastError(), platform::err::kInvalidThreadId);
      },
      1, std::nullopt);
  EXPECT_EQ(got, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(Kernel, UntilStopsTimeAndHaltUnwindsThreadsThatWaitForever) {
  Kernel k;
  bool unwound = false;
  // Its destructor shows when the waiting thread's stack is unwound.
  struct Flag {
    bool& f;
    ~Flag() { f = true; }
  };
  const auto end = k.run(
      [&] {
        Flag guard{unwound};
        Msg m;
        k.get(m);  // nobody ever posts
      },
      1, 5000);
  // Nothing is due any more, so the run reports Idle instead of Until. The thread is still blocked
  // inside get with its locals alive, which is why the flag is not yet set.
  EXPECT_EQ(end, Kernel::RunEnd::Idle);
  EXPECT_FALSE(unwound);
  // Makes the blocked get leave its thread by unwinding, so destructors run.
  k.halt();
  EXPECT_TRUE(unwound);
}

TEST(Kernel, UntilEndsARunThatWouldGoOn) {
  Kernel k;
  int ticks = 0;
  const auto end = k.run(
      [&] {
        for (;;) {
          k.sleep(1000);
          ++ticks;
        }
      },
      1, 10500);
  // The sleeps end at 1000, 2000 and so on to 10000, which makes ten ticks. The eleventh would end
  // at 11000, past the limit, so time stops at exactly 10500.
  EXPECT_EQ(end, Kernel::RunEnd::Until);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(k.now(), 10500u);
}

TEST(Kernel, WorldEventsRunBetweenThreadsAtTheirTime) {
  Kernel k;
  std::vector<std::uint64_t> seen;
  // Events may be set up before the run; this one fires while the main thread is in the middle of
  // its sleep.
  k.at(250, [&] { seen.push_back(k.now()); });
  const std::uint64_t cancelled = k.at(300, [&] { seen.push_back(999); });
  // Were the cancel to fail, 999 would show up in the list at 300.
  k.cancel(cancelled);
  k.run([&] { k.sleep(1000); }, 1, std::nullopt);
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{250}));
}

TEST(SimThreads, EventsLocksAndMessageWaits) {
  Kernel k;
  SimThreads threads(k, nullptr);
  k.run(
      [&] {
        auto ev = threads.createEvent(true, false);
        // A wait of 0 only asks for the state and takes no time, so the clock shows 200 after both
        // waits.
        EXPECT_EQ(ev->wait(0), platform::wait::kTimeout);
        EXPECT_EQ(ev->wait(200), platform::wait::kTimeout);
        EXPECT_EQ(k.now(), 200u);

        auto lock = threads.createLock();
        std::vector<std::string> order;
        auto other = threads.start("other", [&] {
          std::lock_guard g(*lock);
          order.push_back("other");
        });
        {
          // The inner block frees the lock before join; held any longer, main and the other thread
          // would wait for each other.
          std::lock_guard g(*lock);
          k.sleep(50);  // the other thread must wait for the lock
          order.push_back("main");
        }
        other->join();
        EXPECT_EQ(order, (std::vector<std::string>{"main", "other"}));

        // A message wait wakes for new input and for the event.
        const auto self = threads.currentThreadId();
        auto poster = threads.start("poster", [&] {
          k.sleep(30);
          threads.postThreadMessage(self, 0x616, 1, 0);
          k.sleep(30);
          ev->set();
        });
        // 1 stands for new input and 0 for the event. The message comes after 30 ms and is left in
        // the queue. The second wait does not return for it again but goes on until the event is
        // set 30 ms later.
        EXPECT_EQ(threads.msgWaitForEvent(ev.get(), platform::wait::kInfinite), 1u);
        EXPECT_EQ(threads.msgWaitForEvent(ev.get(), platform::wait::kInfinite), 0u);
        platform::Msg m;
        EXPECT_TRUE(threads.peekMessage(m, true));
        EXPECT_EQ(m.message, 0x616u);
        poster->join();
      },
      1, std::nullopt);
}

TEST(SimClock, TickCountWrapsAndLocalTimeFollowsVirtualTime) {
  // The counter starts 256 ms before its wrap, so after 1000 ms it stands at 744.
  Kernel k({.startTick = 0xFFFFFF00u});
  SimClock clock(k, LocalTime{2015, 11, 20, 23, 59, 59, 500, 5});
  k.run(
      [&] {
        const std::uint32_t before = clock.tickCount();
        clock.sleep(1000);
        // Unsigned 32-bit subtraction gives the true distance even though the later value is the
        // smaller one.
        EXPECT_EQ(static_cast<std::uint32_t>(clock.tickCount() - before), 1000u);
        EXPECT_LT(clock.tickCount(), before);  // wrapped
        // 23:59:59.500 plus one second is 00:00:00.500 on the next day, so day and weekday move on
        // while the milliseconds stay.
        const LocalTime t = clock.localTime();
        EXPECT_EQ(t.Day, 21);
        EXPECT_EQ(t.Hour, 0);
        EXPECT_EQ(t.Second, 0);
        EXPECT_EQ(t.Millisecond, 500);
        EXPECT_EQ(t.DayOfWeek, 6);  // Saturday
      },
      1, std::nullopt);
}

}  // namespace
}  // namespace fetchora::sim

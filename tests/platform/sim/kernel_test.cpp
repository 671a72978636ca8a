/*
 * Runs simulated threads on a virtual clock and checks their order, their messages and how a run
 * ends. The body given to run() is the first thread; it spawns others and joins them before it
 * returns. run() comes back when that body is done, when the time limit is reached or when nothing
 * can go on any more. Results are collected in locals captured by reference, and runs with a seed
 * are repeated to show that the same seed gives the same outcome.
 */
#include "platform/sim/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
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
  // The real clock is read around the whole run, so the 3000 virtual milliseconds must fit into
  // less than 500 real ones.
  const auto start = std::chrono::steady_clock::now();
  const auto end = k.run(
      [&] {
        k.sleep(3000);
        woke = k.now();
      },
      1, std::nullopt);
  const auto real = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(end, Kernel::RunEnd::Finished);
  EXPECT_EQ(woke, 3000u);
  EXPECT_LT(real, std::chrono::milliseconds(500));
}

TEST(Kernel, SpeedPacesVirtualTimeAgainstRealTime) {
  Kernel k({.speed = 100});
  const auto start = std::chrono::steady_clock::now();
  k.run([&] { k.sleep(3000); }, 1, std::nullopt);
  const auto real = std::chrono::steady_clock::now() - start;
  // The bound leaves 5 ms of slack, and there is no upper bound because a busy host may take
  // longer.
  EXPECT_GE(real, std::chrono::milliseconds(25));  // 3000 / 100 = 30 ms
}

TEST(Kernel, ThreadsInterleaveByVirtualTimeTheSameWayEveryRun) {
  auto once = [] {
    Kernel k;
    std::vector<std::string> trace;
    k.run(
        [&] {
          // Thread a wakes at 100, 200 and 300, thread b at 150 and 300. Both are due at 300, and
          // b goes first: it began that sleep at 150, a only at 200.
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
  EXPECT_EQ(first, (std::vector<std::string>{"a100", "b150", "a200", "b300", "a300"}));
  EXPECT_EQ(once(), first);
}

// Three threads that can go on at the same moment, each taking three turns.
std::string TurnOrder(std::uint64_t seed) {
  Kernel k({.interleaveSeed = seed});
  std::string order;
  k.run(
      [&] {
        std::vector<platform::ThreadId> ids;
        for (const char name : {'a', 'b', 'c'})
          ids.push_back(k.spawn(std::string(1, name), 1, [&k, &order, name] {
                           for (int i = 0; i < 3; ++i) {
                             // The string is shared without a lock. That works because simulated
                             // threads take turns and hand over in kernel calls such as yield().
                             order += name;
                             k.yield();
                           }
                         }).id);
        for (const platform::ThreadId id : ids) k.join(id);
      },
      1, std::nullopt);
  return order;
}

TEST(Kernel, AnInterleavingSeedVariesTheTurnsTheSameWayEveryRun) {
  // Seed 0 means plain rotation: a thread that yields goes behind the two others.
  EXPECT_EQ(TurnOrder(0), "abcabcabc");
  std::set<std::string> orders;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    const std::string order = TurnOrder(seed);
    EXPECT_EQ(TurnOrder(seed), order) << "seed " << seed;
    orders.insert(order);
  }
  // Different seeds may happen to give the same order, so three distinct orders out of eight seeds
  // are enough.
  EXPECT_GT(orders.size(), 2u);
}

// Arrival times of five messages posted at 10 ms to a waiting thread.
std::vector<std::pair<std::uint64_t, std::uint64_t>> Arrivals(std::uint64_t seed) {
  Kernel k({.interleaveSeed = seed});
  std::vector<std::pair<std::uint64_t, std::uint64_t>> got;  // (wParam, arrival)
  k.run(
      [&] {
        // get() returns false for the quit message, which is what ends this loop and lets the join
        // below return.
        SimThread& rx = k.spawn("rx", 1, [&] {
          Msg m;
          while (k.get(m)) got.emplace_back(m.wParam, k.now());
        });
        // Lets the receiver reach its wait first, and fixes the posting time of all five messages
        // at 10.
        k.sleep(10);
        for (std::uint64_t i = 1; i <= 5; ++i) k.post(rx.id, Msg{0, 0x616, i, 0});
        // Gives delayed messages time to arrive before the quit message is posted.
        k.sleep(50);
        k.post(rx.id, Msg{0, platform::wm::kQuit, 0, 0});
        k.join(rx.id);
      },
      1, std::nullopt);
  return got;
}

TEST(Kernel, UnderAnInterleavingSeedPostedMessagesArriveALittleLateInOrder) {
  std::uint64_t latest = 0;
  for (std::uint64_t seed = 0; seed <= 8; ++seed) {
    const auto got = Arrivals(seed);
    ASSERT_EQ(got.size(), 5u) << "seed " << seed;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // wParam counts from 1, so the message at index i carries i + 1. Delays may differ from
      // message to message but must not change their order.
      EXPECT_EQ(got[i].first, i + 1) << "seed " << seed;
      EXPECT_LE(got[i].second, 10 + kMaxPostDelayMs) << "seed " << seed;
      if (seed == 0) {
        EXPECT_EQ(got[i].second, 10u);
      }
      latest = std::max(latest, got[i].second);
    }
    EXPECT_EQ(Arrivals(seed), got) << "seed " << seed;
  }
  // At least one message under some seed must come later than 10, or the checks above would also
  // pass with no delay at all.
  EXPECT_GT(latest, 10u);
}

TEST(Kernel, PostedThreadMessageWakesAWaitingReceiverInOrder) {
  Kernel k;
  std::vector<std::uint64_t> got;
  k.run(
      [&] {
        SimThread& rx = k.spawn("rx", 1, [&] {
          Msg m;
          while (k.get(m)) got.push_back(m.wParam);
        });
        k.sleep(10);
        for (std::uint64_t i = 1; i <= 3; ++i) EXPECT_TRUE(k.post(rx.id, Msg{0, 0x616, i, 0}));
        k.sleep(10);
        EXPECT_TRUE(k.post(rx.id, Msg{0, platform::wm::kQuit, 0, 0}));
        k.join(rx.id);
        // A thread that has ended takes no more messages.
        EXPECT_FALSE(k.post(rx.id, Msg{0, 0x616, 9, 0}));
        // The refused post leaves its reason in lastError, so it is read before any other kernel
        // call.
        EXPECT_EQ(k.lastError(), platform::err::kInvalidThreadId);
      },
      1, std::nullopt);
  EXPECT_EQ(got, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(Kernel, UntilStopsTimeAndHaltUnwindsThreadsThatWaitForever) {
  Kernel k;
  bool unwound = false;
  // Its destructor shows whether the waiting thread's stack was really unwound.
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
  // The run ends as Idle and not as Until, because no thread or event is left that could go on
  // before 5000. The thread stays suspended with its stack intact until halt().
  EXPECT_EQ(end, Kernel::RunEnd::Idle);
  EXPECT_FALSE(unwound);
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
  // at 11000, so the clock stops at exactly 10500 instead.
  EXPECT_EQ(end, Kernel::RunEnd::Until);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(k.now(), 10500u);
}

TEST(Kernel, WorldEventsRunBetweenThreadsAtTheirTime) {
  Kernel k;
  std::vector<std::uint64_t> seen;
  k.at(250, [&] { seen.push_back(k.now()); });
  // Would add 999 to the list if cancelling had no effect.
  const std::uint64_t cancelled = k.at(300, [&] { seen.push_back(999); });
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
        // The event starts unset. A wait of 0 only polls and costs no virtual time, which is why
        // the clock reads exactly 200 after the next wait.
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
          // Starting the other thread does not run it at once, so this one gets the lock first and
          // gives up its turn only in the sleep.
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
        // The message at 30 ms ends the first wait with 1, the index after the single event. It
        // stays unread in the queue, yet the second wait must not return for it again: only new
        // input counts, so that wait lasts until the event is set at 60 ms and returns 0.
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
  // The counter starts 256 ticks before it wraps, so after 1000 ms it reads 744. The unsigned
  // difference is still 1000.
  Kernel k({.startTick = 0xFFFFFF00u});
  // Half a second before midnight on a Friday: 1000 ms later it is 00:00:00.500 on the 21st, so
  // the day and the weekday must both move on.
  SimClock clock(k, LocalTime{2015, 11, 20, 23, 59, 59, 500, 5});
  k.run(
      [&] {
        const std::uint32_t before = clock.tickCount();
        clock.sleep(1000);
        EXPECT_EQ(static_cast<std::uint32_t>(clock.tickCount() - before), 1000u);
        EXPECT_LT(clock.tickCount(), before);  // wrapped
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

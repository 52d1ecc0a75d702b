// Which timer entries a handle runs, with instants and threads given
// explicitly so that nothing waits on the clock.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "orv/reactive/timer.hpp"
#include "timer_list.hpp"

namespace orv_reactive {
namespace {

using namespace std::chrono_literals;

class TimerListTest : public ::testing::Test {
 protected:
  TimerList::TimePoint at(std::chrono::milliseconds offset) const { return start + offset; }
  std::uint64_t add(std::string name, std::chrono::milliseconds due, std::thread::id owner) {
    return timers.add([this, name] { ran.push_back(name); }, at(due), owner);
  }
  static std::thread::id other_thread() {
    std::thread::id id;
    std::thread([&] { id = std::this_thread::get_id(); }).join();
    return id;
  }

  TimerList timers;
  TimerList::TimePoint start = TimerClock::now();
  std::thread::id me = std::this_thread::get_id();
  std::vector<std::string> ran;
};

TEST_F(TimerListTest, AHandleRunsOnlyWhatIsDue) {
  std::uint64_t fifty = add("50", 50ms, me);
  std::uint64_t ten = add("10", 10ms, me);
  timers.fire_due(ten, at(10ms), at(10ms), me);
  EXPECT_EQ(ran, (std::vector<std::string>{"10"}));
  timers.fire_due(fifty, at(50ms), at(50ms), me);
  EXPECT_EQ(ran, (std::vector<std::string>{"10", "50"}));
  EXPECT_EQ(timers.size(), 0u);
}

TEST_F(TimerListTest, AHandleCalledEarlyStillRunsItsOwnEntry) {
  std::uint64_t id = add("own", 30ms, me);
  timers.fire_due(id, at(30ms), at(0ms), me);
  EXPECT_EQ(ran, (std::vector<std::string>{"own"}));
}

TEST_F(TimerListTest, DueEntriesRunEarliestFirstTiesByIdAndLostHandlesAreCaughtUp) {
  add("b", 20ms, me);
  add("c", 20ms, me);
  add("a", 5ms, me);
  add("late", 90ms, me);
  std::uint64_t id = add("d", 25ms, me);
  timers.fire_due(id, at(25ms), at(25ms), me);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(timers.size(), 1u);
}

TEST_F(TimerListTest, OtherThreadsEntriesWaitForTheirOwnThread) {
  std::thread::id other = other_thread();
  add("theirs", 1ms, other);
  std::uint64_t mine = add("mine", 5ms, me);
  timers.fire_due(mine, at(5ms), at(60ms), me);
  EXPECT_EQ(ran, (std::vector<std::string>{"mine"}));
  std::uint64_t theirs_handle = timers.add([] {}, at(70ms), other);
  timers.fire_due(theirs_handle, at(70ms), at(70ms), me);
  EXPECT_EQ(timers.size(), 1u) << "a handle runs its own entry on any thread, and only that";
  timers.fire_due(999, at(0ms), at(80ms), other);
  EXPECT_EQ(ran, (std::vector<std::string>{"mine", "theirs"}));
}

TEST_F(TimerListTest, EntriesAddedByACallbackThatAreAlreadyDueRunInTheSameCall) {
  std::uint64_t id = timers.add(
      [&] {
        ran.push_back("first");
        add("added", 10ms, me);
        add("future", 100ms, me);
      },
      at(20ms), me);
  timers.fire_due(id, at(20ms), at(20ms), me);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "added"}));
}

TEST_F(TimerListTest, AFaultingCallbackLeavesTheListUsable) {
  std::uint64_t bad = timers.add([] { throw std::runtime_error("timer"); }, at(1ms), me);
  add("next", 2ms, me);
  EXPECT_THROW(timers.fire_due(bad, at(1ms), at(1ms), me), std::runtime_error);
  std::uint64_t id = add("after", 3ms, me);
  timers.fire_due(id, at(3ms), at(3ms), me);
  EXPECT_EQ(ran, (std::vector<std::string>{"next", "after"}));
}

TEST(Timers, SetTimeoutHandsBackAHandleThatRunsItsEntry) {
  int runs = 0;
  TimerHandle first = set_timeout(0, [&] { ++runs; });
  TimerHandle second = set_timeout(60'000, [&] { runs += 10; });
  EXPECT_GT(second.id(), first.id());
  EXPECT_GE(second.deadline() - first.deadline(), 60s - 1s);
  second();
  EXPECT_EQ(runs, 11) << "the early call runs its own entry and the due one";
  first();
  EXPECT_EQ(runs, 11);
}

// A UI loop on a virtual clock calls each handle when its delay has passed
// on that clock, while the steady clock has hardly moved. Read from the
// steady clock, every such call would look early and sweep up entries that
// are not due yet on the loop's clock.
class VirtualTimers : public ::testing::Test {
 protected:
  static inline std::atomic<std::int64_t> now_ms{0};
  static TimerClock::time_point virtual_now() {
    return TimerClock::time_point(std::chrono::milliseconds(now_ms.load()));
  }
  VirtualTimers() {
    now_ms = 1'000'000;
    set_timer_clock(virtual_now);
  }
  ~VirtualTimers() override { set_timer_clock(nullptr); }
  void move_to(std::int64_t ms) { now_ms = 1'000'000 + ms; }
};

TEST_F(VirtualTimers, AHandleCalledOnTimeRunsNothingDueLaterOnTheLoopsClock) {
  std::vector<std::string> ran;
  std::optional<TimerHandle> later;
  TimerHandle long_one = set_timeout(500, [&] { ran.push_back("500 at 0"); });
  move_to(300);
  TimerHandle short_one = set_timeout(200, [&] {
    ran.push_back("200 at 300");
    later = set_timeout(200, [&] { ran.push_back("200 at 500"); });
  });
  move_to(500);
  long_one();
  short_one();
  EXPECT_EQ(ran, (std::vector<std::string>{"500 at 0", "200 at 300"}))
      << "the entry added at 500 is due at 700, after the work queued meanwhile";
  ASSERT_TRUE(later);
  EXPECT_EQ(later->deadline(), virtual_now() + 200ms);
  move_to(700);
  (*later)();
  EXPECT_EQ(ran.back(), "200 at 500");
}

}  // namespace
}  // namespace orv_reactive

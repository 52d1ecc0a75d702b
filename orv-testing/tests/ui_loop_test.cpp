/*
 * Exercises a task loop that any thread may post to but only its owner may run. Posted tasks wait
 * in a queue until the owner calls run_until_idle, which returns how many it ran, or run_until,
 * which goes on until a condition holds or the time is up. Delayed tasks join in once due, and a
 * task that throws passes its exception to the caller of the run.
 */
#include "orv/testing/ui_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orv::testing {
namespace {

using namespace std::chrono_literals;

TEST(UiLoop, PostsFromManyThreadsRunOnTheOwnerInEachThreadsOrder) {
  UiLoop loop;
  constexpr int kThreads = 4, kPosts = 1000;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<bool> off_thread{false};
  // Plain, like seen, because tasks run on the owner alone; the flag for a task on a wrong thread
  // is atomic, as it would be set from there.
  int ran = 0;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i)
        loop.post([&, t, i] {
          if (std::this_thread::get_id() != loop.owner()) off_thread = true;
          seen[t].push_back(i);
          ++ran;
        });
    });
  // Runs while the threads are still posting, and ends once all 4 * 1000 tasks have run.
  EXPECT_TRUE(loop.run_until([&] { return ran == kThreads * kPosts; }, 10s));
  for (auto& thread : posters) thread.join();
  EXPECT_FALSE(off_thread);
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kPosts));
    EXPECT_TRUE(std::ranges::is_sorted(order));
  }
}

TEST(UiLoop, DelayedTasksRunWhenDueEarliestFirst) {
  UiLoop loop;
  std::vector<std::string> log;
  // Not due within the test however slowly it runs, so the run to idle
  // shows it waits for no delayed task.
  loop.post_delayed(1h, [&] { log.push_back("an hour"); });
  loop.post([&] { log.push_back("now"); });
  EXPECT_EQ(loop.run_until_idle(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"now"}));
  loop.post_delayed(40ms, [&] { log.push_back("40"); });
  loop.post_delayed(5ms, [&] { log.push_back("5"); });
  // Three entries are "now" and the two short delays; the 5 ms task was posted last but is due
  // first.
  EXPECT_TRUE(loop.run_until([&] { return log.size() == 3; }, 5s));
  EXPECT_EQ(log, (std::vector<std::string>{"now", "5", "40"}));
  EXPECT_EQ(loop.queued(), 1u) << "the hour's task still waits";
}

TEST(UiLoop, TasksPostedWhileRunningRunInTheSamePass) {
  UiLoop loop;
  std::vector<int> log;
  loop.post([&] {
    log.push_back(1);
    // Posted from inside the first task, 3 goes behind 2, which is already queued. The run still
    // takes it, so the count is 3.
    loop.post([&] { log.push_back(3); });
  });
  loop.post([&] { log.push_back(2); });
  EXPECT_EQ(loop.run_until_idle(), 3u);
  EXPECT_EQ(log, (std::vector{1, 2, 3}));
}

TEST(UiLoop, RunningFromAnotherThreadIsRefusedAndTimeoutsAnswerFalse) {
  UiLoop loop;
  // The exception is checked on the thread that raises it; one that escaped a std::thread would
  // end the program.
  std::thread other([&] { EXPECT_THROW(loop.run_until_idle(), std::logic_error); });
  other.join();
  EXPECT_FALSE(loop.run_until([] { return false; }, 1ms));
}

TEST(UiLoop, AThrowingTaskLeavesTheRestQueued) {
  UiLoop loop;
  int ran = 0;
  loop.post([] { throw std::runtime_error("task"); });
  loop.post([&] { ++ran; });
  EXPECT_THROW(loop.run_until_idle(), std::runtime_error);
  // The throwing task left the queue when it ran, so only the second one remains and the count is
  // 1.
  EXPECT_EQ(loop.run_until_idle(), 1u);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace orv::testing

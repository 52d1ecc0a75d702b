// The pool and the timer thread used from several threads at once, and
// torn down by their owner with work still queued: every job and timer
// runs at most once, and every handle hears how its job ended.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "blocking_pool.hpp"
#include "orv/async/blocking.hpp"
#include "sync_helpers.hpp"
#include "timer_service.hpp"

namespace orv_async {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::Notification;

constexpr int kThreads = 4;
constexpr int kPerThread = 100;

TEST(AsyncThreads, JobsSubmittedFromManyThreadsRunOnceOrReportNeverRanWhenThePoolGoes) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::atomic<int>> runs(kThreads * kPerThread);
    std::vector<std::vector<BlockingHandle<int>>> handles(kThreads);
    {
      BlockingPool pool(PoolOptions{4, start_detached_thread, 2s});
      std::vector<std::jthread> submitters;
      for (int t = 0; t < kThreads; ++t) {
        submitters.emplace_back([&, t] {
          for (int i = 0; i < kPerThread; ++i) {
            const int index = t * kPerThread + i;
            auto [job, handle] = make_blocking_job([&runs, index] {
              std::this_thread::sleep_for(std::chrono::microseconds(index % 5 * 20));
              return ++runs[index];
            });
            pool.submit(std::move(job));
            // Every fourth handle is dropped at once: its work may never run.
            if (i % 4 != 0) handles[t].push_back(std::move(handle));
          }
        });
      }
      submitters.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(round));
    }  // the pool stops with jobs still queued
    int ran = 0;
    int never_ran = 0;
    for (auto& own : handles) {
      for (auto& handle : own) {
        auto poll = handle.poll(Waker{});
        ASSERT_TRUE(poll.is_ready()) << "a stopped pool has answered every handle";
        if (poll.value()) {
          EXPECT_EQ(*poll.value(), 1);
          ++ran;
        } else {
          EXPECT_EQ(poll.value().error().kind, BlockingError::Kind::NeverRan);
          ++never_ran;
        }
      }
    }
    EXPECT_EQ(ran + never_ran, kThreads * kPerThread * 3 / 4);
    for (auto& count : runs) EXPECT_LE(count.load(), 1);
  }
}

TEST(AsyncThreads, TimersScheduledAndCancelledFromManyThreadsFireOnceUnlessCancelled) {
  std::vector<std::atomic<int>> fired(kThreads * kPerThread);
  std::atomic<int> expected{0};
  // Real time, put an hour and more ahead at the end: a timer cancelled at
  // once is never due before its cancel, however late the cancelling thread
  // runs, yet one whose cancel failed comes due before the service stops.
  std::atomic<TimerClock::rep> ahead{0};
  {
    TimerService service(
        TimerOptions{.now = [&ahead] { return TimerClock::now() + TimerClock::duration(ahead.load()); }});
    std::vector<std::jthread> schedulers;
    for (int t = 0; t < kThreads; ++t) {
      schedulers.emplace_back([&, t] {
        for (int i = 0; i < kPerThread; ++i) {
          const int index = t * kPerThread + i;
          const auto delay = i % 2 == 0 ? std::chrono::microseconds(1h) : std::chrono::microseconds(index % 7 * 100);
          const TimerId id = service.schedule(delay, [&fired, index] { ++fired[index]; });
          if (i % 2 == 0) {
            service.cancel(id);
          } else {
            ++expected;
          }
        }
      });
    }
    schedulers.clear();
    const auto all_fired = [&] {
      int count = 0;
      for (auto& f : fired) count += f.load();
      return count >= expected.load();
    };
    EXPECT_TRUE(eventually(all_fired));
    ahead = std::chrono::duration_cast<TimerClock::duration>(2h).count();
    Notification last;  // due after every other timer
    service.schedule(0ms, [&last] { last.notify(); });
    EXPECT_TRUE(last.wait());
  }  // stops the timer thread
  for (int index = 0; index < kThreads * kPerThread; ++index)
    EXPECT_EQ(fired[index].load(), index % kPerThread % 2 == 0 ? 0 : 1) << "timer " << index;
}

}  // namespace
}  // namespace orv_async

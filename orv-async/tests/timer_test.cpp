/*
 * Exercises a timer service that runs callbacks on a thread of its own, covering order,
 * cancellation, saturated delays, thread start and thrown exceptions. Where exact order matters, a
 * test drives the service from a hand-moved clock: it schedules work, moves the clock past the
 * deadlines, then schedules a zero-delay timer and waits for it. That last timer sorts behind the
 * ones already due, so its notification means they have run and the results can be compared. State
 * shared with callbacks is atomic, locked, or written before the notification and read after the
 * wait.
 */
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/async/timer.hpp"
#include "orv/testing/log_capture.hpp"
#include "sync_helpers.hpp"
#include "timer_service.hpp"

namespace orv_async {
namespace {

using namespace std::chrono_literals;
using test::Notification;

// A clock that moves only when the test says so.
class FakeClock {
 public:
  // Callbacks and tests are on different threads, so the tick count is atomic: the service can
  // read the time while a test advances it.
  TimerClock::time_point now() const {
    return TimerClock::time_point(TimerClock::duration(ticks_.load()));
  }
  // Moving the clock notifies nobody. The tests therefore follow it with another schedule call and
  // wait for that timer rather than for the clock.
  void advance(TimerClock::duration by) { ticks_ += by.count(); }
  // The returned function holds a pointer to this clock, so the clock must outlive the service
  // using it; the tests declare the clock first for that reason.
  TimerOptions options() {
    return TimerOptions{.now = [this] { return now(); }};
  }

 private:
  std::atomic<TimerClock::rep> ticks_{1'000'000'000};
};

// Records the order in which callbacks ran.
class RunLog {
 public:
  void add(TimerId id) {
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
  }
  // Returns a copy made under the lock, so a test can compare it while the timer thread is still
  // free to append.
  std::vector<TimerId> ids() {
    std::lock_guard lock(mutex_);
    return ids_;
  }

 private:
  std::mutex mutex_;
  std::vector<TimerId> ids_;
};

TEST(TimerService, TenThousandTimersFireInDeadlineOrderAndCancelledOnesNever) {
  FakeClock clock;
  RunLog log;
  // Fixed seed, so a failing order can be reproduced.
  std::mt19937 random(12);
  std::uniform_int_distribution<int> delay_ms(1, 999);  // none due before the clock moves

  struct Scheduled {
    int delay;
    TimerId id;
  };
  std::vector<Scheduled> expected;
  std::vector<TimerId> cancelled;
  TimerService fresh(clock.options());  // ids start at 1
  for (int i = 0; i < 10'000; ++i) {
    const int delay = delay_ms(random);
    const TimerId id = fresh.schedule(std::chrono::milliseconds(delay),
                                      [&log, i] { log.add(static_cast<TimerId>(i + 1)); });
    // The callback has to log its id before schedule has returned one, so it logs the predicted i
    // + 1. This check proves the prediction, on which the comparison of the log with the expected
    // ids rests.
    EXPECT_EQ(id, static_cast<TimerId>(i + 1));
    // Cancels every seventh timer, at i = 3, 10, 17 and so on, which is 1,429 of the 10,000,
    // spread among the live ones.
    if (i % 7 == 3) {
      fresh.cancel(id);
      cancelled.push_back(id);
    } else {
      expected.push_back({delay, id});
    }
  }
  // With 10,000 timers over 999 delays many deadlines coincide, so the id must break ties: the
  // clock stands still while scheduling, and equal delays give equal deadlines.
  std::ranges::sort(expected, [](const Scheduled& a, const Scheduled& b) {
    return a.delay != b.delay ? a.delay < b.delay : a.id < b.id;
  });

  clock.advance(1s);
  Notification done;
  fresh.schedule(0ns, [&done] { done.notify(); });  // due last: latest deadline, largest id
  ASSERT_TRUE(done.wait());

  std::vector<TimerId> want;
  for (const Scheduled& s : expected) want.push_back(s.id);
  const std::vector<TimerId> ran = log.ids();
  EXPECT_EQ(ran, want);
  const std::set<TimerId> ran_set(ran.begin(), ran.end());
  for (TimerId id : cancelled) EXPECT_FALSE(ran_set.contains(id)) << id;
}

TEST(TimerService, EqualDeadlinesRunInSchedulingOrderAndZeroDelayAfterDueOnes) {
  FakeClock clock;
  TimerService service(clock.options());
  RunLog log;
  Notification done;
  // Both deadlines are identical because the clock does not move between the two calls. After the
  // 10 ms advance the zero-delay timer is due at 10 ms, behind these two at 5 ms, which gives 1,
  // 2, 3.
  const TimerId a = service.schedule(5ms, [&] { log.add(1); });
  const TimerId b = service.schedule(5ms, [&] { log.add(2); });
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  clock.advance(10ms);
  service.schedule(0ms, [&] {
    log.add(3);
    done.notify();
  });
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(log.ids(), (std::vector<TimerId>{1, 2, 3}));
}

// Reports which thread destroyed it. It is held through a shared_ptr, so moving the callback
// around destroys no probe; the destructor runs once, when the last owner goes.
struct DestroyProbe {
  std::thread::id* destroyed_on;
  ~DestroyProbe() {
    if (destroyed_on) *destroyed_on = std::this_thread::get_id();
  }
};

TEST(TimerService, CancelReleasesTheCallbackOnTheCancellingThreadAndItNeverRuns) {
  FakeClock clock;
  TimerService service(clock.options());
  std::thread::id destroyed_on;
  std::atomic<bool> ran = false;
  auto probe = std::make_shared<DestroyProbe>(&destroyed_on);
  // Moving the pointer in leaves the callback as sole owner, so the probe dies exactly when the
  // callback does.
  const TimerId id = service.schedule(5ms, [probe = std::move(probe), &ran] { ran = true; });
  service.cancel(id);
  // A default thread id matches no running thread, so this also fails if cancel returned with the
  // callback still alive.
  EXPECT_EQ(destroyed_on, std::this_thread::get_id());

  clock.advance(1s);
  Notification done;
  service.schedule(0ms, [&] { done.notify(); });
  ASSERT_TRUE(done.wait());
  EXPECT_FALSE(ran);
  service.cancel(id);      // already cancelled
  service.cancel(12345);   // never handed out
}

// An app that keeps starting and cancelling timers which never come due (or
// come due much later) must not grow the heap; the survivors still run in
// deadline order.
TEST(TimerService, CancelledEntriesDoNotPileUpAndSurvivorsKeepTheirOrder) {
  FakeClock clock;
  TimerService service(clock.options());
  for (int i = 0; i < 10'000; ++i)
    service.cancel(service.schedule(std::chrono::nanoseconds::max(), [] {}));
  EXPECT_LE(service.queued_entries(), 1u);

  RunLog log;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> delay_ms(1, 999);
  std::vector<std::pair<int, TimerId>> survivors;
  std::vector<TimerId> doomed;
  for (int i = 0; i < 2'000; ++i) {
    const int delay = delay_ms(random);
    // Ids continue from the 10,000 timers above, so the log records the loop index instead, which
    // rises in the same order.
    const TimerId id = service.schedule(std::chrono::milliseconds(delay),
                                        [&log, i] { log.add(static_cast<TimerId>(i)); });
    if (i % 10 == 0)
      survivors.push_back({delay, static_cast<TimerId>(i)});
    else
      doomed.push_back(id);
  }
  // Cancelling in random order removes timers from all over the queue instead of from one end.
  std::ranges::shuffle(doomed, random);
  for (TimerId id : doomed) service.cancel(id);
  // Of the 2,000 timers 200 survive, so at most 400 entries may remain: up to one cancelled
  // leftover per survivor.
  EXPECT_LT(service.queued_entries(), 2 * survivors.size() + 1);

  std::ranges::sort(survivors);  // by delay, then by scheduling order
  std::vector<TimerId> want;
  for (const auto& [delay, index] : survivors) want.push_back(index);
  clock.advance(1s);
  Notification done;
  service.schedule(0ns, [&done] { done.notify(); });
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(log.ids(), want);
}

TEST(TimerService, ACancelledCallbackMayScheduleFromItsDestructor) {
  TimerService service;
  Notification rescheduled;
  struct Reschedules {
    TimerService* service;
    Notification* done;
    ~Reschedules() {
      // Copies the pointer into the closure, since the callback runs after this object is gone.
      if (service) service->schedule(0ms, [done = done] { done->notify(); });
    }
  };
  auto holder = std::make_shared<Reschedules>(&service, &rescheduled);
  const TimerId id = service.schedule(1h, [holder = std::move(holder)] {});
  service.cancel(id);  // would deadlock if the callback died under the lock
  EXPECT_TRUE(rescheduled.wait());
}

TEST(TimerService, AHugeDelaySaturatesAndLaterTimersStillRun) {
  TimerService service;
  std::atomic<bool> far_ran = false;
  // A deadline that wrapped round to the past would make this callback due at once and set the
  // flag.
  service.schedule(std::chrono::nanoseconds::max(), [&] { far_ran = true; });
  Notification near;
  service.schedule(1ms, [&] { near.notify(); });
  EXPECT_TRUE(near.wait());
  EXPECT_FALSE(far_ran);
}

TEST(TimerApi, HugeDurationsOfAnyUnitDoNotOverflow) {
  std::atomic<bool> ran = false;
  const TimerId id = schedule_async_timer(std::chrono::hours::max(), [&] { ran = true; });
  // A negative delay is accepted like any other, and the larger id shows that both calls draw on
  // one rising sequence.
  const TimerId next = schedule_async_timer(-5s, [] {});
  EXPECT_GT(next, id);
  cancel_async_timer(id);
  EXPECT_FALSE(ran);
}

TEST(TimerApi, DelaysOfEveryUnitAndNumberKindBecomeExactOrSaturatedNanoseconds) {
  using std::chrono::duration;
  using std::chrono::nanoseconds;
  using Frames = duration<std::int64_t, std::ratio<1, 60>>;
  using Thirds = duration<std::int64_t, std::ratio<1, 3>>;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* delay;
    nanoseconds got, expected;
  };
  // The limit is 9,223,372,036,854,775,807 ns: 9,223,372,036,854,775 us still fits with 807 ns to
  // spare, and one more saturates. For thirds of a second, 20,000,000,000 times 1,000,000,000 is
  // 2e19, past the limit, yet divided by 3 it is 6,666,666,666,666,666,666, rounded down, which
  // fits. Negative and NaN delays become zero.
  const Case kCases[] = {
      {"1.5 s", detail::saturating_nanoseconds(duration<double>(1.5)), 1500ms},
      {"NaN s", detail::saturating_nanoseconds(duration<double>(nan)), 0ns},
      {"-NaN s", detail::saturating_nanoseconds(duration<double>(-nan)), 0ns},
      {"inf s", detail::saturating_nanoseconds(duration<double>(inf)), nanoseconds::max()},
      {"-inf s", detail::saturating_nanoseconds(duration<double>(-inf)), 0ns},
      {"-0 s", detail::saturating_nanoseconds(duration<double>(-0.0)), 0ns},
      {"largest float", detail::saturating_nanoseconds(duration<float>(std::numeric_limits<float>::max())),
       nanoseconds::max()},
      {"hours::max", detail::saturating_nanoseconds(std::chrono::hours::max()), nanoseconds::max()},
      {"hours::min", detail::saturating_nanoseconds(std::chrono::hours::min()), 0ns},
      {"largest ns as us", detail::saturating_nanoseconds(std::chrono::microseconds(9'223'372'036'854'775)),
       nanoseconds(9'223'372'036'854'775'000)},
      {"one us past it", detail::saturating_nanoseconds(std::chrono::microseconds(9'223'372'036'854'776)),
       nanoseconds::max()},
      {"largest ns less one", detail::saturating_nanoseconds(nanoseconds(nanoseconds::max().count() - 1)),
       nanoseconds(nanoseconds::max().count() - 1)},
      {"unsigned max ms", detail::saturating_nanoseconds(duration<std::uint64_t, std::milli>(~0ull)),
       nanoseconds::max()},
      // Units whose factor to nanoseconds is not whole: their count times
      // the factor's numerator is far past the limit, the result is not.
      {"158 years in frames", detail::saturating_nanoseconds(Frames(300'000'000'000)),
       nanoseconds(5'000'000'000'000'000'000)},
      {"211 years in thirds", detail::saturating_nanoseconds(Thirds(20'000'000'000)),
       nanoseconds(6'666'666'666'666'666'666)},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.got.count(), c.expected.count()) << c.delay;
}

TEST(TimerService, AFailedThreadStartIsRetriedByTheNextScheduling) {
  int starts = 0;
  TimerOptions options;
  options.start_thread = [&starts](std::string_view name, ThreadBody body) {
    // The first call reports failure without starting anything; the second starts a real thread.
    return ++starts > 1 && start_detached_thread(name, std::move(body));
  };
  TimerService service(std::move(options));
  Notification first, second;
  service.schedule(0ms, [&] { first.notify(); });
  EXPECT_FALSE(first.wait(20ms));
  service.schedule(0ms, [&] { second.notify(); });
  // The first timer must have stayed queued through the failed start, for nothing schedules it
  // again.
  EXPECT_TRUE(first.wait());
  EXPECT_TRUE(second.wait());
  EXPECT_EQ(starts, 2);
}

TEST(TimerService, AThrowingCallbackIsContainedAndTheThreadGoesOn) {
  orv::testing::LogCapture capture;
  TimerService service;
  Notification after;
  service.schedule(0ms, [] { throw std::runtime_error("boom"); });
  // Due after the throwing timer, so when it runs the exception has been dealt with and its
  // warning can be looked up.
  service.schedule(1ms, [&] { after.notify(); });
  ASSERT_TRUE(after.wait());
  EXPECT_TRUE(capture.contains("a timer callback panicked and was contained: boom"));
}

TEST(TimerService, CallbacksNeverRunBeforeTheirDeadline) {
  TimerService service;
  constexpr int kTimers = 40;
  std::atomic<int> early = 0;
  std::atomic<int> ran = 0;
  Notification all;
  for (int i = 0; i < kTimers; ++i) {
    const auto delay = std::chrono::microseconds(500 * (i % 20));
    // Read before scheduling, so it cannot be later than the deadline the service computes; read
    // afterwards, a punctual callback could count as early. Delays run from 0 to 9,500 us, each
    // used twice: i = 25 gives 2,500 us.
    const auto not_before = TimerClock::now() + delay;
    service.schedule(delay, [&, not_before] {
      if (TimerClock::now() < not_before) ++early;
      // The early count is updated first, so it is final once the fortieth callback notifies.
      if (++ran == kTimers) all.notify();
    });
  }
  ASSERT_TRUE(all.wait());
  EXPECT_EQ(early, 0);
}

TEST(TimerService, AnEarlierTimerWakesAThreadWaitingForALaterOne) {
  TimerService service;
  service.schedule(1h, [] {});
  Notification soon;
  std::this_thread::sleep_for(5ms);  // the thread is now waiting for the hour
  service.schedule(1ms, [&] { soon.notify(); });
  // Far shorter than the hour, so a thread that sleeps on fails the test.
  EXPECT_TRUE(soon.wait(5s));
}

TEST(TimerApi, CallbacksRunOnTheNamedTimerThread) {
  Notification done;
  std::string name;
  schedule_async_timer(0ms, [&] {
    // Linux limits thread names to 15 characters plus the terminator, so 16 bytes hold any name.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    done.notify();
  });
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(name, "orv-timers");
}

}  // namespace
}  // namespace orv_async

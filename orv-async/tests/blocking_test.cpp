/*
 * Drives BlockingPool and its job and handle pairs on real threads and reads the results back
 * through polls. Most tests build their own pool on a CountingStarter, which tells a reused thread
 * from a new one and can refuse threads altogether; the last test goes through the process-wide
 * pool instead. Jobs that must stay busy wait on a promise the test holds, which fixes what is
 * running and what is queued before anything is checked.
 */
#include <pthread.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "blocking_pool.hpp"
#include "orv/async/blocking.hpp"
#include "orv/testing/log_capture.hpp"
#include "sync_helpers.hpp"

namespace orv_async {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::Notification;

// Counts the threads a pool asks for; `fail` makes the request fail.
struct CountingStarter {
  // Shared with the closure handed to the pool; refused requests are counted as well as granted
  // ones.
  std::shared_ptr<std::atomic<int>> starts = std::make_shared<std::atomic<int>>(0);
  // Copied when starter() is called, so it must be set before the pool's options are built.
  bool fail = false;
  ThreadStarter starter() {
    return [starts = starts, fail = fail](std::string_view name, ThreadBody body) {
      ++*starts;
      return !fail && start_detached_thread(name, std::move(body));
    };
  }
};

PoolOptions options_with(CountingStarter& counter, unsigned processors = 4,
                         std::chrono::milliseconds idle = 2s) {
  return PoolOptions{processors, counter.starter(), idle};
}

// Polls until ready, sleeping on the waker between polls.
template <class T>
BlockingOutcome<T> wait_for_outcome(BlockingHandle<T>& handle) {
  // Each round has its own Notification, so a wake meant for an earlier poll cannot end a later
  // wait. The waker shares ownership because the waking thread may still be inside notify() when
  // this loop has moved on.
  for (;;) {
    auto woken = std::make_shared<Notification>();
    auto poll = handle.poll(Waker([woken] { woken->notify(); }));
    if (poll.is_ready()) return std::move(poll.value());
    EXPECT_TRUE(woken->wait());
  }
}

// Runs one job that returns `value` and waits for it.
int run_one(BlockingPool& pool, int value) {
  auto [job, handle] = make_blocking_job([value] { return value; });
  pool.submit(std::move(job));
  return wait_for_outcome(handle).value_or(-1);
}

TEST(BlockingPool, MaximumIsTheProcessorCountClampedToFourThroughThirtyTwo) {
  struct Case {
    unsigned processors, maximum;
  };
  // Small counts are raised, so 2 gives 4; 12 passes unchanged; 64 is cut to 32. Zero, an unknown
  // count, also gives 4.
  for (auto [processors, maximum] : {Case{0, 4}, Case{1, 4}, Case{2, 4}, Case{4, 4}, Case{12, 12},
                                     Case{32, 32}, Case{64, 32}})
    EXPECT_EQ(BlockingPool::maximum_for(processors), maximum) << processors;
}

TEST(BlockingPool, StartsOneThreadPerBusySubmissionUpToTheMaximumThenQueues) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter, 2));  // maximum 4
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::atomic<int> done = 0;
  std::vector<BlockingHandle<int>> handles;
  // Each started thread is held at the gate, so none goes idle and the queue is longer than the
  // idle count at each submission. Submissions 0 to 3 start a thread each; from i = 4 on the pool
  // is at its maximum, so the count stays at 4 and three jobs wait.
  for (int i = 0; i < 7; ++i) {
    auto [job, handle] = make_blocking_job([open, &done, i] {
      open.wait();
      ++done;
      return i;
    });
    pool.submit(std::move(job));
    handles.push_back(std::move(handle));
    EXPECT_EQ(*counter.starts, std::min(i + 1, 4)) << i;
  }
  EXPECT_EQ(pool.workers(), 4u);
  gate.set_value();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(wait_for_outcome(handles[i]), i);
  EXPECT_EQ(done, 7);
}

TEST(BlockingPool, QueuedJobsRunInSubmissionOrder) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter));  // maximum 4
  // One gate per thread, so that a single thread can be freed while three stay blocked. Several
  // threads draining the queue together could append to `order` in another sequence than they took
  // the jobs.
  std::vector<std::promise<void>> gates(4);
  std::vector<BlockingHandle<int>> busy;
  for (auto& gate : gates) {
    auto [job, handle] = make_blocking_job([open = gate.get_future().share()] {
      open.wait();
      return 0;
    });
    pool.submit(std::move(job));
    busy.push_back(std::move(handle));
  }
  std::mutex mutex;
  std::vector<int> order;
  std::vector<BlockingHandle<int>> queued;
  for (int i = 0; i < 5; ++i) {
    auto [job, handle] = make_blocking_job([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      return i;
    });
    pool.submit(std::move(job));
    queued.push_back(std::move(handle));
  }
  gates[0].set_value();  // one thread comes free and drains the queue alone
  for (auto& handle : queued) EXPECT_TRUE(wait_for_outcome(handle).has_value());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (std::size_t i = 1; i < gates.size(); ++i) gates[i].set_value();
  for (auto& handle : busy) EXPECT_EQ(wait_for_outcome(handle), 0);
}

TEST(BlockingPool, AnIdleThreadTakesTheNextJobWithoutANewStart) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter));
  EXPECT_EQ(run_one(pool, 1), 1);
  // The outcome arrives before the thread is back in its wait. A submission in that gap would find
  // one queued job against zero idle threads and start a second thread.
  ASSERT_TRUE(eventually([&] { return pool.idle() == 1; }));
  EXPECT_EQ(run_one(pool, 2), 2);
  EXPECT_EQ(*counter.starts, 1);
}

TEST(BlockingPool, AThreadEndsAfterItsIdleTimeoutAndTheNextSubmissionStartsAnother) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter, 4, 30ms));
  EXPECT_EQ(run_one(pool, 1), 1);
  ASSERT_TRUE(eventually([&] { return pool.workers() == 0; }));
  EXPECT_EQ(run_one(pool, 2), 2);
  EXPECT_EQ(*counter.starts, 2);
}

TEST(BlockingPool, AThrowingWorkYieldsPanickedAndTheSameThreadRunsTheNextJob) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter));
  std::thread::id failed_on, next_on;
  auto [bad, bad_handle] = make_blocking_job([&failed_on]() -> int {
    failed_on = std::this_thread::get_id();
    throw std::runtime_error("decode failed");
  });
  pool.submit(std::move(bad));
  const BlockingOutcome<int> outcome = wait_for_outcome(bad_handle);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind, BlockingError::Kind::Panicked);
  EXPECT_EQ(outcome.error().message(), "the blocking job panicked");
  ASSERT_TRUE(eventually([&] { return pool.idle() == 1; }));

  auto [next, next_handle] = make_blocking_job([&next_on] { next_on = std::this_thread::get_id(); });
  pool.submit(std::move(next));
  EXPECT_TRUE(wait_for_outcome(next_handle).has_value());
  // Both ids are plain variables written on the pool thread. Each write comes before its outcome
  // is handed over under the slot's lock, so these reads do not race with it.
  EXPECT_EQ(next_on, failed_on);
  EXPECT_EQ(*counter.starts, 1);
}

TEST(BlockingPool, AHandleDroppedBeforeItsJobStartsMeansTheWorkIsNeverCalled) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter));
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::vector<BlockingHandle<int>> busy;
  for (int i = 0; i < 4; ++i) {
    auto [job, handle] = make_blocking_job([open] { open.wait(); return 0; });
    pool.submit(std::move(job));
    busy.push_back(std::move(handle));
  }
  std::atomic<bool> called = false;
  {
    // All four threads are held, so this job is still queued when the scope ends. The handle's
    // destructor then sets the shared flag that the job checks before calling its work.
    auto [job, handle] = make_blocking_job([&called] { called = true; return 0; });
    pool.submit(std::move(job));
  }  // handle dropped while the job waits in the queue
  // Queued behind the dropped job, so its outcome shows that the dropped one has been taken off
  // the queue.
  auto [last, last_handle] = make_blocking_job([] { return 9; });
  pool.submit(std::move(last));
  gate.set_value();
  EXPECT_EQ(wait_for_outcome(last_handle), 9);
  for (auto& handle : busy) EXPECT_EQ(wait_for_outcome(handle), 0);
  EXPECT_FALSE(called);
}

TEST(BlockingPool, WithNoThreadAtAllTheJobIsReleasedAndReportsNeverRan) {
  CountingStarter counter;
  counter.fail = true;
  BlockingPool pool(options_with(counter));
  std::atomic<bool> called = false;
  auto [job, handle] = make_blocking_job([&called] { called = true; return 1; });
  // A plain int is enough: the refused job is released inside submit(), so the waker runs on this
  // thread and has finished when submit() returns.
  int wakes = 0;
  EXPECT_TRUE(handle.poll(Waker([&wakes] { ++wakes; })).is_pending());
  pool.submit(std::move(job));
  EXPECT_EQ(wakes, 1);
  auto poll = handle.poll(Waker());
  ASSERT_TRUE(poll.is_ready());
  ASSERT_FALSE(poll.value());
  EXPECT_EQ(poll.value().error().kind, BlockingError::Kind::NeverRan);
  EXPECT_EQ(poll.value().error().message(),
            "the blocking job never ran: no pool thread could start");
  EXPECT_FALSE(called);
  EXPECT_EQ(pool.workers(), 0u);
}

TEST(BlockingPool, PollingBeforeTheEndIsPendingAndTheLatestWakerIsWokenOnce) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter));
  std::promise<void> gate;
  auto [job, handle] = make_blocking_job([open = gate.get_future().share()] {
    open.wait();
    return std::string("tile");
  });
  pool.submit(std::move(job));
  // The closed gate keeps the job unfinished over both polls. The second poll replaces the stored
  // waker, so the first is dropped unwoken.
  std::atomic<int> stale = 0, current = 0;
  EXPECT_TRUE(handle.poll(Waker([&] { ++stale; })).is_pending());
  EXPECT_TRUE(handle.poll(Waker([&] { ++current; })).is_pending());
  gate.set_value();
  // The outcome is stored before the waker is called, so once `current` is 1 the next poll must be
  // ready.
  ASSERT_TRUE(eventually([&] { return current == 1; }));
  auto poll = handle.poll(Waker());
  ASSERT_TRUE(poll.is_ready());
  EXPECT_EQ(poll.value(), "tile");
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(current, 1);
}

// An executor may poll a task as soon as its waker is woken, on the thread
// that woke it or another: here the wake polls from a second thread and
// waits for that poll a while, which it could not finish were the handle
// still held while waking. Both ends are checked: work that ran and a job
// released without running.
TEST(BlockingPool, AWakerMayPollTheHandleAgainAtOnce) {
  for (const bool thread_starts : {true, false}) {
    SCOPED_TRACE(thread_starts ? "the job runs" : "no thread can start");
    CountingStarter counter;
    counter.fail = !thread_starts;
    BlockingPool pool(options_with(counter));
    std::promise<void> gate;
    auto [job, handle] = make_blocking_job([open = gate.get_future().share()] {
      open.wait();
      return 7;
    });
    std::thread poller;
    std::optional<BlockingOutcome<int>> polled;
    bool polled_at_once = false;
    Notification woken;
    EXPECT_TRUE(handle.poll(Waker([&] {
                  // Shared, not local to the waker: should the wait below time out, the waker
                  // returns while the poller has yet to notify.
                  auto done = std::make_shared<Notification>();
                  poller = std::thread([&, done] {
                    auto poll = handle.poll(Waker());
                    if (poll.is_ready()) polled = std::move(poll.value());
                    done->notify();
                  });
                  polled_at_once = done->wait(2s);
                  woken.notify();
                })).is_pending());
    pool.submit(std::move(job));
    gate.set_value();
    ASSERT_TRUE(woken.wait());
    // `poller` is assigned inside the waker, so it can be joined only after `woken` is raised; the
    // join in turn ends the writes to `polled`.
    poller.join();
    EXPECT_TRUE(polled_at_once);
    ASSERT_TRUE(polled.has_value());
    EXPECT_EQ(*polled, thread_starts ? BlockingOutcome<int>(7)
                                     : std::unexpected(BlockingError{BlockingError::Kind::NeverRan}));
  }
}

// A task's waker faults when the UI loop it posts to has gone (a test
// harness torn down while a job runs): on the pool thread that fault is
// contained, the outcome is kept and the thread runs the next job.
TEST(BlockingPool, AWakerThatFaultsOnThePoolThreadLeavesTheOutcomeAndTheThread) {
  CountingStarter counter;
  BlockingPool pool(options_with(counter));
  std::promise<void> gate;
  auto [job, handle] = make_blocking_job([open = gate.get_future().share()] {
    open.wait();
    return 5;
  });
  pool.submit(std::move(job));
  std::atomic<int> wakes = 0;
  EXPECT_TRUE(handle.poll(Waker([&wakes] {
                ++wakes;
                throw std::runtime_error("no UI loop to post to");
              })).is_pending());
  gate.set_value();
  // An idle count of 1 shows that the thread outlived the throw and went back to waiting. It also
  // lets run_one reuse that thread instead of causing a second start.
  ASSERT_TRUE(eventually([&] { return wakes == 1 && pool.idle() == 1; }));
  EXPECT_EQ(wait_for_outcome(handle), 5);
  EXPECT_EQ(run_one(pool, 6), 6);
  EXPECT_EQ(*counter.starts, 1);
}

// Sets its flag when the work that holds it is released.
struct ReleaseProbe {
  std::shared_ptr<std::atomic<bool>> released;
  explicit ReleaseProbe(std::shared_ptr<std::atomic<bool>> flag) : released(std::move(flag)) {}
  // A moved-from probe holds a null pointer, so moving the work into the job does not set the
  // flag; destroying the last holder does.
  ReleaseProbe(ReleaseProbe&&) noexcept = default;
  ~ReleaseProbe() {
    if (released) *released = true;
  }
};

// A job released without running tells its handle from a destructor, on
// the submitting thread when no pool thread can start. The work goes first,
// as when the job runs, so the task that hears NeverRan finds what the work
// held let go of; and a waker that faults there is contained, as on a pool
// thread, instead of ending the process.
TEST(BlockingPool, AJobReleasedUnrunLetsGoOfItsWorkBeforeWakingAndContainsAFaultingWaker) {
  struct Case {
    const char* name;
    std::function<void(BlockingJob)> release;
  };
  CountingStarter failing;
  failing.fail = true;
  BlockingPool no_threads(options_with(failing));
  // Both ways destroy the job on this thread before release() returns, so the waker can write to
  // plain local variables.
  const Case cases[] = {
      {"no pool thread can start", [&](BlockingJob job) { no_threads.submit(std::move(job)); }},
      {"never submitted", [](BlockingJob job) { job = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::LogCapture capture;
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto [job, handle] = make_blocking_job([probe = ReleaseProbe(released)] { return 1; });
    int wakes = 0;
    bool released_at_wake = false;
    EXPECT_TRUE(handle.poll(Waker([&] {
                  ++wakes;
                  // Sampled inside the waker, because after release() returns the flag is true
                  // whichever went first. Members are destroyed in reverse order, so the work and
                  // its probe go before the notice that wakes.
                  released_at_wake = *released;
                  throw std::runtime_error("no UI loop to post to");
                })).is_pending());
    c.release(std::move(job));
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(released_at_wake);
    EXPECT_TRUE(capture.contains("the waker of a blocking job released without running panicked "
                                 "and was contained: no UI loop to post to"));
    auto poll = handle.poll(Waker());
    ASSERT_TRUE(poll.is_ready());
    EXPECT_EQ(poll.value(), std::unexpected(BlockingError{BlockingError::Kind::NeverRan}));
  }
}

TEST(BlockingApi, SpawnBlockingRunsOnANamedPoolThread) {
  auto handle = spawn_blocking([] {
    // Sixteen bytes hold the longest Linux thread name, 15 characters, and its terminator;
    // "orv-blocking" takes 12.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    return std::string(buffer);
  });
  EXPECT_EQ(wait_for_outcome(handle), "orv-blocking");
}

}  // namespace
}  // namespace orv_async

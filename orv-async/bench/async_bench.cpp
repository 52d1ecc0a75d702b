// The cost of scheduling and cancelling a timer (lock, heap push, map
// insert), and the round trip of a tiny pool job to an idle worker, against
// a bare condition-variable ping-pong between two threads.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "blocking_pool.hpp"
#include "orv/async/blocking.hpp"
#include "timer_service.hpp"

namespace {

using namespace std::chrono_literals;

void BM_ScheduleAndCancelTimer(benchmark::State& state) {
  orv_async::TimerService service;
  for (auto _ : state) {
    const auto id = service.schedule(1h, [] {});
    service.cancel(id);
  }
}

// Waits for one wake of a waker, reusable across iterations.
struct Signal {
  std::mutex mutex;
  std::condition_variable cv;
  bool raised = false;
  void raise() {
    std::lock_guard lock(mutex);
    raised = true;
    cv.notify_one();
  }
  void wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return raised; });
    raised = false;
  }
};

void BM_PoolJobRoundTrip(benchmark::State& state) {
  orv_async::BlockingPool pool;
  Signal signal;
  const orv_async::Waker waker([&signal] { signal.raise(); });
  for (auto _ : state) {
    auto [job, handle] = orv_async::make_blocking_job([] { return 1; });
    if (handle.poll(waker).is_pending()) {
      pool.submit(std::move(job));
      signal.wait();
    }
    benchmark::DoNotOptimize(handle.poll(waker));
  }
}

void BM_ConditionVariablePingPong(benchmark::State& state) {
  Signal to_worker, to_main;
  std::atomic<bool> stop = false;
  std::thread worker([&] {
    for (;;) {
      to_worker.wait();
      if (stop) return;
      to_main.raise();
    }
  });
  for (auto _ : state) {
    to_worker.raise();
    to_main.wait();
  }
  stop = true;
  to_worker.raise();
  worker.join();
}

}  // namespace

BENCHMARK(BM_ScheduleAndCancelTimer);
BENCHMARK(BM_PoolJobRoundTrip)->UseRealTime();
BENCHMARK(BM_ConditionVariablePingPong)->UseRealTime();

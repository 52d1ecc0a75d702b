#pragma once
// The state behind schedule_async_timer: a min-heap of (deadline, id), the
// callbacks still pending, and the one thread that runs them. The process
// uses one instance that is never destroyed; tests make their own with a
// fake clock or a failing thread start.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "orv/async/timer.hpp"
#include "thread_start.hpp"

namespace orv_async {

using TimerClock = std::chrono::steady_clock;

struct TimerOptions {
  std::function<TimerClock::time_point()> now = [] { return TimerClock::now(); };
  ThreadStarter start_thread = start_detached_thread;
};

class TimerService {
 public:
  explicit TimerService(TimerOptions options = {});
  // Stops the thread and waits for it; pending callbacks are released.
  ~TimerService();
  TimerService(const TimerService&) = delete;
  TimerService& operator=(const TimerService&) = delete;

  TimerId schedule(std::chrono::nanoseconds delay, TimerCallback callback);
  void cancel(TimerId id);
  // Heap entries, cancelled ones still waiting included.
  std::size_t queued_entries();

  // The process-wide instance, created on first use.
  static TimerService& process();

 private:
  struct Entry {
    TimerClock::time_point deadline;
    TimerId id;
  };
  void run();

  TimerOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable stopped_;
  std::vector<Entry> heap_;
  std::unordered_map<TimerId, TimerCallback> callbacks_;
  TimerId last_id_ = 0;
  bool started_ = false;
  bool thread_done_ = false;
  bool stopping_ = false;
};

}  // namespace orv_async

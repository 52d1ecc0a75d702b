#pragma once
// A cross-thread post loop standing in for the UI thread's message loop in
// tests of posters and timers. Any thread may post; only the thread that
// created the loop runs it. Posted tasks run first in, first out; delayed
// tasks run once their delay has passed, earliest first, ties in post order.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::testing {

class UiLoop {
 public:
  using Task = std::move_only_function<void()>;
  using Clock = std::chrono::steady_clock;

  UiLoop();
  ~UiLoop();
  UiLoop(const UiLoop&) = delete;
  UiLoop& operator=(const UiLoop&) = delete;

  // Any thread.
  void post(Task task);
  void post_delayed(std::chrono::milliseconds delay, Task task);
  // Posted tasks not yet run, delayed ones included.
  std::size_t queued() const;

  // The owning thread only (others fault with std::logic_error). A task's
  // exception passes to the caller; the tasks after it stay queued.
  //
  // Runs every ready task, including those posted meanwhile, without
  // waiting for delayed ones; answers how many ran.
  std::size_t run_until_idle();
  // Runs tasks as they arrive or fall due until `done()` holds (checked
  // after every task) or `timeout` has passed; answers whether `done()` held.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  std::thread::id owner() const { return owner_; }

 private:
  struct Delayed {
    Clock::time_point due;
    std::uint64_t order;
    Task task;
  };

  void check_owner() const;
  // The next task to run now, or an empty task when none is ready.
  Task take_ready(std::unique_lock<std::mutex>& lock);

  std::thread::id owner_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> ready_;
  std::vector<Delayed> delayed_;  // a min-heap on (due, order)
  std::uint64_t next_order_ = 0;
};

}  // namespace orv::testing

#pragma once
// The state behind blocking_submit: a FIFO of jobs and the counts of started
// and idle threads. The process uses one instance that is never destroyed;
// tests make their own with a chosen processor count, a short idle time-out
// or a failing thread start.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "orv/async/blocking.hpp"
#include "thread_start.hpp"

namespace orv_async {

struct PoolOptions {
  unsigned processors = std::thread::hardware_concurrency();
  ThreadStarter start_thread = start_detached_thread;
  std::chrono::milliseconds idle_timeout{2000};
};

class BlockingPool {
 public:
  explicit BlockingPool(PoolOptions options = {});
  // Stops the threads after their current job and waits for them; queued
  // jobs are released without running.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  void submit(BlockingJob job);

  // The most threads a pool starts for `processors` logical processors
  // (0: the system reported none).
  static unsigned maximum_for(unsigned processors);
  unsigned maximum() const { return maximum_; }
  unsigned workers();
  unsigned idle();

  static BlockingPool& process();

 private:
  void work();

  PoolOptions options_;
  const unsigned maximum_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable exited_;
  std::deque<BlockingJob> queue_;
  unsigned workers_ = 0;
  unsigned idle_ = 0;
  bool stopping_ = false;
};

}  // namespace orv_async

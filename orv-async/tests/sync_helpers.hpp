#pragma once
// Small synchronisation helpers for tests that cross threads.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "orv/testing/eventually.hpp"

namespace orv_async::test {

// A flag one thread raises and another waits for (with a generous bound, so
// a fault shows as a failure instead of a hung suite).
class Notification {
 public:
  void notify() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    cv_.notify_all();
  }
  bool wait(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, bound, [this] { return raised_; });
  }
  bool raised() {
    std::lock_guard lock(mutex_);
    return raised_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool raised_ = false;
};

using orv::testing::eventually;

}  // namespace orv_async::test

#pragma once
// Holds a step that runs on a thread of its own at a chosen point until the
// test's thread lets it go, so that the test can act while the step is
// there: a deterministic way into the gaps between a step's checks and its
// sends.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv_part_http::simulation::testing {

class ThreadGate {
 public:
  // On any thread but the one that made the gate: stops until released.
  void pass() {
    if (std::this_thread::get_id() == owner_) return;
    std::unique_lock lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }
  // False when no step stopped within ten seconds.
  bool wait_until_stopped() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return stopped_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
  bool released_ = false;
};

}  // namespace orv_part_http::simulation::testing

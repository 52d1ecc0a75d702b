#pragma once
// A clock that moves only when its owner says so (tests, deterministic
// runs of a simulated network). Callbacks due at the same
// instant run in the order they were scheduled; callbacks run without the
// clock's lock, so they may schedule more.

#include <map>
#include <mutex>
#include <utility>

#include "orv/http/client/clock.hpp"

namespace orv_part_http::simulation {

class ManualClock final : public client::Clock {
 public:
  client::Duration now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void schedule(client::Duration delay, std::move_only_function<void()> callback) override {
    std::lock_guard lock(mutex_);
    due_.emplace(std::pair{client::later_by(now_, std::max(delay, client::Duration::zero())), next_++},
                 std::move(callback));
  }

  // Moves time forward by `step`, running every callback that falls due on the way.
  void advance(client::Duration step) {
    client::Duration target;
    {
      std::lock_guard lock(mutex_);
      target = client::later_by(now_, step);
    }
    while (run_next(target)) {
    }
    std::lock_guard lock(mutex_);
    now_ = target;
  }

  // Runs callbacks until none is left, however far in the future.
  void run_all() {
    while (run_next(client::Duration::max())) {
    }
  }

  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return due_.size();
  }

 private:
  bool run_next(client::Duration limit) {
    std::move_only_function<void()> callback;
    {
      std::lock_guard lock(mutex_);
      if (due_.empty() || due_.begin()->first.first > limit) return false;
      auto first = due_.begin();
      now_ = std::max(now_, first->first.first);
      callback = std::move(first->second);
      due_.erase(first);
    }
    callback();
    return true;
  }

  std::mutex mutex_;
  client::Duration now_{};
  std::uint64_t next_ = 0;
  std::map<std::pair<client::Duration, std::uint64_t>, std::move_only_function<void()>> due_;
};

}  // namespace orv_part_http::simulation

/*
 * Completes a future after a delay that starts at the first poll, not at construction. The posted
 * callback co-owns the state, so it can outlive the Sleep.
 */
#include "orv/core/present/sleep.hpp"

#include <mutex>
#include <optional>

#include "orv/reactive/poster.hpp"

namespace orv_core::present {

struct Sleep::Shared {
  std::mutex lock;
  std::optional<orv_async::Waker> waker;
  bool done = false;  // written and read on the UI thread only
};

Sleep::Sleep(std::uint32_t delay_ms) : shared_(std::make_shared<Shared>()), delay_ms_(delay_ms) {}

orv_async::Poll<shell::Done> Sleep::poll(const orv_async::Waker& waker) {
  if (shared_->done) return shell::done;
  {
    std::lock_guard guard(shared_->lock);
    shared_->waker = waker;
  }
  // Later polls only refresh the waker; the timer is posted once.
  if (!std::exchange(started_, true)) {
    orv_reactive::post_delayed(delay_ms_, [shared = shared_] {
      shared->done = true;
      std::optional<orv_async::Waker> woken;
      {
        std::lock_guard guard(shared->lock);
        woken = std::exchange(shared->waker, std::nullopt);
      }
      // Woken after the lock is released, since a poll made from here takes it again.
      if (woken) woken->wake();
    });
  }
  return orv_async::pending;
}

}  // namespace orv_core::present

/*
 * Drives a loop without a display: opening a window does nothing and succeeds, and waiting blocks
 * on a condition variable until a wake or the timeout.
 */
#include "orv/ui/headless_driver.hpp"

#include "orv/ui/loop.hpp"

namespace orv_ui {

HeadlessDriver::HeadlessDriver(HeadlessOptions options) : monitors_(std::move(options.monitors)) {
  if (options.virtual_clock) {
    auto clock = std::make_unique<VirtualClock>();
    // The raw pointer is taken before the move below; it stays valid while clock_ holds the
    // object.
    virtual_clock_ = clock.get();
    clock_ = std::move(clock);
  } else {
    clock_ = std::make_unique<SteadyClock>();
  }
}

std::unique_ptr<HeadlessDriver> make_headless_driver(HeadlessOptions options) {
  return std::make_unique<HeadlessDriver>(std::move(options));
}

std::expected<void, UiError> HeadlessDriver::open_window(Window&) { return {}; }

// The flag makes a wake sent before the wait count, and several such wakes end just one wait. A
// negative timeout waits without limit.
void HeadlessDriver::wait(Loop&, std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  auto woken = [&] { return wake_pending_; };
  if (timeout.count() < 0) woken_.wait(lock, woken);
  else woken_.wait_for(lock, timeout, woken);
  wake_pending_ = false;
}

void HeadlessDriver::wake() {
  {
    std::lock_guard lock(mutex_);
    wake_pending_ = true;
  }
  woken_.notify_one();
}

std::vector<Monitor> HeadlessDriver::monitors() const {
  std::lock_guard lock(mutex_);
  return monitors_;
}

void HeadlessDriver::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

}  // namespace orv_ui

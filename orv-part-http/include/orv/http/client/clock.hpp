#pragma once
// A time source an exchange can run its timers on instead of the process
// timer thread; a simulated network carries one so that its time-outs follow
// simulated time.

#include <functional>

#include "orv/http/client/metrics.hpp"

namespace orv_part_http::client {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Duration now() = 0;
  // Runs `callback` once `delay` has passed on this clock.
  virtual void schedule(Duration delay, std::move_only_function<void()> callback) = 0;
};

// `at + delay`, held at the ends of the range: a time-out too long to add to
// a clock's time never falls due, rather than wrapping round to the past.
constexpr Duration later_by(Duration at, Duration delay) {
  if (delay > Duration::zero() && at > Duration::max() - delay) return Duration::max();
  if (delay < Duration::zero() && at < Duration::min() - delay) return Duration::min();
  return at + delay;
}

}  // namespace orv_part_http::client

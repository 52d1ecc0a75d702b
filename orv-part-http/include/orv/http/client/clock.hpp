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

}  // namespace orv_part_http::client

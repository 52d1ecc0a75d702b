/*
 * Reads the standard monotonic clock as nanoseconds counted from that clock's own epoch.
 */
#include "orv/ui/clock.hpp"

#include <chrono>

namespace orv_ui {

std::int64_t SteadyClock::now_ns() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace orv_ui

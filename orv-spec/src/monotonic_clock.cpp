#include "orv/spec/monotonic_clock.hpp"

#include <chrono>

namespace orv_spec {

double monotonic_seconds() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point epoch = Clock::now();  // initialised once, thread-safely
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch);
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  return static_cast<double>(whole.count()) + static_cast<double>((elapsed - whole).count()) / 1e9;
}

}  // namespace orv_spec

/*
 * Measures seconds since a start point taken at static initialisation, on a clock that never runs
 * backwards.
 */
#include "orv/core/shell/monotonic_clock.hpp"

#include <chrono>

namespace orv_core::shell {
namespace {
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();
}  // namespace

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

}  // namespace orv_core::shell

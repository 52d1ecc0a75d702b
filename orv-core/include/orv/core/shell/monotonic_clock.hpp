#pragma once
// Seconds on the monotonic clock since a process-wide start instant: the
// time base of gesture timing and of timestamps taken outside a frame.

namespace orv_core::shell {

double monotonic_seconds();

}  // namespace orv_core::shell

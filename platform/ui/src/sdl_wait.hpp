#pragma once
// The loop's wait in the whole milliseconds SDL takes as an int. SDL waits
// for ever on any negative count, so a far deadline must not wrap to one:
// a post delayed by more than 24.8 days (the shim takes 32 unsigned bits)
// would never come due in an idle window. The longest wait SDL can hold is
// waited instead; the loop, woken, looks at the clock and waits again.

#include <chrono>
#include <limits>

namespace orv_ui {

// -1 (for ever) for a negative timeout; otherwise rounded up, so the loop
// never wakes just before a deadline only to wait a zero time for it.
constexpr int sdl_wait_ms(std::chrono::nanoseconds timeout) {
  if (timeout.count() < 0) return -1;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

}  // namespace orv_ui

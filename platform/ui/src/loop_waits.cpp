// The nested waits of captures: they let windows lay out, paint and present
// while the posted work a capture must not interleave with stays queued.

#include <algorithm>

#include "orv/ui/loop.hpp"

namespace orv_ui {

int Loop::pump_until_presented(int frames, std::chrono::milliseconds limit) {
  const bool still = clock().is_virtual();
  const std::int64_t deadline = clock().now_ns() + limit.count() * 1'000'000;
  std::int64_t next_frame = clock().now_ns();
  int seen = 0;
  while (seen < frames) {
    pump_excluding_posts();
    // Due timers only queue their work, which waits with the other posts.
    fire_due_timers();
    const std::int64_t now = clock().now_ns();
    if (still || now >= next_frame) {
      tick_frame_if_due();
      repaint();
      ++seen;
      next_frame = std::max(next_frame + kFrameIntervalNs, now);
      continue;
    }
    if (now >= deadline) break;
    driver_->wait(*this, std::chrono::nanoseconds(std::min(next_frame, deadline) - now));
  }
  return seen;
}

}  // namespace orv_ui

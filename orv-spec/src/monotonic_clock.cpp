#include "orv/spec/monotonic_clock.hpp"

#include <chrono>
#include <mutex>

namespace orv_spec {
namespace {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Never destroyed: other threads may still read the clock while exit
// destroys static objects.
struct Source {
  std::mutex mutex;
  MonotonicNowFn now = nullptr;  // null: the steady clock
  std::int64_t offset_ns = 0;    // added to the source's readings
  bool started = false;

  std::int64_t source_ns() const { return now ? now() : steady_ns(); }
  std::int64_t read_ns() const { return source_ns() + offset_ns; }
};

Source& source() {
  static Source* const state = new Source;
  return *state;
}

}  // namespace

double monotonic_seconds() {
  Source& s = source();
  std::lock_guard lock(s.mutex);
  if (!s.started) {  // the epoch: the first reading is zero
    s.started = true;
    s.offset_ns = -s.source_ns();
  }
  const std::int64_t elapsed = s.read_ns();
  return static_cast<double>(elapsed / 1'000'000'000) + static_cast<double>(elapsed % 1'000'000'000) / 1e9;
}

void set_monotonic_clock(MonotonicNowFn now) {
  Source& s = source();
  std::lock_guard lock(s.mutex);
  const std::int64_t reached = s.started ? s.read_ns() : 0;
  s.started = true;
  s.now = now;
  s.offset_ns = reached - s.source_ns();
}

}  // namespace orv_spec

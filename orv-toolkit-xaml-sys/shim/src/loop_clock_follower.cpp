#include "loop_clock_follower.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>

#include "orv/reactive/timer.hpp"
#include "orv/spec/monotonic_clock.hpp"
#include "orv/ui/clock.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_reactive::TimerClock;

// Never destroyed: worker threads may still set timers while exit destroys
// static objects.
struct Followed {
  std::mutex mutex;  // the loop goes only once no reading holds its clock
  const orv_ui::Clock* clock = nullptr;
  std::int64_t steady_offset_ns = 0;  // added to the loop's readings
};

Followed& followed() {
  static Followed* const state = new Followed;
  return *state;
}

TimerClock::time_point loop_now() {
  Followed& f = followed();
  std::lock_guard lock(f.mutex);
  if (!f.clock) return TimerClock::now();
  return TimerClock::time_point(std::chrono::nanoseconds(f.clock->now_ns() + f.steady_offset_ns));
}

std::int64_t loop_now_ns() { return loop_now().time_since_epoch() / std::chrono::nanoseconds(1); }

}  // namespace

void follow_loop_clock(const orv_ui::Clock& clock) {
  if (!clock.is_virtual()) return;
  Followed& f = followed();
  {
    std::lock_guard lock(f.mutex);
    f.clock = &clock;
    f.steady_offset_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(TimerClock::now().time_since_epoch()).count() -
        clock.now_ns();
  }
  orv_reactive::set_timer_clock(loop_now);
  orv_spec::set_monotonic_clock(loop_now_ns);
}

void stop_following_loop_clock() {
  Followed& f = followed();
  {
    std::lock_guard lock(f.mutex);
    if (!f.clock) return;
  }
  // While the loop's clock is still read: the steady clock carries on from
  // where it got to.
  orv_spec::set_monotonic_clock(nullptr);
  std::lock_guard lock(f.mutex);
  f.clock = nullptr;
  orv_reactive::set_timer_clock(nullptr);
}

}  // namespace orv_toolkit_xaml_sys::shim

#pragma once
// Delayed work waits in one process-wide timer list. What the delayed poster
// carries to the UI thread is only a handle; calling it there runs the due
// timers of that thread, its own entry first among equals.

#include <chrono>
#include <cstdint>

#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

using TimerClock = std::chrono::steady_clock;

// Where deadlines are read from: the steady clock, unless the UI loop runs on
// a virtual clock, which its host then installs here. The delayed poster
// measures its delays on the loop's clock, so the list must read that same
// clock: on another one a handle would look early and sweep up entries not
// yet due on the loop's clock. Null restores the steady clock.
using TimerNowFn = TimerClock::time_point (*)();
void set_timer_clock(TimerNowFn now);

class TimerHandle {
 public:
  TimerHandle(std::uint64_t id, TimerClock::time_point deadline) : id_(id), deadline_(deadline) {}

  std::uint64_t id() const { return id_; }
  TimerClock::time_point deadline() const { return deadline_; }
  // Runs the calling thread's due timers (and this handle's own entry).
  void operator()() const;

 private:
  std::uint64_t id_;
  TimerClock::time_point deadline_;
};

// Adds a timer entry for the calling thread, due `delay_ms` from now.
TimerHandle set_timeout(std::uint32_t delay_ms, OneShot callback);

// Runs, one at a time and without the list's lock held, every entry that
// carries `id` or belongs to the calling thread and is due by the later of
// now and `deadline`, earliest deadline first, ties by id.
void fire_due_timers(std::uint64_t id, TimerClock::time_point deadline);

}  // namespace orv_reactive

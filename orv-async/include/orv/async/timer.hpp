#pragma once
// Process-wide one-shot timers for code off the UI thread. Callbacks run on
// one background thread, "orv-timers", one at a time in deadline order (equal
// deadlines in scheduling order), never under the timer lock. Work for the UI
// thread must be posted from the callback.

#include <chrono>
#include <cstdint>
#include <functional>

namespace orv_async {

// Unique in the process: 1, 2, 3, ... in scheduling order; never 0.
using TimerId = std::uint64_t;
using TimerCallback = std::move_only_function<void()>;

// Runs `callback` on the timer thread once `delay` has passed on the
// monotonic clock. Negative delays count as zero; a delay too large for the
// clock saturates (the timer then never comes due). Any thread may call it.
TimerId schedule_async_timer(std::chrono::nanoseconds delay, TimerCallback callback);

// Saturating conversion, so "no time-out" passed as hours::max() is safe.
template <class Rep, class Period>
TimerId schedule_async_timer(std::chrono::duration<Rep, Period> delay, TimerCallback callback) {
  using std::chrono::nanoseconds;
  constexpr auto limit = std::chrono::duration_cast<std::chrono::duration<long double, std::nano>>(
      nanoseconds::max());
  const auto wanted = std::chrono::duration<long double, std::nano>(delay);
  const nanoseconds ns = wanted >= limit ? nanoseconds::max()
                         : wanted <= decltype(wanted)::zero()
                             ? nanoseconds::zero()
                             : std::chrono::duration_cast<nanoseconds>(delay);
  return schedule_async_timer(ns, std::move(callback));
}

// Forgets the timer's callback if it has not been taken for running yet;
// its captured values are destroyed on the calling thread, outside the timer
// lock. Does not wait for a callback that is already running. Unknown, run
// and already cancelled ids are ignored.
void cancel_async_timer(TimerId id);

}  // namespace orv_async

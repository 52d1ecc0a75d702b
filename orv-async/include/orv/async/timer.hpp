#pragma once
// Process-wide one-shot timers for code off the UI thread. Callbacks run on
// one background thread, "orv-timers", one at a time in deadline order (equal
// deadlines in scheduling order), never under the timer lock. Work for the UI
// thread must be posted from the callback.

#include <chrono>
#include <cstdint>
#include <functional>
#include <ratio>
#include <type_traits>
#include <utility>

namespace orv_async {

// Unique in the process: 1, 2, 3, ... in scheduling order; never 0.
using TimerId = std::uint64_t;
using TimerCallback = std::move_only_function<void()>;

// Runs `callback` on the timer thread once `delay` has passed on the
// monotonic clock. Negative delays count as zero; a delay too large for the
// clock saturates (the timer then never comes due). Any thread may call it.
TimerId schedule_async_timer(std::chrono::nanoseconds delay, TimerCallback callback);

namespace detail {

// `delay` in whole nanoseconds: none or less (NaN included) gives zero, too
// many for the clock gives the most. A whole count in a unit of whole
// nanoseconds is bounded and multiplied exactly; any other is converted
// through long double, so that no unit's conversion factor can overflow on
// the way (a plain duration_cast multiplies first).
template <class Rep, class Period>
constexpr std::chrono::nanoseconds saturating_nanoseconds(std::chrono::duration<Rep, Period> delay) {
  using std::chrono::nanoseconds;
  using Factor = std::ratio_divide<Period, std::nano>;
  if constexpr (std::is_integral_v<Rep> && Factor::den == 1) {
    const Rep count = delay.count();
    if (std::cmp_less_equal(count, 0)) return nanoseconds::zero();
    if (std::cmp_greater(count, nanoseconds::max().count() / Factor::num)) return nanoseconds::max();
    return nanoseconds(static_cast<nanoseconds::rep>(count) * Factor::num);
  } else {
    using Wide = std::chrono::duration<long double, std::nano>;
    constexpr long double limit = static_cast<long double>(nanoseconds::max().count());
    const long double wanted = std::chrono::duration_cast<Wide>(delay).count();
    if (!(wanted > 0)) return nanoseconds::zero();
    if (wanted >= limit) return nanoseconds::max();
    return nanoseconds(static_cast<nanoseconds::rep>(wanted));
  }
}

}  // namespace detail

// Saturating conversion, so "no time-out" passed as hours::max() is safe.
template <class Rep, class Period>
TimerId schedule_async_timer(std::chrono::duration<Rep, Period> delay, TimerCallback callback) {
  return schedule_async_timer(detail::saturating_nanoseconds(delay), std::move(callback));
}

// Forgets the timer's callback if it has not been taken for running yet;
// its captured values are destroyed on the calling thread, outside the timer
// lock. Does not wait for a callback that is already running. Unknown, run
// and already cancelled ids are ignored.
void cancel_async_timer(TimerId id);

}  // namespace orv_async

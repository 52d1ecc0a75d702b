#pragma once
// The clock animations, gestures and the map measure time with.

#include <cstdint>

namespace orv_spec {

// Seconds since the process-wide epoch: the first time any thread asked or
// installed a clock.
double monotonic_seconds();

// Where the seconds are read from: the steady clock, unless the UI loop runs
// on a virtual clock, which its host then installs here. Gestures and
// animations compare these readings with the loop's delays and frame times,
// so on a loop whose time jumps they must read that same time. `now` gives
// nanoseconds on its own clock from any thread; readings carry on from the
// last one at each change of clock, so they never go back. Null restores
// the steady clock.
using MonotonicNowFn = std::int64_t (*)();
void set_monotonic_clock(MonotonicNowFn now);

}  // namespace orv_spec

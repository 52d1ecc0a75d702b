#pragma once
// The clock animations and the map measure time with.

namespace orv_spec {

// Seconds since the process-wide epoch: the first time any thread asked.
double monotonic_seconds();

}  // namespace orv_spec

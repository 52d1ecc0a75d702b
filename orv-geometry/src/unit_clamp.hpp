#pragma once
// Clamping of colour components to 0..1, for input that may be out of range
// or not a number at all.

#include <algorithm>
#include <cmath>

namespace orv_geometry::detail {

// NaN counts as 0, like any value below the range.
inline double clamp_unit(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

}  // namespace orv_geometry::detail

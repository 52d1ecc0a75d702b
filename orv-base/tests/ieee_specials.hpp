#pragma once
// The special values the number tests feed every conversion and division.

#include <limits>

namespace orv_base::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace orv_base::testing

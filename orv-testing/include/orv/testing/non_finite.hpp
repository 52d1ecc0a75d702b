#pragma once
// The doubles that are not finite numbers, as tests feed them in.

#include <limits>

namespace orv::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace orv::testing

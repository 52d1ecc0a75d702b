#pragma once
// A double from outside as an integer type. The plain cast is undefined
// for NaN and for values beyond the type's range; here NaN gives 0, values
// beyond the range give its nearest end, and every other value truncates
// towards zero exactly as the cast does.

#include <cmath>
#include <concepts>
#include <limits>

namespace orv::number {

template <std::integral T>
T saturating_cast(double value) {
  if (std::isnan(value)) return 0;
  // The top end as a double may round up past the range (2^63 for 64 bits),
  // so reaching it already saturates.
  constexpr double kLowest = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double kHighest = static_cast<double>(std::numeric_limits<T>::max());
  if (value <= kLowest) return std::numeric_limits<T>::min();
  if (value >= kHighest) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace orv::number

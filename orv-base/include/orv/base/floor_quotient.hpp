#pragma once
// Integer division rounded down, where the built-in division rounds toward
// zero: a count of whole periods before a negative offset (days before
// 1970, tiles west of the antimeridian) is one more than the truncated one.

#include <cstdint>

namespace orv::number {

// The largest integer not above a / b; b must not be 0, nor -1 with the
// lowest a (whose quotient does not fit).
inline std::int64_t floor_quotient(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace orv::number

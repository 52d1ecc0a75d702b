#pragma once
// The IEEE quotient a / b, a zero divisor included: an infinity signed by
// both operands, or NaN for 0 / 0 and NaN / 0. The zero divisor is answered
// without dividing, so that the undefined-behaviour checks, which report
// every division by zero, stay on for the divisions that are not meant to.

#include <cmath>
#include <limits>

namespace orv::number {

inline double quotient(double a, double b) {
  if (b != 0 || std::isnan(b)) return a / b;
  if (a == 0 || std::isnan(a)) return std::numeric_limits<double>::quiet_NaN();
  return std::signbit(a) == std::signbit(b) ? std::numeric_limits<double>::infinity()
                                            : -std::numeric_limits<double>::infinity();
}

}  // namespace orv::number

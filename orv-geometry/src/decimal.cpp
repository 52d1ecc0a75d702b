#include "orv/geometry/decimal.hpp"

#include <charconv>
#include <cmath>

namespace orv_geometry {

void append_plain_decimal(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // The longest shortest-fixed form is well under 400 characters: "-0.",
  // 323 zeros and the digits of the smallest subnormal.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, result.ptr);
}

std::string plain_decimal(double value) {
  std::string out;
  append_plain_decimal(out, value);
  return out;
}

}  // namespace orv_geometry

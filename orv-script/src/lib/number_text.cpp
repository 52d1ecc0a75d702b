#include "number_text.hpp"

#include <charconv>
#include <cmath>

namespace orv_script {

std::string plain_number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // A fixed-notation double needs at most 309 digits before the point and
  // 767 after it.
  char buffer[1100];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "nan";
  return std::string(buffer, end);
}

}  // namespace orv_script

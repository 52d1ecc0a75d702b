#include "orv/piece_map/expression/number_text.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>

namespace orv_piece_map::expression {

std::string number_to_string(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0) return "0";
  const double magnitude = std::fabs(x);
  std::array<char, 400> buffer{};
  if (std::trunc(x) == x && magnitude < 1e21) {
    // Every integral double below 1e21 printed with all its digits.
    return fmt::format("{:.0f}", x);
  }
  if (magnitude >= 1e-6 && magnitude < 1e21) {
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed);
    (void)ec;
    return std::string(buffer.data(), end);
  }
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::scientific);
  (void)ec;
  // to_chars pads the exponent to two digits ("1e-07"); the language does not.
  std::string text(buffer.data(), end);
  const auto e = text.find('e');
  std::size_t digits = e + 2;
  while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  return text;
}

}  // namespace orv_piece_map::expression

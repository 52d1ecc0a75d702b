/*
 * Reads a colour by first choosing between two forms: a text made only of hexadecimal digits goes
 * to the hexadecimal reader, anything else to the decimal one. The choice is final, so "12345"
 * gives nothing and is not tried as a number.
 */
#include "orv/geometry/color_parse.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "orv/base/number.hpp"
#include "orv/base/hex.hpp"
#include "orv/base/utf8.hpp"
#include "unit_clamp.hpp"
#include "white_space.hpp"

namespace orv_geometry {
namespace {

// The caller has checked that every character is a hexadecimal digit. Dividing one digit by 15
// equals doubling it: 8 / 15 is the same as 0x88 / 255.
std::optional<Rgba> parse_hex(std::string_view digits) {
  auto nibble = [&](std::size_t i) { return orv::hex_digit_value(digits[i]) / 15.0; };
  auto pair = [&](std::size_t i) {
    return (orv::hex_digit_value(digits[2 * i]) * 16 + orv::hex_digit_value(digits[2 * i + 1])) / 255.0;
  };
  switch (digits.size()) {
    case 3: return Rgba{nibble(0), nibble(1), nibble(2), 1};
    case 4: return Rgba{nibble(0), nibble(1), nibble(2), nibble(3)};
    case 6: return Rgba{pair(0), pair(1), pair(2), 1};
    case 8: return Rgba{pair(0), pair(1), pair(2), pair(3)};
    default: return std::nullopt;
  }
}

std::optional<Rgba> parse_numbers(std::string_view text) {
  // The preset 1 is the alpha when only three numbers are given.
  std::array<double, 4> values{0, 0, 0, 1};
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Skip a run of white space, then take everything up to the next one.
    std::size_t start = pos;
    while (start < text.size()) {
      std::size_t next = start;
      // decode moves next past one whole character, which may be several bytes; start follows only
      // when that character is white space.
      if (!detail::is_white_space(orv::utf8::decode(text, next))) break;
      start = next;
    }
    if (start == text.size()) break;
    std::size_t end = start;
    while (end < text.size()) {
      std::size_t next = end;
      if (detail::is_white_space(orv::utf8::decode(text, next))) break;
      end = next;
    }
    pos = end;
    if (count == values.size()) return std::nullopt;
    auto value = orv::number::parse_double(text.substr(start, end - start),
                                           {.allow_plus = true, .allow_inf_nan = true});
    if (!value) return std::nullopt;
    values[count++] = detail::clamp_unit(*value);
  }
  if (count < 3) return std::nullopt;
  return Rgba{values[0], values[1], values[2], values[3]};
}

}  // namespace

std::optional<Rgba> parse_color(std::string_view text) {
  std::string_view trimmed = detail::trim_white_space(text);
  std::string_view digits = trimmed;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  bool all_hex = !digits.empty() &&
                 std::all_of(digits.begin(), digits.end(), [](char c) { return orv::hex_digit_value(c) >= 0; });
  if (all_hex) return parse_hex(digits);
  // The "#" is still in this text, so "#0.5 0 0" fails as a number.
  return parse_numbers(trimmed);
}

}  // namespace orv_geometry

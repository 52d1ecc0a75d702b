#pragma once
// "number-format": a fixed, locale-free rendering with "," grouping, "."
// decimals, a built-in currency table and unit suffixes.

#include <optional>
#include <string>
#include <string_view>

namespace orv_piece_map::expression {

// Fraction-digit counts above this are clamped: the counts come from style
// documents and feature data, and each digit is allocated.
inline constexpr std::size_t kMaxFractionDigits = 100;

std::string format_number(double number, std::optional<std::string_view> currency,
                          std::optional<std::string_view> unit, std::optional<double> min_fraction_digits,
                          std::optional<double> max_fraction_digits);

}  // namespace orv_piece_map::expression

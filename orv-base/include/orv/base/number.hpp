#pragma once
// Locale-independent number reading and writing. Parsing never consults the
// process locale; formatting gives the shortest text that reads back to the
// same double.

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace orv::number {

struct DoubleSyntax {
  bool allow_plus = false;      // a leading "+"
  bool allow_inf_nan = false;   // "inf", "infinity", "nan" (any case, with sign)
  bool allow_whitespace = false;  // leading and trailing ASCII blanks
};

// The whole text must be a decimal number ("1", "-2.5", "1e-3", ".5", "5.").
std::optional<double> parse_double(std::string_view text, DoubleSyntax syntax = {});

// The whole text must be a decimal integer that fits in T; "+" when allowed.
template <std::integral T>
std::optional<T> parse_int(std::string_view text, bool allow_plus = false) {
  if (allow_plus && !text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Shortest round-trip form: "1", "0.1", "1e+21", "-0", "inf", "nan".
std::string format_shortest(double value);
// Shortest round-trip form of a float (32-bit) value.
std::string format_shortest(float value);

}  // namespace orv::number

#include "orv/base/number.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "orv/base/ascii.hpp"

namespace orv::number {
namespace {

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                           text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// For a decimal past a double's range: whether it is below the smallest
// one rather than above the largest. That depends on the power of ten of
// its first significant digit, whatever the sign of the exponent.
bool below_range(std::string_view decimal) {
  const std::size_t e = decimal.find_first_of("eE");
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = decimal.substr(e + 1);
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    for (char c : digits) exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  const std::string_view mantissa = decimal.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::string_view integer = mantissa.substr(0, point);
  std::int64_t leading;  // the first significant digit stands for 10^(leading - 1)
  if (const std::size_t first = integer.find_first_not_of('0'); first != std::string_view::npos) {
    leading = static_cast<std::int64_t>(integer.size() - first);
  } else {
    const std::string_view fraction = mantissa.substr(std::min(point + 1, mantissa.size()));
    leading = -static_cast<std::int64_t>(std::min(fraction.find_first_not_of('0'), fraction.size()));
  }
  return exponent + leading <= 0;
}

}  // namespace

std::optional<double> parse_double(std::string_view text, DoubleSyntax syntax) {
  if (syntax.allow_whitespace) text = trim_blanks(text);
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    if (body.front() == '+' && !syntax.allow_plus) return std::nullopt;
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;

  if (syntax.allow_inf_nan) {
    if (ascii::equals_ignoring_case(body, "inf") || ascii::equals_ignoring_case(body, "infinity"))
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    if (ascii::equals_ignoring_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  }
  // from_chars accepts "inf"/"nan" and hex forms on its own: admit only
  // digits, one point and an exponent.
  const char first = body.front();
  if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '.')) return std::nullopt;
  bool digits = false;
  for (char c : body) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits = true;
    if (c == 'e' || c == 'E') break;
  }
  if (!digits) return std::nullopt;

  double value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                   std::chars_format::general);
  if (end != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero, like strtod.
    value = below_range(body) ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

template <class F>
static std::string format_any(F value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;
  return std::string(buffer.data(), end);
}

std::string format_shortest(double value) { return format_any(value); }
std::string format_shortest(float value) { return format_any(value); }

}  // namespace orv::number

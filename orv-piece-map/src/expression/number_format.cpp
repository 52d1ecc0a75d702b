/*
 * Formats a number as text with grouped thousands, a bounded count of fraction digits and an
 * optional currency prefix or unit suffix. format_number first settles the smallest and largest
 * digit counts, then rounds, trims and pads the decimal text, and groups the integer part last,
 * since rounding can lengthen it. The tables are read-only data, and increment does the carrying
 * on digit strings.
 */
#include "orv/piece_map/expression/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "orv/piece_map/expression/number_text.hpp"

namespace orv_piece_map::expression {

namespace {

struct Currency {
  std::string_view code, prefix;
  std::size_t digits;
};

constexpr std::array<Currency, 10> kCurrencies = {{
    {"USD", "$", 2}, {"EUR", "€", 2}, {"GBP", "£", 2}, {"JPY", "¥", 0}, {"CNY", "CN¥", 2},
    {"INR", "₹", 2}, {"KRW", "₩", 0}, {"CAD", "CA$", 2}, {"AUD", "A$", 2}, {"CHF", "CHF\u00A0", 2},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kUnits = {{
    {"day", " days"},          {"mile", " mi"},          {"foot", " ft"},
    {"inch", " in"},           {"yard", " yd"},          {"gram", " g"},
    {"hour", " hr"},           {"byte", " byte"},        {"meter", " m"},
    {"pound", " lb"},          {"liter", " L"},          {"second", " sec"},
    {"minute", " min"},        {"degree", " deg"},       {"celsius", "°C"},
    {"percent", "%"},          {"kilogram", " kg"},      {"kilobyte", " kB"},
    {"megabyte", " MB"},       {"gigabyte", " GB"},      {"kilometer", " km"},
    {"centimeter", " cm"},     {"millimeter", " mm"},    {"fahrenheit", "°F"},
    {"milliliter", " mL"},     {"mile-per-hour", " mph"}, {"meter-per-second", " m/s"},
    {"kilometer-per-hour", " km/h"},
}};

// Turns a requested count into a usable one: NaN and negative numbers give 0, fractions are cut
// off (2.9 gives 2), and large values stop at kMaxFractionDigits. The bounds are tested before the
// cast, which is undefined for values out of range.
std::size_t digit_count(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  return v >= static_cast<double>(kMaxFractionDigits) ? kMaxFractionDigits : static_cast<std::size_t>(v);
}

// Adds one to the last digit of `digits`, carrying leftward; true when the
// carry ran off the front.
bool increment(std::string& digits) {
  // An empty string returns true at once, so with no fraction digits left the carry passes
  // straight to the integer part.
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

std::string format_number(double number, std::optional<std::string_view> currency,
                          std::optional<std::string_view> unit, std::optional<double> min_fraction_digits,
                          std::optional<double> max_fraction_digits) {
  std::string prefix, suffix;
  std::size_t default_min = 0, default_max = 3;
  // A currency takes precedence, and a unit given with it is ignored. A code missing from the
  // table is shown itself, followed by a no-break space, with two fraction digits.
  if (currency) {
    std::size_t digits = 2;
    prefix = std::string(*currency) + "\u00A0";
    for (const auto& c : kCurrencies) {
      if (c.code == *currency) {
        prefix = c.prefix;
        digits = c.digits;
      }
    }
    default_min = default_max = digits;
  } else if (unit) {
    suffix = " " + std::string(*unit);
    for (const auto& [id, text] : kUnits)
      if (id == *unit) suffix = text;
  }
  std::size_t min_digits = default_min, max_digits = default_max;
  // Keeps min_digits <= max_digits in each branch. If both are given, the maximum is raised to the
  // minimum. If only one is given, the default for the other yields: USD with a maximum of 0
  // lowers its minimum from 2 to 0.
  if (min_fraction_digits && max_fraction_digits) {
    min_digits = digit_count(*min_fraction_digits);
    max_digits = std::max(digit_count(*max_fraction_digits), min_digits);
  } else if (min_fraction_digits) {
    min_digits = digit_count(*min_fraction_digits);
    max_digits = std::max(min_digits, default_max);
  } else if (max_fraction_digits) {
    max_digits = digit_count(*max_fraction_digits);
    min_digits = std::min(default_min, max_digits);
  }

  const std::string sign = number < 0 ? "-" : "";
  const double magnitude = std::fabs(number);
  // Infinity and NaN have no digits to round or group, but they keep the prefix and suffix.
  if (!std::isfinite(magnitude)) return sign + prefix + number_to_string(magnitude) + suffix;

  std::string text = number_to_string(magnitude);
  if (text.find('e') != std::string::npos) {
    // Exponent form: write all digits, correctly rounded from the exact value.
    std::vector<char> buffer(330 + max_digits);
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                   std::chars_format::fixed, static_cast<int>(max_digits));
    text = ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
  }
  const std::size_t dot = text.find('.');
  std::string integer = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);

  // Rounds half up, away from zero because the sign is held apart, and on the decimal text: 1.005
  // at two digits gives 1.01. For 9.96 at one digit, "9" carries to "0", the integer "9" carries
  // to "0" as well, and a "1" goes in front to make 10.
  if (fraction.size() > max_digits) {
    const bool round_up = fraction[max_digits] >= '5';
    fraction.resize(max_digits);
    if (round_up && increment(fraction) && increment(integer)) integer.insert(0, "1");
  }
  while (fraction.size() > min_digits && fraction.back() == '0') fraction.pop_back();
  if (fraction.size() < min_digits) fraction.append(min_digits - fraction.size(), '0');

  std::string grouped;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (i > 0 && (integer.size() - i) % 3 == 0) grouped += ',';
    grouped += integer[i];
  }
  if (!fraction.empty()) grouped += "." + fraction;
  return sign + prefix + grouped + suffix;
}

}  // namespace orv_piece_map::expression

// Random numbers and options for "number-format", compared with a plain
// model of the formatting rules: the shortest decimal (or, in exponent
// range, the exactly rounded fixed text), half-up rounding on its digits,
// the fraction-digit limits and the currency and unit affixes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "orv/piece_map/expression/number_format.hpp"
#include "orv/piece_map/expression/number_text.hpp"
#include "orv/testing/model_seeds.hpp"

namespace {

using orv_piece_map::expression::format_number;
using orv_piece_map::expression::kMaxFractionDigits;
using orv_piece_map::expression::number_to_string;

// Shortest %.*e text that reads back to x, as digits and a decimal exponent.
void shortest_digits(double x, std::string& digits, int& exponent) {
  char buffer[64];
  // Precision p prints p + 1 significant digits, so the last pass prints 17, enough to read back
  // any double; the buffer is therefore right even if the loop never breaks. For 0.125 it stops at
  // "1.25e-01", giving digits "125" and exponent -1.
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  const std::string text = buffer;
  const std::size_t e = text.find('e');
  digits.clear();
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  exponent = std::atoi(text.c_str() + e + 1);
}

// The shortest positional decimal of a positive finite x, or the fixed text
// with `max` fraction digits in the exponent range.
std::string decimal_text(double x, std::size_t max) {
  // Room for the 309 integer digits of the largest double plus the point and `max` fraction
  // digits, which the caller has already limited.
  char buffer[800];
  // Zero must leave here, or the small-number branch below would take it.
  if (x == std::trunc(x) && x < 1e21) {
    std::snprintf(buffer, sizeof buffer, "%.0f", x);
    return buffer;
  }
  // printf rounds the exact binary value to `max` digits here, so the caller finds nothing left to
  // cut: 1.5e-7 with max 3 is "0.000".
  if (x < 1e-6 || x >= 1e21) {
    std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(max), x);
    return buffer;
  }
  std::string digits;
  int exponent = 0;
  shortest_digits(x, digits, exponent);
  // 0.005 has digits "5" and exponent -3, so point is -2 and two zeros go in front: "0.005". 99.95
  // has digits "9995" and point 2, so it splits after "99".
  const int point = exponent + 1;  // digits before the point
  if (point <= 0) return "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  if (point >= static_cast<int>(digits.size()))
    return digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  return digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
}

// Turns a requested digit count into a usable one: NaN, zero and negatives give 0, 2.9 is cut to
// 2, and large values or infinity give the maximum. The limit is tested before the cast because
// converting an out-of-range double to an integer is undefined.
std::size_t count_of(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  return v >= static_cast<double>(kMaxFractionDigits) ? kMaxFractionDigits : static_cast<std::size_t>(v);
}

// Works on decimal text throughout: it picks the affixes, settles the digit limits, rounds the
// digits by hand, then trims, pads and groups them. It takes only the digit maximum from the code
// under test, so the two results are reached independently.
std::string model(double number, std::optional<std::string> currency, std::optional<std::string> unit,
                  std::optional<double> min_given, std::optional<double> max_given) {
  struct Affix {
    const char* id;
    const char* text;
    std::size_t digits;
  };
  static const Affix currencies[] = {{"USD", "$", 2},  {"EUR", "€", 2},   {"GBP", "£", 2},  {"JPY", "¥", 0},
                                     {"CNY", "CN¥", 2}, {"INR", "₹", 2},  {"KRW", "₩", 0},  {"CAD", "CA$", 2},
                                     {"AUD", "A$", 2},  {"CHF", "CHF\u00A0", 2}};
  static const Affix units[] = {{"day", " days", 0},        {"mile", " mi", 0},      {"celsius", "°C", 0},
                                {"percent", "%", 0},        {"kilometer", " km", 0}, {"fahrenheit", "°F", 0},
                                {"kilometer-per-hour", " km/h", 0}, {"byte", " byte", 0}};
  std::string prefix, suffix;
  std::size_t default_min = 0, default_max = 3;
  // A currency wins when both are given; the unit is then ignored. Codes match exactly, so "usd"
  // is unknown and keeps its own text, a no-break space and two digits.
  if (currency) {
    prefix = *currency + "\u00A0";
    default_min = default_max = 2;
    for (const Affix& c : currencies)
      if (*currency == c.id) prefix = c.text, default_min = default_max = c.digits;
  } else if (unit) {
    suffix = " " + *unit;
    for (const Affix& u : units)
      if (*unit == u.id) suffix = u.text;
  }
  std::size_t min = default_min, max = default_max;
  // With both limits given the minimum wins a conflict: min 5 and max 2 become 5 and 5.
  if (min_given && max_given) {
    min = count_of(*min_given);
    max = std::max(count_of(*max_given), min);
  } else if (min_given) {
    min = count_of(*min_given);
    max = std::max(min, default_max);
  } else if (max_given) {
    // A lone maximum pulls the default minimum down with it: USD with max 0 shows 12.5 as "$13".
    max = count_of(*max_given);
    min = std::min(default_min, max);
  }
  // The sign comes from the number before rounding, so -0.0001 at three digits is "-0", while -0.0
  // and NaN get no sign.
  const std::string sign = number < 0 ? "-" : "";
  if (std::isnan(number)) return sign + prefix + "NaN" + suffix;
  if (std::isinf(number)) return sign + prefix + "Infinity" + suffix;

  const std::string text = decimal_text(std::fabs(number), max);
  const std::size_t dot = text.find('.');
  std::string integer = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (fraction.size() > max) {
    // The decision uses the shortest decimal, not the binary value: 2.675 at two digits goes up to
    // 2.68, though the stored double lies slightly below the tie.
    const bool up = fraction[max] >= '5';
    // Integer and fraction digits are joined so that a carry can cross the point.
    std::string kept = integer + fraction.substr(0, max);
    if (up) {
      // For 9.995 at two digits, "999" turns to "000" and i reaches 0, so a leading 1 makes
      // "1000", which splits into "10" and "00".
      std::size_t i = kept.size();
      while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
      if (i == 0) kept.insert(kept.begin(), '1');
      else ++kept[i - 1];
    }
    // Split from the right, since the carry may have lengthened the integer part.
    integer = kept.substr(0, kept.size() - max);
    fraction = kept.substr(kept.size() - max);
  }
  while (fraction.size() > min && fraction.back() == '0') fraction.pop_back();
  while (fraction.size() < min) fraction += '0';
  std::string grouped;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one with six left
    // and one with three left. The test on i keeps "123" from starting with a comma.
    if (i > 0 && (integer.size() - i) % 3 == 0) grouped += ',';
    grouped += integer[i];
  }
  if (!fraction.empty()) grouped += "." + fraction;
  return sign + prefix + grouped + suffix;
}

double random_number(std::mt19937_64& rng) {
  // Includes values on both sides of the 1e-6 limit, and 999.9995, whose carry at three digits
  // also creates a new group: "1,000".
  static const double specials[] = {0,     -0.0,   0.5,     2.5,     9.995,   999.9995, 0.125,
                                    2.675, 1e21,   1e21 * 7, 1.5e-7, 1e-6,    9.9999995e-7,
                                    1e300, 5e-324, -0.0001, 99.95,  0.0005,  1e20 - 1e4,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::max()};
  std::uniform_int_distribution<int> kind(0, 5);
  const double sign = rng() % 4 == 0 ? -1 : 1;
  switch (kind(rng)) {
    case 0: return sign * specials[rng() % std::size(specials)];
    case 1: return sign * static_cast<double>(rng() % 2000000);
    case 2: {  // a few digits at a random scale: ties and carries
      const double units = static_cast<double>(rng() % 100000);
      // For example 12345 over 10^4 is 1.2345, a tie when three digits are kept.
      return sign * units / std::pow(10.0, static_cast<int>(rng() % 9));
    }
    case 3: {
      std::uniform_real_distribution<double> mantissa(1, 10);
      // The remainder is made an int before 30 is subtracted; in unsigned arithmetic the negative
      // exponents, down to -30, would wrap around.
      return sign * mantissa(rng) * std::pow(10.0, static_cast<int>(rng() % 60) - 30);
    }
    // Dropping 11 of 64 bits leaves 53, which a double holds exactly, so these numbers can use the
    // full precision.
    case 4: return sign * std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 100);
    // Steps of about 0.01 from 0.005 to 9.995, at or next to ties for two digits.
    default: return sign * (static_cast<double>(rng() % 1000) + 0.5) / 1000 * 10;
  }
}

// A quarter of the draws give no limit, a quarter an odd one, and the rest 0 to 7. Both limits are
// drawn separately, so a minimum above the maximum does occur.
std::optional<double> random_digits(std::mt19937_64& rng) {
  static const double odd[] = {-3, 2.9, std::numeric_limits<double>::quiet_NaN(), 1e12, 120, 100, 99.5,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  switch (rng() % 4) {
    case 0: return std::nullopt;
    case 1: return odd[rng() % std::size(odd)];
    default: return static_cast<double>(rng() % 8);
  }
}

std::string fmt_args(double number, const std::optional<std::string>& currency, const std::optional<std::string>& unit,
                     std::optional<double> min, std::optional<double> max) {
  char buffer[64];
  // Returns a copy because the calls share one buffer. Seventeen significant digits identify the
  // double exactly, so a failing input can be reproduced.
  const auto show = [&](std::optional<double> v) {
    if (!v) return std::string("none");
    std::snprintf(buffer, sizeof buffer, "%.17g", *v);
    return std::string(buffer);
  };
  return show(number) + " currency " + currency.value_or("none") + " unit " + unit.value_or("none") + " min " +
         show(min) + " max " + show(max);
}

TEST(NumberFormatModelTest, RandomNumbersAndOptionsAgreeWithPlainModel) {
  static const char* currencies[] = {"USD", "JPY", "KRW", "CHF", "XYZ", "usd", ""};
  static const char* units[] = {"day", "celsius", "percent", "kilometer-per-hour", "furlong", "byte", ""};
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    // Everything random comes from this generator, so the seed in the failure message replays the
    // case. Adding or reordering draws changes the case behind each seed.
    std::mt19937_64 rng(seed);
    const double number = random_number(rng);
    std::optional<std::string> currency, unit;
    const auto affix = rng() % 3;
    if (affix == 1) currency = currencies[rng() % std::size(currencies)];
    // The extra one-in-eight draw also puts a unit beside a currency, which reaches the rule that
    // the currency wins.
    if (affix == 2 || rng() % 8 == 0) unit = units[rng() % std::size(units)];
    const std::optional<double> min = random_digits(rng), max = random_digits(rng);
    const std::string want = model(number, currency, unit, min, max);
    const std::string got = format_number(number, currency, unit, min, max);
    ASSERT_EQ(got, want) << "seed " << seed << ": " << fmt_args(number, currency, unit, min, max);
  });
}

// The language's own number text: exact integers, the shortest positional
// decimal, and the shortest digits in exponent form outside 1e-6 to 1e21.
std::string number_text_model(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Also catches -0.0, which is written without a sign.
  if (x == 0) return "0";
  const std::string sign = x < 0 ? "-" : "";
  const double magnitude = std::fabs(x);
  // The 0 has no effect, as this range never reaches the fixed-digit branch.
  if (magnitude >= 1e-6 && magnitude < 1e21) return sign + decimal_text(magnitude, 0);
  std::string digits;
  int exponent = 0;
  shortest_digits(magnitude, digits, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // A single digit takes no point: 1e21 is "1e+21", while 1.5e-7 is "1.5e-7".
  const std::string mantissa = digits.size() > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
  return sign + mantissa + "e" + (exponent >= 0 ? "+" : "") + std::to_string(exponent);
}

TEST(NumberFormatModelTest, NumberTextsAgreeWithPlainModel) {
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // The number is the first draw in both tests, so one seed gives the same number in each.
    const double x = random_number(rng);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.17g", x);
    ASSERT_EQ(number_to_string(x), number_text_model(x)) << "seed " << seed << ": " << shown;
  });
}

}  // namespace

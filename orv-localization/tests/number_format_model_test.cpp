// NUMBER with random digit options, styles and values, compared with a
// plain model: the shortest decimal of the double, shifted for percents,
// rounded half to even to the significant or fraction digits asked for,
// padded, then written with the locale's separators.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "localization_fixture.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_localization {
namespace {

using orv::fluent::FluentArgs;

struct Options {
  // -1 stands for an option the call does not name. 0 cannot, since it is a value the test really
  // passes.
  int min_integer = -1, min_fraction = -1, max_fraction = -1, min_significant = -1, max_significant = -1;
  bool percent = false, grouping = true;
};

struct Locale {
  const char* tag;
  const char* group;
  const char* point;
  const char* percent_suffix;
  // Compared with the length of the whole integer part: at 5, 1234 stays unbroken and 12345 is
  // split.
  std::size_t grouped_from = 4;  // integer digits from which separators show
};

// Digits without leading or trailing zeros and the count of them before the
// point; zero has no digits.
struct Decimal {
  // 12.345 is "12345" with point 2. Below one tenth the point goes negative: 0.05 is "5" with
  // point -1.
  std::string digits;
  int point = 0;
};

// Tries 1 to 17 significant digits and stops at the first text that reads back as the same double;
// 17 are enough for every finite double.
Decimal shortest(double x) {
  char buffer[64];
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  const std::string text = buffer;
  const std::size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') d.digits += c;
  // The exponent counts from the first digit, so the point stands one further on: 1.2345e+03 gives
  // point 4.
  d.point = std::atoi(text.c_str() + e + 1) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
  return d;
}

// Half to even, keeping `keep` digits from the first.
void round_digits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The value then lies below a tenth of the last place kept and cannot round up: 0.00004 at three
  // fraction digits has point -4, so keep is -1 and the result is zero.
  if (keep < 0) {
    d = {};
    return;
  }
  // The digits carry no trailing zeros, so a dropped 5 is a tie only when
  // it is the last digit.
  const char first = d.digits[static_cast<std::size_t>(keep)];
  // 2.5 kept to one digit is a tie and stays at the even 2, while 3.5 goes to 4. With no digit
  // kept, the digit before counts as an even 0, so 0.0005 at three places becomes 0.
  const bool tie = first == '5' && static_cast<int>(d.digits.size()) == keep + 1;
  const bool odd = keep > 0 && (d.digits[static_cast<std::size_t>(keep) - 1] - '0') % 2 == 1;
  const bool up = first > '5' || (first == '5' && (!tie || odd));
  std::string kept = d.digits.substr(0, static_cast<std::size_t>(keep));
  if (up) {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    // The carry ran through every kept digit: 9.995 at two places turns 999 into 000, then 1000
    // with the point moved from 1 to 2, which is 10.
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      ++d.point;
    } else {
      ++kept[i - 1];
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  d.digits = kept;
  if (d.digits.empty()) d.point = 0;
}

std::string model(double x, const Options& o, const Locale& locale) {
  Decimal d = shortest(std::fabs(x));
  // Moving the point keeps the percent exact, where multiplying the double by 100 could disturb a
  // tie. Zero must keep point 0, as it has no digits to shift.
  if (o.percent && !d.digits.empty()) d.point += 2;
  int shown = 0;  // fraction digits written
  // Reads d by reference, so it must be called after rounding to count the digits that are left.
  const auto fraction_digits = [&] { return std::max(0, static_cast<int>(d.digits.size()) - d.point); };
  // One significant-digit option is enough to make the fraction options count for nothing.
  if (o.min_significant >= 0 || o.max_significant >= 0) {
    if (o.max_significant >= 0) round_digits(d, std::max(o.max_significant, 1));
    int padded = 0;
    // 1.5 with a minimum of 4 has point 1 and needs three fraction digits: 1.500. Zero's single 0
    // counts as one digit, so a minimum of 3 gives 0.00.
    if (o.min_significant >= 0) padded = d.digits.empty() ? o.min_significant - 1 : o.min_significant - d.point;
    shown = std::max(fraction_digits(), std::min(padded, 20));
  } else {
    const int minimum = std::max(o.min_fraction, 0);
    // Without a maximum the limit is three digits, or the minimum where that is larger; percents
    // take just the minimum. A given maximum below the minimum still rounds first and is padded
    // afterwards: 1.25 with maximum 1 and minimum 3 gives 1.200.
    const int maximum = o.max_fraction >= 0 ? o.max_fraction : (o.percent || minimum > 3 ? minimum : 3);
    round_digits(d, d.point + std::min(maximum, 20));
    shown = std::max(fraction_digits(), std::min(minimum, 20));
  }
  std::string integer;
  // Places beyond the stored digits are zeros, so 1e21, held as "1" with point 22, is written out
  // in full. With point 0 or less the loop adds nothing and the integer becomes "0".
  for (int i = 0; i < d.point; ++i) integer += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
  if (integer.empty()) integer = "0";
  const int width = std::min(std::max(o.min_integer, 1), 21);
  if (static_cast<int>(integer.size()) < width) integer.insert(0, static_cast<std::size_t>(width) - integer.size(), '0');
  // Taken from x rather than the rounded digits, so -0.0 and a value rounded away, such as
  // -0.0004, keep their minus.
  std::string text = std::signbit(x) ? "-" : "";
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (o.grouping && integer.size() >= locale.grouped_from && i > 0 && (integer.size() - i) % 3 == 0)
      text += locale.group;
    text += integer[i];
  }
  if (shown > 0) {
    text += locale.point;
    for (int i = 0; i < shown; ++i) {
      // at is negative for the zeros right after the point: 0.05 has point -1, so its first
      // fraction digit is 0 and its second is the stored 5.
      const int at = d.point + i;
      text += at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(at)] : '0';
    }
  }
  return o.percent ? text + locale.percent_suffix : text;
}

// The fixed values bring ties, carries and extreme magnitudes; the default case ends in a half
// before scaling, so rounding often meets a tie.
double random_value(std::mt19937_64& rng) {
  static const double specials[] = {0,     -0.0,   0.5,   1.5,    2.5,   9.995,  0.125, 999.9995, 0.05,   0.15,
                                    1e21,  1.5e21, 1e-7,  5e-324, 1e300, 99.95,  0.995, 1234.5678, 1e15 + 0.5,
                                    9999999, 0.0004};
  const double sign = rng() % 4 == 0 ? -1 : 1;
  switch (rng() % 5) {
    case 0: return sign * specials[rng() % std::size(specials)];
    case 1: return sign * static_cast<double>(rng() % 100000000);
    case 2: return sign * static_cast<double>(rng() % 100000) / std::pow(10.0, static_cast<int>(rng() % 8));
    case 3: {
      std::uniform_real_distribution<double> mantissa(1, 10);
      return sign * mantissa(rng) * std::pow(10.0, static_cast<int>(rng() % 50) - 25);
    }
    default: return sign * (static_cast<double>(rng() % 2000) + 0.5) / std::pow(10.0, static_cast<int>(rng() % 4));
  }
}

TEST(FluentNumberModel, RandomOptionsAndValuesAgreeWithPlainModel) {
  // The shipped locales with Western digits; Spanish groups from five
  // integer digits on.
  static const Locale locales[] = {{"en", ",", ".", "%"},          {"de", ".", ",", "\u00A0%"},
                                   {"fr", "\u202F", ",", "\u202F%"}, {"es", ".", ",", "\u00A0%", 5},
                                   {"ja", ",", ".", "%"},          {"zh", ",", ".", "%"},
                                   {"ko", ",", ".", "%"}};
  orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const double x = random_value(rng);
    Options o;
    std::string call = "NUMBER($x";
    // Writes one drawn number both to the model's options and to the message text, so the two
    // cannot drift apart. Draws up to 23 go past the model's caps of 20 and 21.
    const auto digits = [&](int& field, const char* name, int chance) {
      if (static_cast<int>(rng() % 100) >= chance) return;
      field = static_cast<int>(rng() % 24);
      call += fmt::format(", {}: {}", name, field);
    };
    digits(o.min_integer, "minimumIntegerDigits", 20);
    digits(o.min_fraction, "minimumFractionDigits", 30);
    digits(o.max_fraction, "maximumFractionDigits", 30);
    digits(o.min_significant, "minimumSignificantDigits", 15);
    digits(o.max_significant, "maximumSignificantDigits", 15);
    switch (rng() % 6) {
      case 0: o.percent = true, call += ", style: \"percent\""; break;
      // Nothing is set in the options here: the model expects a currency style to print as a plain
      // number.
      case 1: call += ", style: \"currency\", currency: \"EUR\""; break;
      default: break;
    }
    if (rng() % 4 == 0) o.grouping = false, call += ", useGrouping: \"false\"";
    call += ")";
    const Locale& locale = locales[rng() % std::size(locales)];
    FluentArgs args;
    args.set("x", x);
    const std::string got = testing::format_one(locale.tag, "m = { " + call + " }", args);
    ASSERT_EQ(got, model(x, o, locale)) << "seed " << seed << ": " << locale.tag << " " << call << " with x = "
                                        << fmt::format("{}", x);
  });
}

// Whether the variants `call` picks for `x` in each of `locales` are those
// the number it shows picks: that number read back from the English text
// (only its symbols vary by language), with as many fraction digits as it
// shows.
::testing::AssertionResult selects_as_shown(const std::string& call, double x, bool percent,
                                            std::initializer_list<const char*> locales) {
  // The text closes the select expression, so callers supply just the opening and the selector.
  constexpr std::string_view kVariants = "[zero] zero\n [one] one\n [two] two\n [few] few\n [many] many\n *[other] other\n}";
  FluentArgs args;
  args.set("x", x);
  std::string shown = testing::format_one("en", "m = { " + call + " }", args);
  std::erase(shown, ',');
  if (percent) {
    if (!shown.ends_with('%')) return ::testing::AssertionFailure() << call << " shows " << shown;
    shown.pop_back();
  }
  const std::size_t point = shown.find('.');
  const std::size_t fraction = point == std::string::npos ? 0 : shown.size() - point - 1;
  FluentArgs plain;
  plain.set("n", std::stod(shown));
  for (const char* locale : locales) {
    const std::string picked = testing::format_one(locale, "m = { " + call + " ->\n " + std::string(kVariants), args);
    // The fraction digits must be passed on because plural rules see trailing zeros: English picks
    // "one" for 1 but "other" for 1.0.
    const std::string expected = testing::format_one(
        locale, fmt::format("m = {{ NUMBER($n, minimumFractionDigits: {}) ->\n {}", fraction, kVariants), plain);
    if (picked != expected)
      return ::testing::AssertionFailure() << locale << " " << call << " with x = " << fmt::format("{}", x)
                                           << " shows " << shown << " and picks " << picked << ", not " << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST(FluentNumberModel, PercentsSelectAsTheNumberTheyShow) {
  // Values with three or four decimals put many percents on a tie.
  orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // For example 0.125 is 12.5 percent, a tie that shows as 12, so the variant has to be chosen
    // for 12 and not for 12.5.
    const double x = static_cast<double>(rng() % 200000) / (rng() % 2 ? 1000 : 10000);
    const std::string digits = rng() % 3 == 0 ? ", maximumFractionDigits: 1" : "";
    ASSERT_TRUE(selects_as_shown("NUMBER($x, style: \"percent\"" + digits + ")", x, true, {"ar", "fr", "en"}))
        << "seed " << seed;
  });
}

TEST(FluentNumberModel, DigitOptionsSelectAsTheNumberTheyShow) {
  // Digit options of every mix, a maximum below its minimum too.
  orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const double sign = rng() % 4 == 0 ? -1 : 1;
    const double x = sign * static_cast<double>(rng() % 200000) / std::pow(10.0, static_cast<int>(rng() % 5));
    std::string call = "NUMBER($x";
    // Each option is named two times in five, with a value from 0 to 5. As the draws are
    // independent, a zero maximum or a minimum above its maximum comes up as well.
    for (const char* name : {"minimumFractionDigits", "maximumFractionDigits", "minimumSignificantDigits",
                             "maximumSignificantDigits"})
      if (rng() % 5 < 2) call += fmt::format(", {}: {}", name, rng() % 6);
    const bool percent = rng() % 4 == 0;
    if (percent) call += ", style: \"percent\"";
    call += ")";
    ASSERT_TRUE(selects_as_shown(call, x, percent, {"fr", "ar", "ru", "en"})) << "seed " << seed;
  });
}

}  // namespace
}  // namespace orv_localization

/*
 * These tests put small Fluent messages through format_one and compare the resulting text with
 * expected strings. Most follow one path: a table row supplies locale, message source and number,
 * the number is bound to $x, and the row is streamed into the failure text. They cover rounding,
 * digit options, refused arguments, ordinal selection and percent signs, the last also by calling
 * percent_pattern directly. The closing property test replaces fixed expectations with a model,
 * ICU's own half-even decimal rounding, and compares the two on generated values.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>
#include <unicode/numberformatter.h>

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "localization_fixture.hpp"

namespace orv_localization {
namespace {

using orv::fluent::FluentArgs;
using testing::format_one;

// One table row, shared by the rounding and ordinal tests. The expected text is compared byte for
// byte, so a no-break space (U+00A0) and a narrow one (U+202F) count as different results.
struct NumberCase {
  std::string_view locale;
  std::string_view ftl;
  double x;
  std::string_view expected;
};

// Ties are judged on the decimal digits after any scaling. As a percentage 0.125 is 12.5, a tie,
// which goes to the even 12. With two significant digits 1250 lies halfway between 1200 and 1300
// and gives 1,200, while 1350 goes up to 1,400, as 14 is even.
TEST(FluentNumber, RoundsTheExactDecimalHalfToEven) {
  const NumberCase cases[] = {
      {"en", "m = { NUMBER($x) }", 1234.5678, "1,234.568"},
      {"en", "m = { NUMBER($x, maximumFractionDigits: 0) }", 1234.5678, "1,235"},
      {"en", "m = { NUMBER($x, useGrouping: \"false\") }", 1234.5678, "1234.568"},
      {"en", "m = { NUMBER($x, maximumFractionDigits: 0) }", 2.5, "2"},
      {"en", "m = { NUMBER($x, maximumFractionDigits: 0) }", 3.5, "4"},
      {"en", "m = { NUMBER($x, maximumFractionDigits: 0) }", 2.51, "3"},
      {"en", "m = { NUMBER($x, maximumFractionDigits: 1) }", 0.05, "0"},    // 0.05 → tie → even 0.0
      {"en", "m = { NUMBER($x, maximumFractionDigits: 1) }", 0.15, "0.2"},  // shortest decimal is 0.15
      {"en", "m = { NUMBER($x) }", 999.9995, "1,000"},                     // the carry reaches a new digit
      {"en", "m = { NUMBER($x, minimumFractionDigits: 2) }", 1.5, "1.50"},
      {"en", "m = { NUMBER($x) }", 1.5, "1.5"},
      {"en", "m = { NUMBER($x, minimumFractionDigits: 5) }", 1.5, "1.50000"},  // min > 3 is also the max
      {"en", "m = { NUMBER($x, minimumIntegerDigits: 3) }", 7, "007"},
      {"en", "m = { NUMBER($x, maximumSignificantDigits: 2) }", 1250, "1,200"},
      {"en", "m = { NUMBER($x, maximumSignificantDigits: 2) }", 1350, "1,400"},
      {"en", "m = { NUMBER($x, minimumSignificantDigits: 4) }", 1.5, "1.500"},
      // Significant digits far below the point all show, none cut off.
      {"en", "m = { NUMBER($x, maximumSignificantDigits: 3) }", 1.2649e-19, "0.000000000000000000126"},
      {"en", "m = { NUMBER($x, minimumSignificantDigits: 1) }", 1.5e-21, "0.0000000000000000000015"},
      // A negative value keeps its sign when it rounds to zero, and so does
      // a negative zero, as the locale data shows them.
      {"en", "m = { NUMBER($x) }", -0.0004, "-0"},
      {"en", "m = { NUMBER($x) }", -0.0, "-0"},
      {"en", "m = { NUMBER($x, minimumFractionDigits: 2) }", -0.0, "-0.00"},
      {"en", "m = { NUMBER($x, maximumSignificantDigits: 2) }", -0.0, "-0"},
      {"en", "m = { NUMBER($x) }", 0.0, "0"},
      {"de", "m = { NUMBER($x, style: \"percent\") }", -0.001, "-0\u00A0%"},
      {"en", "m = { $x }", 1234.5678, "1,234.568"},  // a bare number formats as NUMBER does
      {"en", "m = { NUMBER($x, style: \"percent\") }", 0.125, "12%"},
      {"fr", "m = { NUMBER($x, style: \"percent\") }", 0.125, "12\u202F%"},
      {"fr-CH", "m = { NUMBER($x, style: \"percent\") }", 0.125, "12%"},
      {"de", "m = { NUMBER($x, style: \"percent\") }", 0.125, "12\u00A0%"},
      {"tr", "m = { NUMBER($x, style: \"percent\") }", 0.125, "%12"},
      {"ar", "m = { NUMBER($x, style: \"percent\") }", 0.125, "\u0661\u0662\u066A"},
      {"en", "m = { NUMBER($x, style: \"percent\", maximumFractionDigits: 1) }", 0.125, "12.5%"},
      {"en", "m = { NUMBER($x, style: \"currency\", currency: \"EUR\") }", 3.5, "3.5"},
      {"fr", "m = { NUMBER($x) }", 1234.5, "1\u202F234,5"},
      {"de", "m = { NUMBER($x) }", 1234.5, "1.234,5"},
  };
  for (const auto& c : cases) {
    FluentArgs args;
    args.set("x", c.x);
    EXPECT_EQ(format_one(c.locale, c.ftl, args), c.expected) << c.locale << " " << c.ftl << " x=" << c.x;
  }
}

// Text that reads as a number is accepted. Other text, no argument at all and a DATETIME value
// each give the fallback "{NUMBER()}" in place of a number.
TEST(FluentNumber, TakesNumericTextAndRefusesTheRest) {
  EXPECT_EQ(format_one("en", "m = { NUMBER(\"3.5\") }"), "3.5");
  EXPECT_EQ(format_one("en", "m = { NUMBER(\"abc\") }"), "{NUMBER()}");
  EXPECT_EQ(format_one("en", "m = { NUMBER() }"), "{NUMBER()}");
  EXPECT_EQ(format_one("en", "m = { NUMBER(DATETIME(\"2024-05-01\")) }"), "{NUMBER()}");
  FluentArgs args;
  // Infinity and NaN are not refused like "abc": they print as bare words. The percent style adds
  // no sign to them, neither the French suffix nor the Turkish prefix.
  args.set("x", std::numeric_limits<double>::infinity());
  EXPECT_EQ(format_one("en", "m = { NUMBER($x) }", args), "inf");
  EXPECT_EQ(format_one("fr", "m = { NUMBER($x, style: \"percent\") }", args), "inf");
  EXPECT_EQ(format_one("tr", "m = { NUMBER(\"nan\", style: \"percent\") }"), "nan");
}

TEST(FluentNumber, TypeOrdinalSelectsByTheOrdinalRules) {
  // "1st, 2nd, 3rd, 4th" need the ordinal rules; the cardinal ones would
  // give "one" for 1 only and "other" for all the rest.
  constexpr std::string_view kSuffix =
      "m = { NUMBER($x, type: \"ordinal\") ->\n [one] st\n [two] nd\n [few] rd\n *[other] th\n}\n";
  // The [two] variant is there to catch a mix-up: English has no cardinal category "two", so 2
  // must reach "other". Were the ordinal rules applied here, the result would be "two".
  constexpr std::string_view kCardinal =
      "m = { NUMBER($x, type: \"cardinal\") ->\n [one] one\n [two] two\n *[other] other\n}\n";
  // 11, 12, 13 and 111 take "th" despite their last digit, while 21, 22 and 103 follow it. French
  // has an ordinal form for 1 alone, so 2 falls to the default variant.
  const NumberCase cases[] = {
      {"en", kSuffix, 1, "st"},   {"en", kSuffix, 2, "nd"},     {"en", kSuffix, 3, "rd"},
      {"en", kSuffix, 4, "th"},   {"en", kSuffix, 11, "th"},    {"en", kSuffix, 12, "th"},
      {"en", kSuffix, 13, "th"},  {"en", kSuffix, 21, "st"},    {"en", kSuffix, 22, "nd"},
      {"en", kSuffix, 103, "rd"}, {"en", kSuffix, 111, "th"},   {"fr", kSuffix, 1, "st"},
      {"fr", kSuffix, 2, "th"},   {"en", kCardinal, 2, "other"},
  };
  for (const auto& c : cases) {
    FluentArgs args;
    args.set("x", c.x);
    EXPECT_EQ(format_one(c.locale, c.ftl, args), c.expected) << c.locale << " " << c.ftl << " x=" << c.x;
  }
}

TEST(FluentNumber, PercentSignPlacementFollowsLanguageAndRegion) {
  struct Case {
    std::string_view tag, prefix, suffix;
  };
  // Region matters as well as language: "fr-CH" and "de-LI" drop the space that "fr" and "de"
  // have. An underscore separates like a hyphen in "de_CH", but "fr-Latn-CH", with a script in
  // between, gets the plain French pattern.
  const Case cases[] = {
      {"fr", "", "\u202F%"},  {"fr-CH", "", "%"},       {"de", "", "\u00A0%"}, {"de-LI", "", "%"},
      {"de_CH", "", "%"},     {"sv-SE", "", "\u00A0%"}, {"tr", "%", ""},       {"eu", "%\u00A0", ""},
      {"en-US", "", "%"},     {"fil", "", "%"},         {"fr-Latn-CH", "", "\u202F%"},
  };
  for (const auto& c : cases) {
    // The second argument is the number already formatted. Its digits take part in the choice, as
    // the Arabic-Indic cases below show: they change the sign even under the tag "fr".
    PercentPattern pattern = percent_pattern(c.tag, "12");
    EXPECT_EQ(pattern.prefix, c.prefix) << c.tag;
    EXPECT_EQ(pattern.suffix, c.suffix) << c.tag;
  }
  // Arabic-Indic digits take the Arabic percent sign, from zero to nine.
  for (std::string_view digits : {"\u0661\u0662", "\u0660", "\u0669"})
    EXPECT_EQ(percent_pattern("fr", digits).suffix, "\u066A") << digits;
}

}  // namespace
}  // namespace orv_localization

namespace orv_localization {
namespace {

// Model: the locale data's own decimal rounding (half to even) applied to the
// shortest text of the double.
std::string icu_rounded(double x, int max_fraction) {
  // The shortest round-trip text of a double needs at most 24 characters, so 64 leaves ample room.
  char buffer[64];
  // to_chars writes no terminating zero, so the returned end pointer is what gives the length
  // below.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  UErrorCode status = U_ZERO_ERROR;
  // The number goes in as decimal text, not as a double, so that ICU rounds the digits a reader
  // sees. The double nearest 0.15 is slightly below it and would round to 0.1 by its binary value;
  // the text "0.15" is a tie and gives 0.2.
  auto formatted = icu::number::NumberFormatter::withLocale(icu::Locale("en"))
                       .precision(icu::number::Precision::maxFraction(max_fraction))
                       .roundingMode(UNUM_ROUND_HALFEVEN)
                       .formatDecimal(icu::StringPiece(buffer, static_cast<int32_t>(end - buffer)), status);
  std::string out;
  formatted.toString(status).toUTF8String(out);
  return out;
}

RC_GTEST_PROP(FluentNumber, AgreesWithTheLocaleDatasDecimalRounding, ()) {
  // Halves at the rounding position are the interesting cases: build them.
  const auto units = *rc::gen::inRange<std::int64_t>(0, 10'000'000);
  // The upper bound of inRange is exclusive: scale runs from 0 to 6 and max_fraction from 0 to 5.
  // Units 25 with scale 1 and max_fraction 0 make the tie 2.5, for which both sides must give "2".
  const int scale = *rc::gen::inRange(0, 7);
  const int max_fraction = *rc::gen::inRange(0, 6);
  const double x = static_cast<double>(units) / std::pow(10.0, scale);
  FluentArgs args;
  args.set("x", x);
  // Doubled braces are fmt's escape for a literal brace; the single pair takes max_fraction.
  std::string ftl = fmt::format("m = {{ NUMBER($x, maximumFractionDigits: {}) }}", max_fraction);
  RC_ASSERT(testing::format_one("en", ftl, args) == icu_rounded(x, max_fraction));
}

}  // namespace
}  // namespace orv_localization

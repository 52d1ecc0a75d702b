// Each language the framework speaks formats plurals, numbers and dates as
// the Unicode locale data itself does. The expected texts come straight
// from that data, not from the code under test.

#include <gtest/gtest.h>

#include <unicode/datefmt.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/timezone.h>

#include "localization_fixture.hpp"

namespace orv_localization {
namespace {

using orv::fluent::FluentArgs;
using testing::format_one;

// The loops of all three tests run over this list, so a tag added here is checked for plurals,
// numbers and dates at once.
constexpr std::string_view kLanguages[] = {"en", "fr", "de", "ja", "zh-CN", "ko", "ar", "es"};

icu::Locale icu_locale(std::string_view tag) {
  UErrorCode status = U_ZERO_ERROR;
  return icu::Locale::forLanguageTag(tag, status);
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string icu_number(std::string_view tag, double value) {
  UErrorCode status = U_ZERO_ERROR;
  return utf8(icu::number::NumberFormatter::withLocale(icu_locale(tag)).formatDouble(value, status).toString(status));
}

// A style of kNone leaves that part out. The format takes ownership of the time zone, and without
// UTC the machine's own zone would shift the expected hour.
std::string icu_date(std::string_view tag, icu::DateFormat::EStyle date, icu::DateFormat::EStyle time, double ms) {
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(date, time, icu_locale(tag)));
  format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  icu::UnicodeString text;
  format->format(ms, text);
  return utf8(text);
}

std::string icu_plural(std::string_view tag, double n) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu_locale(tag), status));
  return utf8(rules->select(n));
}

TEST(Languages, PluralsFollowEachLanguagesRules) {
  // Each variant's text is its own keyword, so the formatted message can be compared directly with
  // the keyword ICU selects.
  constexpr std::string_view kFtl =
      "m = { $n ->\n [zero] zero\n [one] one\n [two] two\n [few] few\n [many] many\n *[other] other\n}\n";
  for (std::string_view tag : kLanguages) {
    // In Arabic these six numbers reach all six categories in order: zero, one, two, few, many,
    // other.
    for (double n : {0.0, 1.0, 2.0, 3.0, 11.0, 100.0}) {
      FluentArgs args;
      args.set("n", n);
      EXPECT_EQ(format_one(tag, kFtl, args), icu_plural(tag, n)) << tag << " " << n;
    }
  }
}

TEST(Languages, NumbersUseEachLanguagesSymbols) {
  for (std::string_view tag : kLanguages) {
    // At most two decimals, so the differing default limits on fraction digits in NUMBER and in
    // ICU's formatter do not come into play.
    for (double x : {1234.5, -0.25, 1234567.0}) {
      FluentArgs args;
      args.set("x", x);
      EXPECT_EQ(format_one(tag, "m = { NUMBER($x) }", args), icu_number(tag, x)) << tag << " " << x;
    }
  }
}

TEST(Languages, DatesUseEachLanguagesPatterns) {
  // The two instants differ by 52200 seconds, which is 14 hours 30 minutes.
  const double may_first_1430 = 1714573800000.0;  // 2024-05-01 14:30 UTC
  const double may_first = 1714521600000.0;       // 2024-05-01 00:00 UTC
  for (std::string_view tag : kLanguages) {
    EXPECT_EQ(format_one(tag, "m = { DATETIME(\"2024-05-01\", dateStyle: \"long\") }"),
              icu_date(tag, icu::DateFormat::kLong, icu::DateFormat::kNone, may_first))
        << tag;
    EXPECT_EQ(format_one(tag, "m = { DATETIME(\"2024-05-01T14:30\") }"),
              icu_date(tag, icu::DateFormat::kMedium, icu::DateFormat::kShort, may_first_1430))
        << tag;
    // 52215000 ms is 14:30:15 on 1970-01-01. The date is not shown, so any day would do, and the
    // short style drops the seconds on both sides.
    EXPECT_EQ(format_one(tag, "m = { DATETIME(\"14:30:15\") }"),
              icu_date(tag, icu::DateFormat::kNone, icu::DateFormat::kShort, 52215000.0))
        << tag;
  }
  // A literal text as an anchor: it would still catch a mistake that the ICU helper and the
  // formatter had in common.
  EXPECT_EQ(format_one("de", "m = { DATETIME(\"2024-05-01\", dateStyle: \"long\") }"), "1. Mai 2024");
}

}  // namespace
}  // namespace orv_localization

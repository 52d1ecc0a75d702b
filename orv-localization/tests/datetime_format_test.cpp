/*
 * Checks DATETIME at two depths. Some tests call datetime_function directly and inspect the date,
 * time and styles it stored, while others format a whole message through format_one and compare
 * the final text. Together they follow an argument from reading, through style choice, to either
 * the locale's form or the plain ISO-like form. The closing property test draws random epoch
 * seconds and holds the result against ICU's own calendar. No state passes from one test to
 * another.
 */
#include <gtest/gtest.h>

#include "localization_fixture.hpp"

namespace orv_localization {
namespace {

using orv::fluent::FluentArgs;
using orv::fluent::FluentValue;
using testing::format_one;

// The dynamic_cast gives null when the value holds some other custom type, so callers assert on
// the pointer before reading through it.
const FluentDateTime* as_datetime(const FluentValue& value) {
  return dynamic_cast<const FluentDateTime*>(value.as_custom());
}

TEST(FluentDateTime, ReadsIsoTextAndEpochSeconds) {
  struct Case {
    FluentValue argument;
    std::optional<IsoDate> date;
    std::optional<IsoTime> time;
  };
  // Epoch seconds are floored, not cut towards zero: 1.9 stays in second 1, while -1.0 falls back
  // to 23:59:59 of the day before. 951782400 is day 11016 after 1970-01-01, the leap day of a
  // century year that has one. Surrounding blanks, the ideographic space included, are dropped.
  const Case cases[] = {
      {"2024-05-01", IsoDate{2024, 5, 1}, std::nullopt},
      {"2024-05-01T14:30", IsoDate{2024, 5, 1}, IsoTime{14, 30, 0}},
      {"  2024-05-01 14:30:15\u3000", IsoDate{2024, 5, 1}, IsoTime{14, 30, 15}},
      {"14:30:15", std::nullopt, IsoTime{14, 30, 15}},
      {0.0, IsoDate{1970, 1, 1}, IsoTime{0, 0, 0}},
      {-1.0, IsoDate{1969, 12, 31}, IsoTime{23, 59, 59}},
      {1.9, IsoDate{1970, 1, 1}, IsoTime{0, 0, 1}},
      {951782400.0, IsoDate{2000, 2, 29}, IsoTime{0, 0, 0}},
  };
  for (const auto& c : cases) {
    FluentValue result = datetime_function(std::span(&c.argument, 1), {});
    const FluentDateTime* value = as_datetime(result);
    ASSERT_TRUE(value) << c.argument.as_string();
    EXPECT_EQ(value->date, c.date);
    EXPECT_EQ(value->time, c.time);
    // Without options a part that was read gets its default style and a missing part gets
    // kStyleNone, so a bare date does not grow a midnight time.
    EXPECT_EQ(value->date_style, c.date ? kStyleMedium : kStyleNone);
    EXPECT_EQ(value->time_style, c.time ? kStyleShort : kStyleNone);
  }
}

TEST(FluentDateTime, LeavesUnreadableArgumentsAsGiven) {
  const FluentValue cases[] = {
      "2024-5-1", "2024-05-01T14:30Z", "24:00", "14:30:15.5", "2024-13-01", "12:60", "-2024-05-01", "",
      "14", "1:30", "2024-01-32",  // no minutes, a one-digit hour, a day past any month's
      std::numeric_limits<double>::infinity(),
      1e18,  // a year past the range of the date's field
      // A stray continuation byte after a space is no part of it.
      "2024-05-01\u00A0\x80", "14:30\u3000\x80\x80",
  };
  for (const auto& argument : cases) {
    FluentValue result = datetime_function(std::span(&argument, 1), {});
    // Equality with the argument itself means a failed read hands the input on unchanged; only the
    // call with no argument at all is an error.
    EXPECT_EQ(result, argument);
  }
  EXPECT_TRUE(datetime_function({}, {}).is_error());
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"2024-5-1\") }"), "2024-5-1");
}

TEST(FluentDateTime, StyleOptions) {
  FluentArgs named;
  named.set("dateStyle", "full");
  named.set("timeStyle", "none");
  // "full" has no style of its own here and lands on kStyleLong.
  EXPECT_EQ(parse_style_option(named, "dateStyle"), kStyleLong);
  EXPECT_EQ(parse_style_option(named, "timeStyle"), kStyleNone);
  EXPECT_EQ(parse_style_option(named, "other"), kStyleNotGiven);
  // An unknown word reads the same as an option that was never named, so the caller's default
  // applies.
  named.set("dateStyle", "huge");
  EXPECT_EQ(parse_style_option(named, "dateStyle"), kStyleNotGiven);

  FluentValue both = "2024-05-01T14:30";
  FluentArgs date_only;
  // The argument holds both parts, so an explicit "none" has to win over the default that a
  // present time would otherwise get.
  date_only.set("timeStyle", "none");
  FluentValue result = datetime_function(std::span(&both, 1), date_only);
  const FluentDateTime* value = as_datetime(result);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->time_style, kStyleNone);
}

TEST(FluentDateTime, NeitherPartShownGivesThePlainForm) {
  // The value has no time, so hiding its date leaves nothing to show. The plain form then writes
  // what the value holds, whatever the styles say.
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"2024-05-01\", dateStyle: \"none\") }"), "2024-05-01");
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"14:30\", timeStyle: \"none\") }"), "14:30");
  EXPECT_EQ(format_one("de", "m = { DATETIME(\"2024-05-01T14:30\", dateStyle: \"none\", timeStyle: \"none\") }"),
            "2024-05-01 14:30");
  // One part left still goes to the locale data.
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"2024-05-01T14:30\", dateStyle: \"none\") }"), "2:30\u202FPM");
}

// A date and a time of the same style in one message each get their own
// form; dates before the calendar reform are Gregorian too.
TEST(FluentDateTime, LocaleFormsOfDatesAndTimes) {
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"2024-05-01\") } { DATETIME(\"14:30\", timeStyle: \"medium\") }"),
            "May 1, 2024 2:30:00\u202FPM");
  // ICU's default calendar switches to Julian before October 1582 and would show this day as Dec
  // 27, 999.
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"1000-01-01\") }"), "Jan 1, 1000");
}

TEST(FluentDateTime, PlainFormWhenTheDateDoesNotExist) {
  // Day 30 passes the range check on reading, unlike day 32 above, and only turns out not to exist
  // when the date is to be formatted. The text then comes back as it was written.
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"2023-02-30\") }"), "2023-02-30");
  // Years the locale data cannot show as they are.
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"0000-01-01\") }"), "0000-01-01");
  FluentArgs far;
  far.set("s", 6e16);
  EXPECT_EQ(format_one("en", "m = { DATETIME($s) }", far), "1901326280-05-29 10:40");
  far.set("s", -6e16);
  EXPECT_EQ(format_one("en", "m = { DATETIME($s) }", far), "-1901322341-08-04 13:20");
  far.set("s", -63250000000.0);  // the sign stands before four digits
  EXPECT_EQ(format_one("en", "m = { DATETIME($s) }", far), "-0035-09-08 19:33:20");
  EXPECT_EQ(format_one("en", "m = { DATETIME(\"9999-12-31\") }"), "Dec 31, 9999");
  // Later years are the locale data's as long as its calendar holds them.
  struct Year {
    double seconds;
    const char* text;
  };
  // The last two rows are one day (86400 seconds) apart and straddle the end of the locale
  // calendar. The second falls back to the plain form, which writes the time too although
  // timeStyle is "none".
  for (const Year& year : {Year{253402300800.0, "Jan 1, 10000"}, Year{183882138336000.0, "Dec 31, 5828962"},
                           Year{183882138422400.0, "5828963-01-01 00:00"}}) {
    far.set("s", year.seconds);
    EXPECT_EQ(format_one("en", "m = { DATETIME($s, timeStyle: \"none\") }", far), year.text);
  }
  // Past some two million years a millisecond count no longer fits a double
  // exactly: the second shown is still the one given.
  for (const Year& late : {Year{183882103821297.0, "12:34:57\u202FPM"}, Year{183882103776001.0, "12:00:01\u202FAM"},
                           Year{183882103862399.0, "11:59:59\u202FPM"}}) {
    // Whole seconds in milliseconds are multiples of 8 and so stay exact up to 2^56, about 2.28
    // million years. In these rows neighbouring doubles are 32 ms apart, enough to slip into the
    // second before.
    far.set("s", late.seconds);
    EXPECT_EQ(format_one("en", "m = { DATETIME($s, dateStyle: \"none\", timeStyle: \"medium\") }", far), late.text);
  }
  // Seconds are written when they are not zero: 14:30:00 becomes 14:30, but 09:05:07 keeps its 07.
  EXPECT_EQ(FluentDateTime(IsoDate{2024, 5, 1}, IsoTime{14, 30, 0}, 1, 2).format_plain(), "2024-05-01 14:30");
  EXPECT_EQ(FluentDateTime(std::nullopt, IsoTime{9, 5, 7}, 255, 2).format_plain(), "09:05:07");
}

}  // namespace
}  // namespace orv_localization

#include <rapidcheck/gtest.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace orv_localization {
namespace {

// Model: the locale data's proleptic Gregorian calendar on UTC.
RC_GTEST_PROP(FluentDateTime, EpochSecondsAgreeWithTheGregorianCalendar, ()) {
  // The range runs from year 5 to year 9892, across the 1582 calendar change.
  const auto seconds = *rc::gen::inRange<std::int64_t>(-62'000'000'000, 250'000'000'000);
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone("UTC"), status);
  // Moves the Julian switch 100 million days before 1970, far below the drawn range. Without this,
  // days before October 1582 would come out as Julian dates and disagree.
  calendar.setGregorianChange(-8.64e15, status);
  calendar.setTime(static_cast<double>(seconds) * 1000.0, status);
  int era = calendar.get(UCAL_ERA, status);
  int year = calendar.get(UCAL_YEAR, status);
  // ICU counts years BC in era 0, where 1 BC is ISO year 0, hence 1 - year. Its months start at 0.
  IsoDate expected_date{era == 0 ? 1 - year : year, static_cast<std::uint8_t>(calendar.get(UCAL_MONTH, status) + 1),
                        static_cast<std::uint8_t>(calendar.get(UCAL_DATE, status))};
  IsoTime expected_time{static_cast<std::uint8_t>(calendar.get(UCAL_HOUR_OF_DAY, status)),
                        static_cast<std::uint8_t>(calendar.get(UCAL_MINUTE, status)),
                        static_cast<std::uint8_t>(calendar.get(UCAL_SECOND, status))};
  // ICU calls do nothing once the status holds a failure, so this one check covers the whole chain
  // above.
  RC_ASSERT(U_SUCCESS(status));
  FluentValue argument(static_cast<double>(seconds));
  FluentValue result = datetime_function(std::span(&argument, 1), {});
  const FluentDateTime* value = as_datetime(result);
  RC_ASSERT(value != nullptr);
  RC_ASSERT(value->date == std::optional(expected_date));
  RC_ASSERT(value->time == std::optional(expected_time));
}

}  // namespace
}  // namespace orv_localization

#include "orv/base/civil_days.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using orv::civil::date_from_days;
using orv::civil::days_from_date;
using orv::civil::days_in_month;

TEST(CivilDays, MonthLengthsFollowTheLeapRules) {
  struct Case {
    std::int64_t year;
    unsigned month, days;
  };
  const Case cases[] = {{2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {-4, 2, 29}, {-100, 2, 28},
                        {2024, 1, 31}, {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0}, {2024, 13, 0}};
  for (const Case& c : cases) EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Counting day by day from 1 January of year -801 to 2000, seven
// eras of 400 years, each date takes the next day count and comes back
// from it, across every century rule and the change of sign at year 0.
TEST(CivilDays, EveryDayOfSevenErasTakesTheNextCountAndMapsBack) {
  orv::civil::Date date{-801, 1, 1};
  std::int64_t days = days_from_date(date.year, date.month, date.day);
  for (; date.year < 2001; ++days) {
    ASSERT_EQ(days_from_date(date.year, date.month, date.day), days) << date.year << "-" << date.month;
    const orv::civil::Date back = date_from_days(days);
    ASSERT_TRUE(back.year == date.year && back.month == date.month && back.day == date.day) << days;
    if (++date.day > days_in_month(date.year, date.month)) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        ++date.year;
      }
    }
  }
  // The walk passed both anchors, so the counts are the epoch's.
  EXPECT_EQ(days_from_date(1970, 1, 1), 0);
  EXPECT_EQ(days_from_date(1, 1, 1), -719162);
}

}  // namespace

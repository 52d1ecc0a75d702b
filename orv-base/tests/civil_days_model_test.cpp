// Calendar dates and day counts on random dates far and near, compared
// with a count written from the Gregorian rule itself: 365 days a year,
// plus one for each year before that is divisible by 4 but not by 100
// unless by 400, plus the lengths of the months before.

#include "orv/base/civil_days.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "orv/testing/model_seeds.hpp"

namespace {

namespace civil = orv::civil;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Leap years among years 0 .. year - 1 (negative when year is).
std::int64_t leap_years_before(std::int64_t year) {
  return floor_div(year + 3, 4) - floor_div(year + 99, 100) + floor_div(year + 399, 400);
}

std::int64_t model_days_from_date(std::int64_t year, unsigned month, unsigned day) {
  std::int64_t days = 365 * year + leap_years_before(year);
  for (unsigned m = 1; m < month; ++m) days += civil::days_in_month(year, m);
  days += day - 1;
  return days - (365 * 1970 + leap_years_before(1970));
}

TEST(CivilDaysModel, RandomDatesCountTheDaysTheCalendarRuleGives) {
  orv::testing::for_each_model_seed(1, 20000, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // Years near the epoch, around century and era boundaries, and out to
    // a few quadrillion either way.
    const std::int64_t scales[] = {3, 500, 100'000, 10'000'000'000, 4'000'000'000'000'000};
    const std::int64_t scale = scales[rng() % std::size(scales)];
    std::int64_t year = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(2 * scale + 1)) - scale;
    if (rng() % 4 == 0) year = year / 100 * 100 + static_cast<std::int64_t>(rng() % 3) - 1;
    if (rng() % 2) year += 1970;
    const unsigned month = 1 + static_cast<unsigned>(rng() % 12);
    const unsigned day = 1 + static_cast<unsigned>(rng() % civil::days_in_month(year, month));
    const std::string where = "seed " + std::to_string(seed) + ": " + std::to_string(year) + "-" +
                              std::to_string(month) + "-" + std::to_string(day);

    const std::int64_t days = civil::days_from_date(year, month, day);
    ASSERT_EQ(days, model_days_from_date(year, month, day)) << where;
    const civil::Date back = civil::date_from_days(days);
    ASSERT_EQ(back.year, year) << where;
    ASSERT_EQ(back.month, month) << where;
    ASSERT_EQ(back.day, day) << where;

    // The next day is the next date.
    const civil::Date next = civil::date_from_days(days + 1);
    const bool last_of_month = day == civil::days_in_month(year, month);
    const std::int64_t next_year = last_of_month && month == 12 ? year + 1 : year;
    const unsigned next_month = last_of_month ? month % 12 + 1 : month;
    ASSERT_EQ(next.year, next_year) << where;
    ASSERT_EQ(next.month, next_month) << where;
    ASSERT_EQ(next.day, last_of_month ? 1u : day + 1) << where;
  });
}

}  // namespace

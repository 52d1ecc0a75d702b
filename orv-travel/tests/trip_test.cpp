/*
 * Adds stays to dates and saves a trip from the form's state, comparing the results with known
 * values. The date cases are tables of start, nights and expected day run through return_date,
 * from leap days to the ends of a 32-bit year. The saving case works on reactive signals, so it
 * runs on a thread of its own inside a scope, and reads the path and the saved trip back after
 * save_trip_handler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/reactive/scope.hpp"
#include "orv/travel/trip.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

// The result of make is dereferenced unchecked, so the arguments must name a day that exists.
OrvCivilDate date(std::int32_t y, std::uint32_t m, std::uint32_t d) { return *OrvCivilDate::make(y, m, d); }

TEST(TripDates, DaysAndStaysRollOverMonthsAndYears) {
  struct Case {
    OrvCivilDate from;
    double nights;
    OrvCivilDate expected;
  };
  // From 31 January 2024, 29 nights reach 29 February and the 30th reaches 1 March; 2023 has no
  // leap day, so the same stay ends on 2 March. A stay of -0.5 rounds to -1, NaN counts as no
  // nights, and year 0 is a leap year.
  const Case cases[] = {
      {date(2024, 1, 31), 30, date(2024, 3, 1)},  // the departure default in a leap year
      {date(2023, 1, 31), 30, date(2023, 3, 2)},
      {date(2023, 12, 31), 30, date(2024, 1, 30)},
      {date(2026, 1, 31), 4, date(2026, 2, 4)},
      {date(2024, 2, 27), 2.5, date(2024, 3, 1)},  // halves away from zero
      {date(2024, 2, 27), 2.4, date(2024, 2, 29)},
      {date(2024, 3, 1), -0.5, date(2024, 2, 29)},
      {date(2024, 3, 1), std::nan(""), date(2024, 3, 1)},
      {date(0, 3, 1), -1, date(0, 2, 29)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(return_date(c.from, c.nights), c.expected) << c.from.fmt() << " + " << c.nights;
}

TEST(TripDates, StaysBeyondAnyCalendarStopAtItsEnds) {
  // Converting a double beyond the 64-bit range to an integer is undefined in C++, so whole_nights
  // has to clamp first.
  EXPECT_EQ(whole_nights(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(whole_nights(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(whole_nights(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::max());
  const OrvCivilDate far = return_date(date(2026, 1, 1), 1e300);
  const OrvCivilDate back = return_date(date(2026, 1, 1), -1e300);
  EXPECT_GT(far.year, 2'000'000'000);
  EXPECT_LT(back.year, -2'000'000'000);
  EXPECT_EQ(far, return_date(far, 1e6)) << "the last reachable day stays the last";

  // Near the ends a stay still moves the date its own way, up to the very
  // first and last dates a year of 32 bits holds, never back past the start.
  struct Case {
    OrvCivilDate from;
    double nights;
    OrvCivilDate expected;
  };
  // Four nights from 27 December land exactly on the last day; ten would need 6 January of a year
  // that 32 bits cannot hold, so the date stops at 31 December.
  const Case near_ends[] = {
      {date(2'147'000'000, 1, 1), 4, date(2'147'000'000, 1, 5)},
      {date(2'147'483'647, 12, 27), 4, date(2'147'483'647, 12, 31)},
      {date(2'147'483'647, 12, 27), 10, date(2'147'483'647, 12, 31)},
      {date(2'147'483'647, 12, 31), 0, date(2'147'483'647, 12, 31)},
      {date(-2'147'000'000, 1, 5), -4, date(-2'147'000'000, 1, 1)},
      {date(-2'147'483'648, 1, 5), -10, date(-2'147'483'648, 1, 1)},
  };
  for (const Case& c : near_ends)
    EXPECT_EQ(return_date(c.from, c.nights), c.expected) << c.from.fmt() << " + " << c.nights;
}

TEST(TripState, DefaultsAndSavingAppendTheTripRoute) {
  testing::on_fresh_thread([] {
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, [] {
      // The date passed in stands for today: the departure defaults to 30 days later, 1 March
      // 2024.
      const TripState state = TripState::create(date(2024, 1, 31));
      // The path starts with a page on it, so that appending can be told from replacing.
      state.navigation_path.set({AppRoute::city_page(3)});
      save_trip_handler(state, 3);
      EXPECT_EQ(state.navigation_path.get_untracked(), (std::vector<AppRoute>{AppRoute::city_page(3), AppRoute::trip()}));
      EXPECT_EQ(state.saved_trip.get_untracked(), (Trip{.name = "", .destination = 3, .departs_on = date(2024, 3, 1),
                                                        .stay_nights = 4, .travellers = 2, .interest_choice = 0,
                                                        .ticket_choice = 0, .is_round_trip = true}));
      // Nothing is checked or trimmed; a later save replaces the trip.
      state.form.trip_name.set("  Spring  ");
      state.form.stay_nights.set(-3);
      save_trip_handler(state, 0);
      EXPECT_EQ(state.saved_trip.get_untracked()->name, "  Spring  ");
      EXPECT_EQ(state.saved_trip.get_untracked()->stay_nights, -3);
      EXPECT_EQ(state.saved_trip.get_untracked()->destination, 0u);
      EXPECT_EQ(state.form.trip_name.get_untracked(), "  Spring  ") << "the form keeps its values";
    });
    scope.dispose();
  });
}

}  // namespace
}  // namespace orv_travel

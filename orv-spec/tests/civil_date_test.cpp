#include "orv/spec/civil_date.hpp"
#include "orv/spec/icons.hpp"
#include "orv/spec/monotonic_clock.hpp"
#include "orv/spec/url_scheme.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>

#include <gtest/gtest.h>

#include "orv/testing/fresh_process.hpp"

namespace orv_spec {
namespace {

TEST(OrvCivilDate, ValidatesMonthLengthsAndLeapYears) {
  struct Case {
    int year, month, day;
    bool valid;
  };
  constexpr Case cases[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {2100, 2, 29, false}, {2000, 2, 29, true},
      {2024, 4, 31, false}, {2024, 4, 30, true},  {2024, 12, 31, true}, {2024, 13, 1, false},
      {2024, 0, 1, false},  {2024, 1, 0, false},  {2023, 2, 28, true},  {2024, 1, 32, false},
  };
  for (auto [year, month, day, valid] : cases)
    EXPECT_EQ(OrvCivilDate::make(year, month, day).has_value(), valid) << year << '-' << month << '-' << day;
}

TEST(OrvCivilDate, ParsesOnlyFourTwoTwoDigits) {
  EXPECT_EQ(OrvCivilDate::parse("2024-02-05"), (OrvCivilDate{2024, 2, 5}));
  for (std::string_view bad : {"2024-02-30", "2024-2-05", "24-02-05", "2024-02-05-01", "2024-02-5",
                               "+024-02-05", "2024-02-0a", "2024/02/05", "2024-02/05", "", " 2024-02-05"})
    EXPECT_FALSE(OrvCivilDate::parse(bad)) << '"' << bad << '"';
}

TEST(OrvCivilDate, WritesTheYearWithAtLeastFourDigits) {
  EXPECT_EQ((OrvCivilDate{2024, 3, 9}).fmt(), "2024-03-09");
  EXPECT_EQ((OrvCivilDate{33, 1, 1}).fmt(), "0033-01-01");
  EXPECT_EQ((OrvCivilDate{12345, 12, 31}).fmt(), "12345-12-31");
  // The sign stands before the four digits, as in ISO 8601's expanded years.
  EXPECT_EQ((OrvCivilDate{-33, 3, 1}).fmt(), "-0033-03-01");
  EXPECT_EQ((OrvCivilDate{-1, 12, 31}).fmt(), "-0001-12-31");
  EXPECT_EQ((OrvCivilDate{-2147483647 - 1, 1, 1}).fmt(), "-2147483648-01-01");
}

TEST(OrvCivilDate, DayCountsMapToProlepticGregorianDates) {
  EXPECT_EQ(OrvCivilDate::from_days_since_epoch(0), (OrvCivilDate{1970, 1, 1}));
  EXPECT_EQ(OrvCivilDate::from_days_since_epoch(-1), (OrvCivilDate{1969, 12, 31}));
  EXPECT_EQ(OrvCivilDate::from_days_since_epoch(19782), (OrvCivilDate{2024, 2, 29}));
  EXPECT_EQ(OrvCivilDate::from_days_since_epoch(-719468), (OrvCivilDate{0, 3, 1}));
  EXPECT_EQ(OrvCivilDate::from_days_since_epoch(2932896), (OrvCivilDate{9999, 12, 31}));
}

// A count no 32-bit year reaches gives the calendar's end, not a year wrapped
// round to the other side (or, near the 64-bit ends, an overflow).
TEST(OrvCivilDate, DayCountsPastTheCalendarStopAtItsEnds) {
  constexpr OrvCivilDate kFirst{std::numeric_limits<std::int32_t>::min(), 1, 1};
  constexpr OrvCivilDate kLast{std::numeric_limits<std::int32_t>::max(), 12, 31};
  for (std::int64_t days : {kLastCivilDay + 1, kLastCivilDay + 366, std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(OrvCivilDate::from_days_since_epoch(days), kLast) << days;
  for (std::int64_t days : {kFirstCivilDay - 1, kFirstCivilDay - 366, std::numeric_limits<std::int64_t>::min()})
    EXPECT_EQ(OrvCivilDate::from_days_since_epoch(days), kFirst) << days;
}

TEST(OrvCivilDate, DatesMapBackToTheirDayCounts) {
  struct Case {
    OrvCivilDate date;
    std::int64_t days;
  };
  const Case kCases[] = {{{1970, 1, 1}, 0},      {{1969, 12, 31}, -1},   {{2000, 3, 1}, 11017},
                         {{2000, 2, 29}, 11016}, {{1, 1, 1}, -719162},   {{-1, 12, 31}, -719529}};
  for (const Case& c : kCases) EXPECT_EQ(c.date.days_since_epoch(), c.days) << c.date.fmt();
}

// Random dates over every year a date holds: each maps to its day count
// and back, dates order as their counts do, days added roll over months
// and years as the count says, and a four-digit year's text reads back
// as its date while any other year's is refused, never read as another.
TEST(OrvCivilDate, RandomDatesKeepTheirCountOrderAndText) {
  std::mt19937_64 random(7);
  auto random_date = [&] {
    // Half around the years of four digits, half anywhere.
    const auto year = random() % 2 ? static_cast<std::int32_t>(random() % 14000) - 2000
                                   : static_cast<std::int32_t>(random());
    const auto month = static_cast<std::uint32_t>(random() % 12 + 1);
    const auto day = static_cast<std::uint32_t>(random() % orv::civil::days_in_month(year, month) + 1);
    return *OrvCivilDate::make(year, month, day);
  };
  for (int turn = 0; turn < 20000; ++turn) {
    const OrvCivilDate a = random_date(), b = random_date();
    const std::int64_t days = a.days_since_epoch();
    ASSERT_GE(days, kFirstCivilDay) << a.fmt();
    ASSERT_LE(days, kLastCivilDay) << a.fmt();
    ASSERT_EQ(OrvCivilDate::from_days_since_epoch(days), a) << a.fmt();
    ASSERT_EQ(a <=> b, days <=> b.days_since_epoch()) << a.fmt() << " " << b.fmt();
    const auto step = static_cast<std::int64_t>(random() % 800) - 400;
    if (days + step >= kFirstCivilDay && days + step <= kLastCivilDay) {
      const OrvCivilDate moved = OrvCivilDate::from_days_since_epoch(days + step);
      ASSERT_TRUE(OrvCivilDate::make(moved.year, moved.month, moved.day)) << moved.fmt();
      ASSERT_EQ(moved.days_since_epoch() - days, step) << a.fmt() << " + " << step;
    }
    const std::optional<OrvCivilDate> read = OrvCivilDate::parse(a.fmt());
    if (a.year >= 0 && a.year <= 9999) {
      ASSERT_EQ(read, a) << a.fmt();
    } else {
      ASSERT_FALSE(read) << a.fmt();
    }
  }
}

TEST(OrvCivilDate, CurrentFollowsTheLocalTimeZone) {
  // Far east and far west of UTC the local date differs by a day for most of
  // every day; both must equal what the C library says for "now". The zones
  // are set in a process of their own, so the suite's own TZ stays as given.
  orv::testing::in_fresh_process([] {
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "Etc/GMT+12"}) {
      setenv("TZ", zone, 1);
      tzset();
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      const OrvCivilDate today = OrvCivilDate::current();
      EXPECT_EQ(today.year, local.tm_year + 1900) << zone;
      EXPECT_EQ(today.month, local.tm_mon + 1) << zone;
      EXPECT_EQ(today.day, local.tm_mday) << zone;
    }
  });
}

TEST(OrvCivilDate, CurrentFollowsAZoneChangedWhileRunning) {
  // The system's zone can change under a running process (a laptop carried
  // across zones); today must be read in the zone as it is now. Kiritimati
  // and Etc/GMT+12 are 26 hours apart, so their dates always differ.
  orv::testing::in_fresh_process([] {
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    const OrvCivilDate east = OrvCivilDate::current();
    setenv("TZ", "Etc/GMT+12", 1);  // nobody tells the C library
    const OrvCivilDate west = OrvCivilDate::current();
    EXPECT_LT(west, east) << west.fmt() << " / " << east.fmt();
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(west, (OrvCivilDate{local.tm_year + 1900, static_cast<std::uint8_t>(local.tm_mon + 1),
                                  static_cast<std::uint8_t>(local.tm_mday)}));
  });
}

TEST(Icons, DocumentsHoldOneEvenOddPath) {
  EXPECT_EQ(icon_svg(Icon::plus),
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" )"
            R"(d="M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z"/></svg>)");
  EXPECT_EQ(icon_svg(Icon::open), icon_svg(Icon::folder));
  for (int none : {53, 55, 56, 57}) EXPECT_FALSE(icon_svg(static_cast<Icon>(none))) << none;
  int drawn = 0;
  for (std::size_t i = 0; i < kIconCount; ++i) drawn += icon_svg(static_cast<Icon>(i)).has_value();
  EXPECT_EQ(drawn, 55);
  EXPECT_NE(icon_svg(Icon::open_external)->find("M4 6h6v2H6v10h10v-4h2v6H4z"), std::string::npos);
}

TEST(Icons, GlyphCodesMapBothWays) {
  EXPECT_EQ(icon_glyph_code(Icon::sidebar), "E700");
  for (int none : {34, 48, 49, 52, 53}) EXPECT_EQ(icon_glyph_code(static_cast<Icon>(none)), "") << none;
  EXPECT_EQ(icon_glyph_code(static_cast<Icon>(kIconCount)), "");
  EXPECT_EQ(icon_of_glyph(0xE700), Icon::sidebar);
  EXPECT_EQ(icon_of_glyph(0xE8A7), Icon::open_external);
  EXPECT_EQ(icon_of_glyph(0), std::nullopt);
  EXPECT_EQ(icon_of_glyph(0xE701), std::nullopt);
  // Every glyph names exactly the icon it came from.
  for (std::size_t i = 0; i < kIconCount; ++i) {
    auto icon = static_cast<Icon>(i);
    std::string_view code = icon_glyph_code(icon);
    if (code.empty()) continue;
    EXPECT_EQ(icon_of_glyph(static_cast<std::uint16_t>(std::stoul(std::string(code), nullptr, 16))), icon) << i;
  }
}

TEST(StripUrlScheme, CutsUpToTheFirstSchemeSeparator) {
  EXPECT_EQ(strip_url_scheme("orv://trip/https://x"), "trip/https://x");
  EXPECT_EQ(strip_url_scheme("no scheme"), "no scheme");
  EXPECT_EQ(strip_url_scheme("://"), "");
}

TEST(MonotonicSeconds, NeverGoesBack) {
  const double first = monotonic_seconds();
  const double second = monotonic_seconds();
  EXPECT_GE(first, 0.0);
  EXPECT_GE(second, first);
}

std::atomic<std::int64_t> g_virtual_ns{5'000'000'000'000};
std::int64_t virtual_ns() { return g_virtual_ns.load(); }

// A virtual clock stands still and jumps: while installed, the seconds move
// by its jumps alone, carrying on from the steady clock's reading and back.
TEST(MonotonicSeconds, AnInstalledClockCarriesOnFromTheReadingBeforeAndTheSteadyClockFromItsLast) {
  const double before = monotonic_seconds();
  set_monotonic_clock(virtual_ns);
  const double installed = monotonic_seconds();
  EXPECT_GE(installed, before);
  EXPECT_LT(installed, before + 1) << "no jump to the virtual clock's own reading";
  EXPECT_EQ(monotonic_seconds(), installed) << "virtual time stands still";
  g_virtual_ns += 2'500'000'000;
  const double jumped = monotonic_seconds();
  EXPECT_NEAR(jumped - installed, 2.5, 1e-6);
  set_monotonic_clock(nullptr);
  EXPECT_GE(monotonic_seconds(), jumped) << "the steady clock carries on, not back";
}

}  // namespace
}  // namespace orv_spec

// Calendars through injected clicks and keys: a date picker's flyout opens
// below it, pages through months and picks days within its range, in time
// zones far on either side of the date line, mirrored right to left; the
// keyboard's day moves, shows its ring and is picked; dates and weekday
// names written, and weeks started, as the language the picker inherits
// does; texts, cells and the picker grown by the system text scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "calendar.hpp"
#include "date_text.hpp"
#include "layout_kinds.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/testing/fresh_process.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::darkness;
using testing_support::make;
using testing_support::press;
using testing_support::UiFixture;

// At text scale 1: a day's cell, the weekday names' row between the
// header and the weeks, and the whole month's height.
constexpr double kCell = 40, kNames = 20, kGridHeight = kCell + kNames + 6 * kCell;

// The middle of a month's row from its top: 0 the header, then the weeks
// from 1, below the weekday names.
constexpr double row_middle(int row) { return (row == 0 ? 0 : kNames) + kCell * row + kCell / 2; }

std::int64_t noon(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = 12, tm.tm_isdst = -1;
  return std::int64_t(std::mktime(&tm));
}

// Runs a test body in the time zone `zone`, restoring the one before.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (saved_.empty()) unsetenv("TZ");
    else setenv("TZ", saved_.c_str(), 1);
    tzset();
  }

 private:
  std::string saved_;
};

struct Calendars : UiFixture {
  Calendars() : UiFixture({400, 400}) {
    Ref<Element> root = make(Kind::canvas);
    picker = box(Kind::calendar_date_picker, 10, 10, 120, 32);
    picker->set(Prop::date, noon(2026, 3, 31));
    (void)root->append_child(picker);
    window->set_content(root);
    settle();
    picker->add_handler(Event::date_changed, [this](Element&, EventArgs&) { ++changes; });
  }
  // Clicks the flyout's cell at (column, row); row 0 is the header.
  void click_cell(int column, int row) {
    test_control::click_at(*window, {10 + kCell * column + kCell / 2, 42 + row_middle(row)});
    settle();
  }
  void open() {
    test_control::click_at(*window, {50, 20});
    settle();
  }
  bool is_open() const { return picker->get_bool(Prop::is_calendar_open); }
  Ref<Element> picker;
  int changes = 0;
};

TEST(Calendar, APickerFlyoutPicksADayAndCloses) {
  for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
    InZone in(zone);
    Calendars c;
    c.picker->set(Prop::date, noon(2026, 3, 31));
    c.open();
    ASSERT_TRUE(c.is_open()) << zone;
    // 1 March 2026 is a Sunday: the 15th is the first cell of the third week.
    c.click_cell(0, 3);
    EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 15)) << zone;
    EXPECT_FALSE(c.is_open()) << zone;
    // The 31st again: fifth week, third column.
    c.open();
    c.click_cell(2, 5);
    EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 31)) << zone;
    EXPECT_EQ(c.changes, 2) << zone;
  }
}

TEST(Calendar, TheHeaderPagesMonthsAndTheRangeHoldsDaysBack) {
  Calendars c;
  c.picker->set(Prop::min_date, noon(2026, 3, 10));
  c.open();
  c.click_cell(2, 1);  // 3 March, before the minimum: nothing
  EXPECT_TRUE(c.is_open());
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 31));
  c.click_cell(6, 0);  // next month: 1 April 2026 is a Wednesday
  c.click_cell(3, 1);
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 4, 1));
  c.open();
  c.click_cell(0, 0);  // back to March
  c.click_cell(0, 0);  // and February, all before the minimum
  c.click_cell(0, 1);
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 4, 1));
  // A press outside closes the flyout; so does Escape on the focused picker.
  test_control::click_at(*c.window, {390, 390});
  c.settle();
  EXPECT_FALSE(c.is_open());
  c.window->focus(*c.picker);
  for (std::uint32_t key : {kKeyEnter, kKeyEscape}) {
    test_control::inject_key(*c.window, key, true);
    c.settle();
    EXPECT_EQ(c.is_open(), key == kKeyEnter);
  }
}

TEST(Calendar, AReopenedFlyoutShowsTheMonthOfItsDate) {
  Calendars c;
  c.open();
  c.click_cell(6, 0);  // on to April
  test_control::click_at(*c.window, {390, 390});  // closed without a pick
  c.settle();
  ASSERT_FALSE(c.is_open());
  c.open();
  c.click_cell(0, 3);  // the first cell of March's third week: the 15th
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 15));
}

// An inline month calendar filling most of its window.
struct InlineCalendar : UiFixture {
  explicit InlineCalendar(std::int64_t date) : UiFixture({400, 400}) {
    Ref<Element> root = make(Kind::canvas);
    view->set(Prop::date, date);
    (void)root->append_child(view);
    window->set_content(root);
    settle();
  }
  Ref<Element> view = box(Kind::calendar_view, 0, 0, 300, 300);
};

// The day the keyboard is on, as a date.
std::int64_t focused(const Element& calendar) {
  Value v = calendar.get(Prop::focused_date);
  auto* seconds = std::get_if<std::int64_t>(&v);
  return seconds ? *seconds : -1;
}

TEST(CalendarKeys, MoveTheFocusedDayAcrossMonthsAndTheRange) {
  constexpr std::int64_t kNone = 0;
  struct Case {
    const char* what;
    std::int64_t date;  // where the keyboard starts
    std::uint32_t key;
    std::int64_t to;    // where it ends; its month shows
    bool rtl = false;
    std::int64_t min = kNone, max = kNone;
  };
  const Case cases[] = {
      {"Right past a month's end", noon(2026, 3, 31), kKeyRight, noon(2026, 4, 1)},
      {"Left before its first", noon(2026, 3, 1), kKeyLeft, noon(2026, 2, 28)},
      {"Left right to left is the next day", noon(2026, 3, 31), kKeyLeft, noon(2026, 4, 1), true},
      {"Right right to left is the day before", noon(2026, 3, 1), kKeyRight, noon(2026, 2, 28), true},
      {"Up a week", noon(2026, 3, 3), kKeyUp, noon(2026, 2, 24)},
      {"Down a week", noon(2026, 3, 28), kKeyDown, noon(2026, 4, 4)},
      {"Page Up to a shorter month", noon(2026, 3, 31), kKeyPageUp, noon(2026, 2, 28)},
      {"Page Down into a leap February", noon(2028, 1, 31), kKeyPageDown, noon(2028, 2, 29)},
      {"Page Down over the year", noon(2026, 12, 15), kKeyPageDown, noon(2027, 1, 15)},
      {"Home", noon(2026, 3, 17), kKeyHome, noon(2026, 3, 1)},
      {"End", noon(2026, 2, 17), kKeyEnd, noon(2026, 2, 28)},
      {"Up stops at the minimum", noon(2026, 3, 12), kKeyUp, noon(2026, 3, 10), false, noon(2026, 3, 10)},
      {"Home stops at the minimum", noon(2026, 3, 17), kKeyHome, noon(2026, 3, 10), false, noon(2026, 3, 10)},
      {"Page Down stops at the maximum", noon(2026, 3, 17), kKeyPageDown, noon(2026, 4, 2), false, kNone,
       noon(2026, 4, 2)},
      {"Page Down past the 16-bit years", noon(40000, 3, 31), kKeyPageDown, noon(40000, 4, 30)},
      {"End past the 16-bit years", noon(67562, 2, 3), kKeyEnd, noon(67562, 2, 28)},
      {"Right into the next year before them", noon(-32769, 12, 31), kKeyRight, noon(-32768, 1, 1)},
  };
  for (const Case& k : cases) {
    Calendars c;
    if (k.rtl) c.picker->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
    if (k.min) c.picker->set(Prop::min_date, k.min);
    if (k.max) c.picker->set(Prop::max_date, k.max);
    c.picker->set(Prop::date, k.date);
    c.window->focus(*c.picker, FocusState::keyboard);
    press(c, kKeyEnter);
    ASSERT_TRUE(c.is_open()) << k.what;
    press(c, k.key);
    EXPECT_EQ(focused(*c.picker), k.to) << k.what;
    std::tm to{};
    const std::time_t t = std::time_t(k.to);
    localtime_r(&t, &to);
    EXPECT_EQ(c.picker->get_int(Prop::displayed_month), std::int64_t(to.tm_year + 1900) * 12 + to.tm_mon) << k.what;
    EXPECT_EQ(c.picker->get_int(Prop::date), k.date) << k.what << ": moving picks nothing";
  }
}

// Enter or Space held on a picker opens its flyout once, and held in the
// flyout picks once: the repeats neither close the flyout nor open it again.
TEST(CalendarKeys, AHeldEnterOrSpaceOpensAndPicksOnce) {
  for (std::uint32_t key : {kKeyEnter, kKeySpace}) {
    SCOPED_TRACE(key);
    Calendars c;
    c.window->focus(*c.picker, FocusState::keyboard);
    const auto hold = [&] {
      c.window->dispatch(KeyInput{true, {key, false, 0}});
      for (int i = 0; i < 3; ++i) c.window->dispatch(KeyInput{true, {key, true, 0}});
      c.window->dispatch(KeyInput{false, {key, false, 0}});
      c.settle();
      return c.is_open();
    };
    EXPECT_TRUE(hold());
    press(c, kKeyLeft);
    EXPECT_FALSE(hold());
    EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 30));
    EXPECT_EQ(c.changes, 1);
  }
}

// The first and the last day the calendar counts (years from 1900 in an
// int): a key past either end leaves the keyboard where it is, so Enter
// picks no day in a year on the other side, nor the range's end it would
// be clamped to.
TEST(CalendarKeys, StayAtTheFirstAndTheLastDayTheCalendarCounts) {
  constexpr int kFirstYear = std::numeric_limits<int>::min() + 1900, kLastYear = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    std::int64_t date;
    std::uint32_t key;
    bool with_minimum = false;
  };
  const Case cases[] = {
      {"Left before the first day", noon(kFirstYear, 1, 1), kKeyLeft},
      {"Page Up before the first month", noon(kFirstYear, 1, 20), kKeyPageUp},
      {"Right after the last day", noon(kLastYear, 12, 31), kKeyRight},
      {"Page Down after the last month", noon(kLastYear, 12, 20), kKeyPageDown},
      {"Down after the last week, over a minimum", noon(kLastYear, 12, 28), kKeyDown, true},
  };
  for (const Case& k : cases) {
    Calendars c;
    if (k.with_minimum) c.picker->set(Prop::min_date, noon(2024, 6, 15));
    c.picker->set(Prop::date, k.date);
    c.window->focus(*c.picker, FocusState::keyboard);
    press(c, kKeyEnter);
    ASSERT_TRUE(c.is_open()) << k.what;
    press(c, k.key);
    press(c, kKeyEnter);
    EXPECT_EQ(c.picker->get_int(Prop::date), k.date) << k.what;
  }
}

// A day counts back to its date within the years an int holds, and past
// them stops at the first or the last day of those years.
TEST(CalendarDates, DaysPastTheYearsAnIntHoldsStopAtTheirEnds) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  const auto of = [](std::int64_t days) { return CivilDate::of(std::chrono::sys_days{std::chrono::days{days}}); };
  const auto same = [](CivilDate a, CivilDate b) { return a.year == b.year && a.month == b.month && a.day == b.day; };
  const CivilDate first{kMin, 1, 1}, last{kMax, 12, 31};
  const std::int64_t first_day = first.days().time_since_epoch().count();
  const std::int64_t last_day = last.days().time_since_epoch().count();
  EXPECT_TRUE(same(of(0), {1970, 1, 1}));
  EXPECT_TRUE(same(of(first_day), first));
  EXPECT_TRUE(same(of(last_day), last));
  for (const std::int64_t past : {last_day + 1, last_day + 400, std::numeric_limits<std::int64_t>::max() / 2})
    EXPECT_TRUE(same(of(past), last)) << past;
  for (const std::int64_t before : {first_day - 1, std::numeric_limits<std::int64_t>::min() / 2})
    EXPECT_TRUE(same(of(before), first)) << before;
}

// The header's buttons stop at the first and the last month the calendar
// counts, as the keys do, rather than page on to a month of a year on the
// other side whose days nothing can pick.
TEST(Calendar, TheHeaderStopsAtTheFirstAndTheLastMonthTheCalendarCounts) {
  constexpr int kFirstYear = std::numeric_limits<int>::min() + 1900, kLastYear = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    std::int64_t date;
    int button;  // the header's column: 0 the previous month, 6 the next
    std::int64_t first_shown;  // the 1st of the month still shown
  };
  const Case cases[] = {
      {"previous from the first month", noon(kFirstYear, 1, 20), 0, noon(kFirstYear, 1, 1)},
      {"next from the last month", noon(kLastYear, 12, 20), 6, noon(kLastYear, 12, 1)},
  };
  for (const Case& k : cases) {
    Calendars c;
    c.picker->set(Prop::date, k.date);
    c.open();
    ASSERT_TRUE(c.is_open()) << k.what;
    c.click_cell(k.button, 0);
    c.click_cell(k.button, 0);
    // Home and Enter pick the 1st of the month shown.
    press(c, kKeyHome);
    press(c, kKeyEnter);
    EXPECT_EQ(c.picker->get_int(Prop::date), k.first_shown) << k.what;
  }
}

// Samoa went from 29 to 31 December 2011 across the date line: no noon
// names the 30th there, so it is neither picked as the 31st nor a day the
// keyboard sticks on.
TEST(CalendarKeys, PassOverADayTheZoneSkippedAndClicksCannotPickIt) {
  orv::testing::in_fresh_process([] {
    setenv("TZ", "Pacific/Apia", 1);
    tzset();
    Calendars c;
    c.picker->set(Prop::date, noon(2011, 12, 29));
    c.open();
    ASSERT_TRUE(c.is_open());
    const int changes = c.changes;
    // 1 December 2011 is a Thursday: the 30th is the sixth cell of the fifth week.
    c.click_cell(5, 5);
    EXPECT_EQ(c.picker->get_int(Prop::date), noon(2011, 12, 29));
    EXPECT_TRUE(c.is_open());
    EXPECT_EQ(c.changes, changes);
    c.click_cell(6, 5);
    EXPECT_EQ(c.picker->get_int(Prop::date), noon(2011, 12, 31));
    c.window->focus(*c.picker, FocusState::keyboard);
    press(c, kKeyEnter);
    ASSERT_TRUE(c.is_open());
    press(c, kKeyLeft);
    EXPECT_EQ(focused(*c.picker), noon(2011, 12, 29));
    press(c, kKeyRight);
    EXPECT_EQ(focused(*c.picker), noon(2011, 12, 31));
  });
}

TEST(CalendarKeys, EnterAndSpacePickAsAClickDoesEscapeClosesWithoutChange) {
  Calendars c;
  int closed = 0;
  c.picker->add_handler(Event::closed, [&](Element&, EventArgs&) { ++closed; });
  c.window->focus(*c.picker, FocusState::keyboard);
  press(c, kKeySpace);
  ASSERT_TRUE(c.is_open());
  press(c, kKeyRight);
  press(c, kKeyRight);
  press(c, kKeyEnter);
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 4, 2));
  EXPECT_EQ(c.changes, 1);
  EXPECT_FALSE(c.is_open());
  EXPECT_EQ(closed, 1);

  // Opened again, the keyboard starts from the date; Escape leaves it.
  press(c, kKeyEnter);
  EXPECT_EQ(focused(*c.picker), -1);
  press(c, kKeyDown);
  EXPECT_EQ(focused(*c.picker), noon(2026, 4, 9));
  press(c, kKeyEscape);
  EXPECT_FALSE(c.is_open());
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 4, 2));
  EXPECT_EQ(c.changes, 1);

  // A day outside the range cannot be picked, as a click cannot pick it.
  c.picker->set(Prop::min_date, noon(2026, 4, 5));
  press(c, kKeyEnter);
  press(c, kKeySpace);
  EXPECT_TRUE(c.is_open());
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 4, 2));
  press(c, kKeyRight);  // onto the minimum
  press(c, kKeySpace);
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 4, 5));
}

TEST(CalendarKeys, AnInlineCalendarTakesTheSameKeys) {
  InlineCalendar f(noon(2026, 3, 31));
  ASSERT_EQ(f.window->focused(), f.view.get()) << "the first stop of a window just shown";
  for (std::uint32_t key : {kKeyPageUp, kKeyHome, kKeyEnter}) press(f, key);
  EXPECT_EQ(f.view->get_int(Prop::date), noon(2026, 2, 1));
  press(f, kKeyEscape);  // nothing to close
  EXPECT_EQ(f.view->get_int(Prop::date), noon(2026, 2, 1));
}

TEST(CalendarKeys, TheKeyboardsDayShowsTheRingOnlyAfterTheKeyboardMovedIt) {
  Calendars c;
  c.open();  // a click: the picker has the focus, without a ring
  ASSERT_EQ(c.window->focused(), c.picker.get());
  // 1 April 2026 is a Wednesday: the fourth column of the first week. Its
  // ring's top, 18 pixels above the cell's centre.
  constexpr int kX = 10 + 3 * 40 + 20, kY = 42 + row_middle(1) - 18;
  const int page = darkness(c.window->snapshot(), kX, kY);
  press(c, kKeyRight);
  EXPECT_GT(darkness(c.window->snapshot(), kX, kY), page + 100);
}

TEST(Calendar, AnInlineCalendarPicksInItsOwnBox) {
  InlineCalendar f(noon(2026, 3, 1));
  test_control::click_at(*f.window, {2 * kCell + 20, row_middle(5)});  // the 31st
  f.settle();
  EXPECT_EQ(f.view->get_int(Prop::date), noon(2026, 3, 31));
}


// Months before the year 1, and past the years of 16 bits the standard
// calendar types hold, lay out and pick as any other: the grid is the
// month's own, its 1st in its weekday's column.
TEST(Calendar, MonthsOfAnyYearPickTheirOwnDays) {
  using namespace std::chrono;
  struct Case {
    int year, month, day;
  };
  const Case cases[] = {{-5, 3, 15},    {-1, 12, 31},    {-400, 2, 29},       {40000, 3, 15},
                        {-32769, 12, 31}, {67562, 7, 4}, {1'000'000, 2, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.year << "-" << c.month << "-" << c.day);
    // Weekdays come round again every 400 years.
    const int same = 2000 + (c.year % 400 + 400) % 400;
    const year_month ym{year{same}, month{unsigned(c.month)}};
    const int first = int(weekday{sys_days{ym / 1}}.c_encoding());  // weeks start on Sunday
    const int cell = first + c.day - 1;
    InlineCalendar f(noon(c.year, c.month, 1));
    test_control::click_at(*f.window, {(cell % 7) * kCell + 20, row_middle(1 + cell / 7)});
    f.settle();
    EXPECT_EQ(f.view->get_int(Prop::date), noon(c.year, c.month, c.day));
  }
}

// January of the year 0 is a month like any other to page to, by the
// header or the keyboard.
TEST(Calendar, JanuaryOfTheYearZeroShowsWhenPagedTo) {
  InlineCalendar f(noon(0, 2, 10));
  test_control::click_at(*f.window, {20, row_middle(0)});  // the previous month
  f.settle();
  // 1 January of the year 0 was a Saturday, as in 2000: the last column.
  test_control::click_at(*f.window, {6 * kCell + 20, row_middle(1)});
  f.settle();
  EXPECT_EQ(f.view->get_int(Prop::date), noon(0, 1, 1));

  InlineCalendar keys(noon(0, 2, 10));
  for (std::uint32_t key : {kKeyPageUp, kKeyEnter}) press(keys, key);
  EXPECT_EQ(keys.view->get_int(Prop::date), noon(0, 1, 10));
}

TEST(Calendar, APickerWritesItsDateInTheLanguageItInherits) {
  // Arabic digits, each separator after a right-to-left mark.
  constexpr const char* kArabic = "\u0662\u0667\u200F/\u0661\u200F/\u0662\u0660\u0662\u0667";
  struct Case {
    const char* language;
    const char* shown;
  };
  const Case cases[] = {
      {"de", "27.1.2027"},
      {"fr", "27/01/2027"},
      {"ja", "2027/1/27"},
      {"zh-CN", "2027/1/27"},
      {"ko", "2027. 1. 27."},
      {"ar", kArabic},
      {"ar-SA", kArabic},  // the Gregorian year its calendar pages through, not the Hijri one
      {"en-US", "1/27/2027"},
      {"not a tag!", "1/27/2027"},
      {"", "1/27/2027"},  // the platform's own: US English
  };
  Calendars c;
  c.picker->set(Prop::date, noon(2027, 1, 27));
  for (const Case& k : cases) {
    c.settle();
    // Set on the window's root, the language reaches the picker and repaints it.
    c.window->content()->set(Prop::language, std::string(k.language));
    EXPECT_TRUE(c.window->needs_render()) << k.language;
    EXPECT_EQ(picker_text(*c.picker), k.shown) << k.language;
  }
}

// A date past the last year the calendar counts is no date it can show
// or page to, as one the C library cannot count at all: the picker asks
// for a date rather than show a year wrapped round to the other end.
TEST(Calendar, APickerWithADatePastTheYearsItCountsAsksForOne) {
  constexpr int kLastYear = std::numeric_limits<int>::max();
  Calendars c;
  c.picker->clear(Prop::date);
  const std::string none = picker_text(*c.picker);
  const std::int64_t last = noon(kLastYear, 12, 31);
  for (std::int64_t date : {last + 86'400, last + 1800 * std::int64_t{31'556'952},
                            std::numeric_limits<std::int64_t>::max()}) {
    c.picker->set(Prop::date, date);
    EXPECT_EQ(picker_text(*c.picker), none) << date;
    c.open();
    ASSERT_TRUE(c.is_open()) << date;
    press(c, kKeyEnter);  // the keyboard's day: one of the month shown now
    EXPECT_FALSE(c.is_open()) << date;
  }
  c.picker->set(Prop::date, last);
  EXPECT_EQ(picker_text(*c.picker), "12/31/2147483647");
}

// A picker's date line at a text scale.
Size line_size(const std::string& text, double scale = 1) {
  TextStyle style;
  style.font_size = 14 * scale;
  TextRun run;
  run.text = text;
  return TextLayout({run}, style, 1e9).size();
}

// The date's line, the padding before it and the glyph's room after it.
double room_for(const std::string& text, double scale = 1) {
  return metrics::kButtonPadding.left + std::ceil(line_size(text, scale).width) + kComboChevron;
}

TEST(Calendar, AClosedPickerIsWideEnoughForTheDateItShows) {
  UiFixture f({400, 100});
  Ref<Element> root = make(Kind::stack_panel);
  Ref<Element> picker = make(Kind::calendar_date_picker);
  picker->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::left));
  picker->set(Prop::date, noon(2027, 12, 28));
  (void)root->append_child(picker);
  f.window->set_content(root);
  for (const char* language : {"en-US", "ko", "ar"}) {
    root->set(Prop::language, std::string(language));
    f.settle();
    EXPECT_EQ(picker->actual_size().width, std::max(120.0, room_for(picker_text(*picker)))) << language;
    EXPECT_EQ(picker->actual_size().height, 32) << language;
  }
  root->set(Prop::language, std::string("ko"));
  f.settle();
  EXPECT_GT(picker->actual_size().width, 120);  // "2027. 12. 28." needs more than the minimum
  // A shorter day keeps the room its year's longest day needs, so a pick
  // never cuts the line.
  const double december = picker->actual_size().width;
  picker->set(Prop::date, noon(2027, 1, 2));
  f.settle();
  EXPECT_EQ(picker_text(*picker), "2027. 1. 2.");
  EXPECT_EQ(picker->actual_size().width, december);
  EXPECT_EQ(december, room_for("2027. 12. 28."));
}

TEST(Calendar, MonthTitlesAndDayNumbersFollowTheLanguage) {
  struct Case {
    const char* language;
    const char* title;
    const char* day;
  };
  const Case cases[] = {
      {"", "January 2027", "27"},
      {"de", "Januar 2027", "27"},
      {"fr", "janvier 2027", "27"},
      {"ja", "2027\u5E741\u6708", "27"},  // the bare number in a cell, not "27日"
      {"ko", "2027\uB144 1\uC6D4", "27"},
      {"ar", "\u064A\u0646\u0627\u064A\u0631 \u0662\u0660\u0662\u0667", "\u0662\u0667"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(month_title_text(k.language, 2027, 1), k.title) << k.language;
    EXPECT_EQ(day_number_text(k.language, 27), k.day) << k.language;
  }
  struct Names {
    const char* language;
    const char* sunday;
    const char* saturday;
    const char* narrow_saturday;
  };
  const Names names[] = {
      {"", "Su", "Sa", "S"},
      {"de", "So.", "Sa.", "S"},
      {"fr", "di", "sa", "S"},
      {"ja", "\u65E5", "\u571F", "\u571F"},
      {"ar", "\u0623\u062D\u062F", "\u0633\u0628\u062A", "\u0633"},
      {"not a tag!", "Su", "Sa", "S"},
  };
  for (const Names& k : names) {
    EXPECT_EQ(weekday_text(k.language, 0), k.sunday) << k.language;
    EXPECT_EQ(weekday_text(k.language, 6), k.saturday) << k.language;
    EXPECT_EQ(weekday_text(k.language, 6, WeekdayForm::narrow), k.narrow_saturday) << k.language;
  }
  // Days before 1582 stay in the Gregorian calendar; years past a picker's
  // range are written plainly.
  EXPECT_EQ(short_date_text("de", {1500, 3, 1}), "1.3.1500");
  EXPECT_EQ(short_date_text("de", {12000, 3, 1}), "3/1/12000");
}

// A week starts where the language starts it: the grid's first column.
TEST(Calendar, WeeksStartOnTheLanguagesFirstDay) {
  struct Case {
    const char* language;
    int start;  // 0 Sunday
  };
  const Case cases[] = {{"", 0},      {"en-US", 0}, {"ja", 0}, {"ko", 0}, {"de", 1},
                        {"fr", 1},    {"zh-CN", 1}, {"ar", 6}, {"not a tag!", 0}};
  for (const Case& k : cases) EXPECT_EQ(week_start(k.language), k.start) << k.language;

  // 1 March 2026 is a Sunday: the last column of a Monday-first week.
  Calendars c;
  c.window->content()->set(Prop::language, std::string("de"));
  c.open();
  c.click_cell(0, 1);  // before the 1st: nothing
  EXPECT_TRUE(c.is_open());
  c.click_cell(6, 1);
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 1));
  c.open();
  c.click_cell(0, 2);
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 2));
}

TEST(Calendar, RightToLeftTheFlyoutOpensFromTheRightEdgeAndReadsFromTheRight) {
  UiFixture f({400, 400});
  Ref<Element> root = make(Kind::canvas);
  Ref<Element> picker = box(Kind::calendar_date_picker, 240, 10, 120, 32);
  picker->set(Prop::flow_direction, enum_value(FlowDirection::right_to_left));
  picker->set(Prop::date, noon(2026, 3, 31));
  (void)root->append_child(picker);
  f.window->set_content(root);
  f.settle();
  auto click = [&](double x, double y) {
    test_control::click_at(*f.window, {x, y});
    f.settle();
  };
  auto open = [&] { click(300, 26); };
  // The flyout's seven columns end at the picker's right edge (360); the
  // first of them, Sunday, is the rightmost.
  auto click_cell = [&](int from_left, int row) {
    click(360 - 7 * kCell + kCell * from_left + kCell / 2, 42 + row_middle(row));
  };
  open();
  click_cell(6, 1);  // 1 March 2026, a Sunday
  EXPECT_EQ(picker->get_int(Prop::date), noon(2026, 3, 1));
  open();
  click_cell(0, 1);  // the Saturday of that week
  EXPECT_EQ(picker->get_int(Prop::date), noon(2026, 3, 7));
  open();
  click_cell(6, 0);  // the previous month's button is on the right
  click_cell(6, 1);  // 1 February 2026, a Sunday
  EXPECT_EQ(picker->get_int(Prop::date), noon(2026, 2, 1));
  // Where a left-to-right flyout would reach, past the picker's right edge,
  // a press only closes it.
  open();
  click(380, 42 + row_middle(1));
  EXPECT_FALSE(picker->get_bool(Prop::is_calendar_open));
  EXPECT_EQ(picker->get_int(Prop::date), noon(2026, 2, 1));
}

// A flyout that would reach past the window's edge stays inside it: moved
// sideways, or above the picker when there is no room below; one wider than
// the window keeps its leading edge in it. A click on
// where the window shows a day picks that day.
TEST(Calendar, TheFlyoutStaysInsideTheWindow) {
  struct Case {
    const char* what;
    FlowDirection direction;
    Rect picker;
    Size window;
    Point click;  // in the window
    std::int64_t picked;
  };
  constexpr FlowDirection ltr = FlowDirection::left_to_right, rtl = FlowDirection::right_to_left;
  const Case cases[] = {
      // Its leftmost column at the window's left edge: right to left, Saturday.
      {"right to left near the left edge", rtl, {10, 10, 120, 32}, {400, 400}, {20, 42 + row_middle(1)}, noon(2026, 3, 7)},
      // Its leftmost column at 400 - 7 * 40.
      {"near the right edge", ltr, {300, 10, 80, 32}, {400, 400}, {130, 42 + row_middle(1)}, noon(2026, 3, 1)},
      // Above the picker: the flyout's bottom on the picker's top.
      {"near the bottom", ltr, {10, 340, 120, 32}, {400, 400}, {30, 340 - kGridHeight + row_middle(1)}, noon(2026, 3, 1)},
      // Room neither below nor above: the bottom edge on the window's.
      {"in a short window", ltr, {10, 100, 120, 32}, {400, 330}, {30, 330 - kGridHeight + row_middle(1)}, noon(2026, 3, 1)},
      // Wider than the window: its leading edge on the window's, Sunday first from it.
      {"in a narrow window", ltr, {10, 10, 120, 32}, {200, 400}, {20, 42 + row_middle(1)}, noon(2026, 3, 1)},
      {"right to left in a narrow window", rtl, {70, 10, 120, 32}, {200, 400}, {180, 42 + row_middle(1)}, noon(2026, 3, 1)},
      {"where it fits", ltr, {10, 10, 120, 32}, {400, 400}, {30, 42 + row_middle(1)}, noon(2026, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiFixture f(c.window);
    Ref<Element> root = make(Kind::canvas);
    Ref<Element> picker = box(Kind::calendar_date_picker, c.picker.x, c.picker.y, c.picker.width, c.picker.height);
    picker->set(Prop::flow_direction, enum_value(c.direction));
    picker->set(Prop::date, noon(2026, 3, 31));
    ASSERT_TRUE(root->append_child(picker));
    f.window->set_content(root);
    f.settle();
    test_control::click_at(*f.window, {c.picker.x + 20, c.picker.y + 16});
    f.settle();
    ASSERT_TRUE(picker->get_bool(Prop::is_calendar_open));
    test_control::click_at(*f.window, c.click);
    f.settle();
    EXPECT_EQ(picker->get_int(Prop::date), c.picked);
    EXPECT_FALSE(picker->get_bool(Prop::is_calendar_open));
  }
}

// A picker laid out past the window's bottom (the keyboard can still reach
// it) opens its flyout inside the window, its bottom on the window's.
TEST(Calendar, AFlyoutOfAPickerPastTheWindowsBottomShowsInside) {
  Calendars c;
  c.picker->set(Prop::canvas_top, 450.0);
  c.settle();
  c.window->focus(*c.picker, FocusState::keyboard);
  press(c, kKeyEnter);
  ASSERT_TRUE(c.is_open());
  test_control::click_at(*c.window, {30, 400 - kGridHeight + row_middle(1)});
  c.settle();
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 1));
}

// Where dark pixels lie within a box of a picture.
struct Ink {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  bool any() const { return right >= 0; }
  int height() const { return any() ? bottom - top + 1 : 0; }
};

Ink ink_in(const Bitmap& picture, Rect box) {
  Ink ink;
  for (int y = int(box.y); y < int(box.bottom()); ++y)
    for (int x = int(box.x); x < int(box.right()); ++x)
      if (darkness(picture, x, y) > 100)
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
  return ink;
}

// The pixels of a box of a picture, row by row.
std::vector<std::uint8_t> pixels_of(const Bitmap& picture, Rect box) {
  std::vector<std::uint8_t> bytes;
  for (int y = int(box.y); y < int(box.bottom()); ++y)
    for (int x = int(box.x); x < int(box.right()); ++x)
      bytes.insert(bytes.end(), picture.pixel(x, y), picture.pixel(x, y) + 4);
  return bytes;
}

// A picker of its natural size at (10, 10) dated 31 March 2026, in a
// language and a direction, at a text scale.
struct SizedPicker : UiFixture {
  explicit SizedPicker(const char* language = "en-US", FlowDirection direction = FlowDirection::left_to_right,
                       double scale = 1)
      : UiFixture({800, 800}) {
    set_scale(scale);
    Ref<Element> root = make(Kind::canvas);
    root->set(Prop::language, std::string(language));
    picker->set(Prop::canvas_left, 10.0);
    picker->set(Prop::canvas_top, 10.0);
    picker->set(Prop::flow_direction, enum_value(direction));
    picker->set(Prop::date, noon(2026, 3, 31));
    (void)root->append_child(picker);
    window->set_content(root);
    settle();
  }
  void set_scale(double scale) {
    SystemSettings settings;
    settings.text_scale = scale;
    test_control::set_system_settings(settings);
  }
  void open() {
    test_control::click_at(*window, {20, 20});
    settle();
  }
  // The open flyout, in the window.
  Rect flyout() const {
    const Rect box = open_flyout_box(*picker);
    const Point at = picker->transform_to_window().apply({box.x, box.y});
    return {at.x, at.y, box.width, box.height};
  }
  // The weekday names' box over the column `from_left`, at a text scale,
  // within the flyout's border.
  Rect names_cell(int from_left, double scale = 1) const {
    const Rect f = flyout();
    return {f.x + from_left * kCell * scale + 1, f.y + kCell * scale, kCell * scale - 2, kNames * scale};
  }
  Ref<Element> picker = make(Kind::calendar_date_picker);
};

// The names stand over the days in the week's order from its first day,
// mirrored right to left as the days are.
TEST(Calendar, WeekdayNamesHeadTheColumnsInTheWeeksOrder) {
  SizedPicker sunday_first("en-US"), monday_first("en-GB"), mirrored("en-US", FlowDirection::right_to_left);
  for (SizedPicker* f : {&sunday_first, &monday_first, &mirrored}) f->open();
  const Bitmap us = sunday_first.window->snapshot(), gb = monday_first.window->snapshot(),
               rtl = mirrored.window->snapshot();
  for (int column = 0; column < 7; ++column) {
    SCOPED_TRACE(column);
    const std::vector<std::uint8_t> name = pixels_of(us, sunday_first.names_cell(column));
    EXPECT_TRUE(ink_in(us, sunday_first.names_cell(column)).any());
    EXPECT_EQ(pixels_of(gb, monday_first.names_cell((column + 6) % 7)), name);
    EXPECT_EQ(pixels_of(rtl, mirrored.names_cell(6 - column)), name);
  }
}

// Each name keeps clear of its neighbours: where the language's short
// names are too wide for a column (Arabic's), the narrow ones stand there.
TEST(Calendar, EveryWeekdayNameKeepsWithinItsColumn) {
  constexpr FlowDirection ltr = FlowDirection::left_to_right, rtl = FlowDirection::right_to_left;
  const std::pair<const char*, FlowDirection> cases[] = {{"en-US", ltr}, {"de", ltr}, {"fr", ltr},
                                                         {"ja", ltr},    {"zh-CN", ltr}, {"ar", rtl},
                                                         {"fa", rtl},    {"he", rtl}};
  for (double scale : {1.0, 2.0}) {
    for (auto [language, direction] : cases) {
      SCOPED_TRACE(::testing::Message() << language << " at " << scale);
      SizedPicker f(language, direction, scale);
      f.open();
      const Bitmap picture = f.window->snapshot();
      for (int column = 0; column < 7; ++column) {
        const Rect cell = f.names_cell(column, scale);
        const Ink ink = ink_in(picture, cell);
        ASSERT_TRUE(ink.any()) << column;
        // Two pixels clear of the column's edges, so four between two names.
        EXPECT_GE(ink.left, cell.x + 1) << column;
        EXPECT_LE(ink.right, cell.right() - 2) << column;
      }
    }
  }
}

TEST(Calendar, APressOnTheWeekdayNamesPicksNothing) {
  Calendars c;
  c.open();
  for (int column = 0; column < 7; ++column)
    test_control::click_at(*c.window, {10 + kCell * column + kCell / 2, 42 + kCell + kNames / 2});
  c.settle();
  EXPECT_TRUE(c.is_open());
  EXPECT_EQ(c.changes, 0);
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 3, 31));
}

// Opened at text scale 1 and then scaled while shown: the date's line, the
// picker's box, the flyout's cells and their texts all follow the scale,
// below 1 as well, and a click finds the day where it is now drawn.
TEST(Calendar, ThePickerAndItsCalendarGrowWithTheTextScale) {
  const Rect day_box{0, kCell + kNames + 2 * kCell, kCell, kCell};  // 15 March 2026: Sunday, third week
  Ink plain_date, plain_day;
  for (double scale : {1.0, 0.75, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    SizedPicker f;
    f.open();
    ASSERT_TRUE(f.picker->get_bool(Prop::is_calendar_open));
    (void)f.window->snapshot();  // painted at scale 1: the new scale's picture is a repaint
    f.set_scale(scale);
    f.settle();
    const std::string date = picker_text(*f.picker);
    EXPECT_EQ(f.picker->actual_size().width, std::max(120.0, room_for("12/28/2026", scale)));
    EXPECT_EQ(f.picker->actual_size().height,
              std::max(32.0, std::ceil(line_size(date, scale).height) + metrics::kButtonPadding.vertical()));
    const Rect flyout = f.flyout();
    EXPECT_EQ(flyout.width, 7 * kCell * scale);
    EXPECT_EQ(flyout.height, kGridHeight * scale);
    EXPECT_EQ(flyout.y, 10 + f.picker->actual_size().height);

    const Bitmap picture = f.window->snapshot();
    const Size size = f.picker->actual_size();
    const Ink date_ink = ink_in(picture, {10, 10, size.width - kComboChevron, size.height});
    const Rect day{flyout.x + day_box.x * scale, flyout.y + day_box.y * scale, kCell * scale, kCell * scale};
    const Ink day_ink = ink_in(picture, day);
    if (scale == 1) plain_date = date_ink, plain_day = day_ink;
    EXPECT_NEAR(date_ink.height(), plain_date.height() * scale, 2);
    EXPECT_NEAR(day_ink.height(), plain_day.height() * scale, 2);

    test_control::click_at(*f.window, {day.x + day.width / 2, day.y + day.height / 2});
    f.settle();
    EXPECT_EQ(f.picker->get_int(Prop::date), noon(2026, 3, 15));
    EXPECT_FALSE(f.picker->get_bool(Prop::is_calendar_open));

    // An inline calendar's box holds its grown month.
    Ref<Element> view = make(Kind::calendar_view);
    measure(*view, {1e9, 1e9});
    EXPECT_EQ(view->layout().desired.width, std::max(300.0, 7 * kCell * scale));
    EXPECT_EQ(view->layout().desired.height, std::max(300.0, kGridHeight * scale));
  }
}

// A flyout grown past its window's size is drawn smaller to show whole, as
// its grid in proportion: its next-month button and last week are there to
// click.
TEST(Calendar, AFlyoutGrownPastItsWindowShrinksToShowWhole) {
  SystemSettings settings;
  settings.text_scale = 2;
  test_control::set_system_settings(settings);
  Calendars c;
  c.open();
  ASSERT_TRUE(c.is_open());
  const Rect box = open_flyout_box(*c.picker);
  const Point at = c.picker->transform_to_window().apply({box.x, box.y});
  const Rect flyout{at.x, at.y, box.width, box.height};
  EXPECT_GE(flyout.x, 0);
  EXPECT_GE(flyout.y, 0);
  EXPECT_LE(flyout.right(), 400);
  EXPECT_LE(flyout.bottom(), 400);
  EXPECT_NEAR(flyout.width / flyout.height, 7 * kCell / kGridHeight, 1e-9);
  const double cell = flyout.width / 7;
  // On to April, then its 30th: a Thursday, the fifth column of the fifth week.
  test_control::click_at(*c.window, {flyout.right() - cell / 2, flyout.y + cell / 2});
  c.settle();
  test_control::click_at(*c.window, {flyout.x + cell * 4.5, flyout.y + cell * (1 + kNames / kCell + 4.5)});
  c.settle();
  test_control::reset_system_settings();
  EXPECT_EQ(c.picker->get_int(Prop::date), noon(2026, 4, 30));
  EXPECT_FALSE(c.is_open());
}

}  // namespace
}  // namespace orv_ui

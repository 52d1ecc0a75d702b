// Calendars through injected clicks: a date picker's flyout opens below it,
// pages through months and picks days within its range, in time zones far
// on either side of the date line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui {
namespace {

using testing_support::box;
using testing_support::make;
using testing_support::UiFixture;

constexpr double kCell = 40;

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
    test_control::click_at(*window, {10 + kCell * column + kCell / 2, 42 + kCell * row + kCell / 2});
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

TEST(Calendar, AnInlineCalendarPicksInItsOwnBox) {
  UiFixture f({400, 400});
  Ref<Element> root = make(Kind::canvas);
  Ref<Element> view = box(Kind::calendar_view, 0, 0, 300, 300);
  view->set(Prop::date, noon(2026, 3, 1));
  (void)root->append_child(view);
  f.window->set_content(root);
  f.settle();
  test_control::click_at(*f.window, {2 * kCell + 20, 5 * kCell + 20});  // the 31st
  f.settle();
  EXPECT_EQ(view->get_int(Prop::date), noon(2026, 3, 31));
}

}  // namespace
}  // namespace orv_ui

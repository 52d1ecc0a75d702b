// Colour swatches, search fields, date and time pickers.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "orv/ui/brush.hpp"
#include "shim_fixture.hpp"
#include "value_pickers.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Color;
using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;

std::vector<std::array<double, 4>> colors;
std::vector<std::array<int32_t, 3>> dates;
std::vector<int64_t> times;
std::vector<std::string> texts;

void record_color(uint64_t, double r, double g, double b, double a) { colors.push_back({r, g, b, a}); }
void record_date(uint64_t, int32_t y, int32_t m, int32_t d) { dates.push_back({y, m, d}); }
void record_time(uint64_t, int64_t seconds) { times.push_back(seconds); }
void record_text(uint64_t, const char* text) { texts.emplace_back(text); }

class ValuePickers : public ShimTest {
 protected:
  void SetUp() override {
    ShimTest::SetUp();
    colors.clear();
    dates.clear();
    times.clear();
    texts.clear();
  }
};

Element& swatch_text(ElementHandle* button) { return *element_of(button)->child()->child(); }

TEST_F(ValuePickers, SwatchesShowHexAndReadableText) {
  struct Case {
    std::array<double, 4> rgba;
    int32_t alpha_shown;
    const char* hex;
    Color text;
  };
  const Color black = Color::rgb(0, 0, 0), white = Color::rgb(255, 255, 255);
  const Case cases[] = {
      {{1, 1, 0, 1}, 1, "#ffff00", black},         // yellow, opaque: six digits even with the flag
      {{0, 0, 1, 0.5}, 1, "#0000ff80", white},     // blue, half alpha shown
      {{0, 0, 1, 0.5}, 0, "#0000ff", white},
      {{140 / 255.0, 140 / 255.0, 140 / 255.0, 1}, 0, "#8c8c8c", white},  // luminance 0.549
      {{-1, 2, 0.5, 1}, 0, "#00ff80", black},      // clamped; 0.5 is 128
  };
  for (const Case& c : cases) {
    ElementHandle* b = keep(orv_colorpicker_xaml_new(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3], c.alpha_shown,
                                                     "Colour", 1, record_color));
    EXPECT_EQ(swatch_text(b).get_string(Prop::text), c.hex);
    EXPECT_EQ(swatch_text(b).get_color(Prop::foreground), c.text) << c.hex;
  }
}

TEST_F(ValuePickers, SetColorRepaintsWithoutCallingBack) {
  ElementHandle* b = keep(orv_colorpicker_xaml_new(1, 0, 0, 1, 0, "", 1, record_color));
  orv_colorpicker_xaml_set_color(b, 1, 0, 0, 1);
  orv_colorpicker_xaml_set_color(b, 0, 0, 1, 0.5);
  EXPECT_TRUE(colors.empty());
  EXPECT_EQ(swatch_text(b).get_string(Prop::text), "#0000ff80");  // alpha shows whenever it is not opaque
  EXPECT_EQ(element_of(b)->child()->get_color(Prop::background), (Color{128, 0, 0, 255}));
}

TEST_F(ValuePickers, SearchReportsChangedTextAndKeepsOnlyRealSuggestions) {
  ElementHandle* s = keep(orv_search_xaml_new("Search", "Rome", 2, record_text));
  EXPECT_TRUE(texts.empty());
  orv_search_xaml_set_text(s, "Rome");
  orv_search_xaml_set_text(s, "Oslo");
  EXPECT_EQ(texts, (std::vector<std::string>{"Oslo"}));
  search_set_suggestions(s, "Oslo\x1f\x1fOsaka\x1f");
  ASSERT_EQ(element_of(s)->children().size(), 2u);
  EXPECT_EQ(element_of(s)->children()[1]->get_string(Prop::text), "Osaka");
  search_set_suggestions(s, "");
  EXPECT_TRUE(element_of(s)->children().empty());
}

// Sets the local time zone for one scope.
struct LocalZone {
  explicit LocalZone(const char* zone) {
    const char* old = std::getenv("TZ");
    saved = old ? old : "";
    had = old != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (had) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved;
  bool had;
};

TEST_F(ValuePickers, ADateRoundTripsInAnyTimeZone) {
  for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "UTC"}) {
    LocalZone local(zone);
    for (int32_t inline_calendar : {0, 1}) {
      dates.clear();
      ElementHandle* p = keep(orv_datetime_xaml_date_new(inline_calendar, {2027, 3, 30}, 0, {}, 0, {}, 1, record_date));
      orv_datetime_xaml_date_set(p, {2027, 3, 30});  // the shown date: nothing
      orv_datetime_xaml_date_set(p, {2027, 3, 31});
      EXPECT_EQ(dates, (std::vector<std::array<int32_t, 3>>{{2027, 3, 31}})) << zone << inline_calendar;
      element_of(p)->set(Prop::date, orv_ui::Value{});  // cleared by the user: nothing reported
      EXPECT_EQ(dates.size(), 1u);
      orv_datetime_xaml_date_set(p, {2027, 3, 31});
      EXPECT_EQ(dates.size(), 2u);
    }
  }
}

// The far ends of the years a date holds reach the platform without
// overflow: the latest as it is, the earliest 1900 years on, in the
// earliest year the platform counts.
TEST_F(ValuePickers, ADateAtTheEndsOfItsYearsIsKept) {
  ElementHandle* p = keep(orv_datetime_xaml_date_new(0, {2027, 3, 30}, 0, {}, 0, {}, 1, record_date));
  orv_datetime_xaml_date_set(p, {2147483647, 12, 31});
  orv_datetime_xaml_date_set(p, {-2147483647 - 1, 1, 1});
  orv_datetime_xaml_date_set(p, {-44, 3, 15});
  EXPECT_EQ(dates, (std::vector<std::array<int32_t, 3>>{
                       {2147483647, 12, 31}, {-2147483647 - 1 + 1900, 1, 1}, {-44, 3, 15}}));
}

// A month or day past the end of the last year a date holds would carry
// the date into a year no date holds: such a date is not taken, in a new
// picker or a shown one, and its year is never reported wrapped round.
TEST_F(ValuePickers, ADateCarriedPastTheLastYearIsNotTaken) {
  const OrvCivilDate beyond[] = {{2147483647, 13, 1}, {2147483647, 12, 32}};
  for (int32_t inline_calendar : {0, 1}) {
    dates.clear();
    ElementHandle* p = keep(orv_datetime_xaml_date_new(inline_calendar, {2027, 3, 30}, 0, {}, 0, {}, 1, record_date));
    for (const OrvCivilDate& date : beyond) orv_datetime_xaml_date_set(p, date);
    EXPECT_TRUE(dates.empty()) << inline_calendar;
    orv_datetime_xaml_date_set(p, {2027, 3, 30});  // still the shown date
    EXPECT_TRUE(dates.empty()) << inline_calendar;
    ElementHandle* fresh = keep(orv_datetime_xaml_date_new(inline_calendar, beyond[0], 1, beyond[1], 1, beyond[0], 1,
                                                          record_date));
    for (Prop prop : {Prop::date, Prop::min_date, Prop::max_date})
      EXPECT_FALSE(std::holds_alternative<int64_t>(element_of(fresh)->get(prop))) << inline_calendar;
  }
}

// The month a calendar shows, as year × 12 + month − 1: the one it was paged
// to, else its date's.
int64_t shown_month(const Element& calendar) {
  if (int64_t paged = calendar.get_int(Prop::displayed_month); paged != 0) return paged;
  orv_ui::Value date = calendar.get(Prop::date);
  const std::time_t t = static_cast<std::time_t>(std::get<int64_t>(date));
  std::tm tm{};
  localtime_r(&t, &tm);
  return int64_t(tm.tm_year + 1900) * 12 + tm.tm_mon;
}

TEST_F(ValuePickers, AnInlineCalendarShowsTheMonthOfADateSetOnIt) {
  ElementHandle* p = keep(orv_datetime_xaml_date_new(1, {2027, 3, 30}, 0, {}, 0, {}, 1, record_date));
  Element& view = *element_of(p);
  EXPECT_EQ(shown_month(view), 2027 * 12 + 2);
  // Paged on to June by the user, the calendar goes to the new date's month.
  view.set(Prop::displayed_month, int64_t{2027 * 12 + 5});
  orv_datetime_xaml_date_set(p, {2027, 1, 15});
  EXPECT_EQ(shown_month(view), 2027 * 12 + 0);
  // And so after the user cleared the selection.
  view.set(Prop::displayed_month, int64_t{2027 * 12 + 5});
  view.set(Prop::date, orv_ui::Value{});
  orv_datetime_xaml_date_set(p, {2028, 2, 29});
  EXPECT_EQ(shown_month(view), 2028 * 12 + 1);
  EXPECT_EQ(dates, (std::vector<std::array<int32_t, 3>>{{2027, 1, 15}, {2028, 2, 29}}));
}

TEST_F(ValuePickers, TimeChangesApplyByTheMinute) {
  ElementHandle* t = keep(orv_datetime_xaml_time_new(10 * 3600 + 15 * 60, 1, record_time));
  orv_datetime_xaml_time_set(t, 10 * 3600 + 15 * 60 + 40);
  EXPECT_TRUE(times.empty());
  orv_datetime_xaml_time_set(t, 10 * 3600 + 16 * 60);
  EXPECT_EQ(times, (std::vector<int64_t>{36960}));
  EXPECT_EQ(element_of(t)->get_int(Prop::time), int64_t{36960} * 10'000'000);
}

TEST_F(ValuePickers, TimesBeyondWhatTicksHoldTakeTheNearestOne) {
  constexpr int64_t kTicks = 10'000'000, kLast = std::numeric_limits<int64_t>::max() / kTicks;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  for (const int64_t seconds : {kMax, kLast + 1, kMin}) {
    const int64_t nearest = seconds > 0 ? kLast : -kLast;
    ElementHandle* t = keep(orv_datetime_xaml_time_new(seconds, 1, record_time));
    EXPECT_EQ(element_of(t)->get_int(Prop::time), nearest * kTicks) << seconds;
    // Asked again for the same time, the picker is already showing it.
    orv_datetime_xaml_time_set(t, seconds);
    EXPECT_TRUE(times.empty()) << seconds;
    orv_datetime_xaml_time_set(t, 60);
    orv_datetime_xaml_time_set(t, seconds);
    EXPECT_EQ(times, (std::vector<int64_t>{60, nearest})) << seconds;
    times.clear();
  }
}

TEST_F(ValuePickers, SettersIgnoreOtherKinds) {
  ElementHandle* label = keep(orv_xaml_label_new("x", 0));
  orv_colorpicker_xaml_set_color(label, 1, 1, 1, 1);
  orv_datetime_xaml_date_set(label, {2027, 1, 1});
  orv_datetime_xaml_time_set(label, 60);
  orv_search_xaml_set_text(label, "y");
  EXPECT_EQ(element_of(label)->get_string(Prop::text), "x");
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing

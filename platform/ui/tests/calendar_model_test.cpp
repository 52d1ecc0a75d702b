// An inline calendar driven by random keys, clicks and program writes
// (months from around year 0 to years far past the standard library's
// calendar types, weeks starting where the language starts them, ranges
// equal, reversed or missing, right to left or not) against a plain
// proleptic-Gregorian model of days counted from 1970-01-01. After each
// turn the date, the keyboard's day and the month paged to agree with the
// model; clicks on cells show which day each cell holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "date_text.hpp"
#include "orv/base/civil_days.hpp"
#include "orv/base/floor_quotient.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "ui_fixture.hpp"

namespace orv_ui::calendar_model {
namespace {

using orv::number::floor_quotient;
using testing_support::box;
using testing_support::make;
using testing_support::press;
using testing_support::UiFixture;

constexpr double kCell = 40, kNames = 20;
constexpr std::int64_t kDay = 86'400;
// The months the calendar counts: years from 1900 in an int.
constexpr std::int64_t kFirstMonth = (std::int64_t(std::numeric_limits<int>::min()) + 1900) * 12;
constexpr std::int64_t kLastMonth = std::int64_t(std::numeric_limits<int>::max()) * 12 + 11;

// The model keeps days in UTC, where every day has its noon.
class InUtc {
 public:
  InUtc() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~InUtc() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

std::int64_t noon(std::int64_t day) { return day * kDay + kDay / 2; }
std::int64_t day_of(std::int64_t seconds) { return floor_quotient(seconds, kDay); }

std::int64_t month_of_day(std::int64_t day) {
  const orv::civil::Date d = orv::civil::date_from_days(day);
  return d.year * 12 + (d.month - 1);
}
std::int64_t first_day(std::int64_t month) {
  const std::int64_t year = floor_quotient(month, 12);
  return orv::civil::days_from_date(year, unsigned(month - year * 12 + 1), 1);
}
int month_length(std::int64_t month) {
  const std::int64_t year = floor_quotient(month, 12);
  return int(orv::civil::days_in_month(year, unsigned(month - year * 12 + 1)));
}
// 0 Sunday; 1970-01-01 was a Thursday.
int weekday(std::int64_t day) { return int(((day + 4) % 7 + 7) % 7); }

// The nearest day the calendar counts.
std::int64_t counted(std::int64_t day) {
  return std::clamp(day, first_day(kFirstMonth), first_day(kLastMonth) + month_length(kLastMonth) - 1);
}

struct Language {
  const char* tag;
  int week_start;
};
constexpr Language kLanguages[] = {{"en-US", 0}, {"de", 1}, {"ar", 6}, {"ja", 0}};

struct Model {
  std::int64_t date;
  std::optional<std::int64_t> focused, min, max, paged;
  int week_start = 0;
  bool rtl = false;

  std::int64_t shown() const { return paged ? *paged : month_of_day(date); }
  bool in_range(std::int64_t d) const { return (!min || d >= *min) && (!max || d <= *max); }
  // Into the range; a reversed range holds no day, not even its ends, so
  // the keyboard stops a day inside each.
  std::int64_t clamped(std::int64_t d) const {
    if (min && d < *min + (in_range(*min) ? 0 : 1)) d = *min + (in_range(*min) ? 0 : 1);
    if (max && d > *max - (in_range(*max) ? 0 : 1)) d = *max - (in_range(*max) ? 0 : 1);
    return d;
  }
  int first_column() const { return (weekday(first_day(shown())) - week_start + 7) % 7; }
  std::int64_t keyboard_day() const {
    const std::int64_t month = shown();
    if (focused && month_of_day(*focused) == month) return *focused;
    if (month_of_day(date) == month) return date;
    const std::int64_t nearest = clamped(first_day(month));
    return month_of_day(nearest) == month ? nearest : first_day(month);
  }
  void pick(std::int64_t d) {
    if (!in_range(d)) return;
    date = d;
    focused = d;
  }
  void key(std::uint32_t key) {
    const std::int64_t from = keyboard_day();
    const std::int64_t month = month_of_day(from), start = first_day(month);
    const int ahead = rtl ? -1 : 1;
    std::int64_t to = from;
    switch (key) {
      case kKeyEnter:
      case kKeySpace: pick(from); return;
      case kKeyLeft: to = from - ahead; break;
      case kKeyRight: to = from + ahead; break;
      case kKeyUp: to = from - 7; break;
      case kKeyDown: to = from + 7; break;
      case kKeyPageUp:
      case kKeyPageDown: {
        const std::int64_t other = month + (key == kKeyPageUp ? -1 : 1);
        to = first_day(other) + std::min<std::int64_t>(from - start, month_length(other) - 1);
        break;
      }
      case kKeyHome: to = start; break;
      case kKeyEnd: to = start + month_length(month) - 1; break;
    }
    // Past the first or the last day the calendar counts, the keyboard
    // stays, moved there by a key or by the range.
    if (to != counted(to)) return;
    to = clamped(to);
    if (to != counted(to)) return;
    focused = to;
    paged = month_of_day(to);
  }
  // A press on the cell in reading column `column` of `row` (0 the header).
  void click(int column, int row) {
    if (row == 0) {
      if (column == 6 && shown() < kLastMonth) paged = shown() + 1;
      if (column == 0 && shown() > kFirstMonth) paged = shown() - 1;
      return;
    }
    const int day = (row - 1) * 7 + column - first_column() + 1;
    if (day >= 1 && day <= month_length(shown())) pick(first_day(shown()) + day - 1);
  }
};

struct View : UiFixture {
  View() : UiFixture({400, 400}) {
    Ref<Element> root = make(Kind::canvas);
    (void)root->append_child(calendar);
    window->set_content(root);
    settle();
  }
  void click(int column, int row, bool rtl) {
    const int physical = rtl ? 6 - column : column;
    const double y = (row == 0 ? 0 : kNames) + kCell * row + kCell / 2;
    test_control::click_at(*window, {kCell * physical + kCell / 2, y});
    settle();
  }
  Ref<Element> calendar = box(Kind::calendar_view, 0, 0, 300, 300);
};

// Years the calendar meets: around today, around year 0, century and
// leap years, the ends of four-digit years, those past the 16 bits the
// standard library's calendar types hold, and the first and the last it
// counts.
std::int64_t random_year(std::mt19937_64& random) {
  constexpr std::int64_t kYears[] = {0,     -1,     1,      -400,   1600,  1900,   2000,   2100,
                                     9999,  10000,  32766,  32767,  32768, -32767, -32768, -32769,
                                     40000, 67562,  -40000, 100000, 1'000'000, 123'456'789};
  switch (random() % 4) {
    case 0: return 1900 + std::int64_t(random() % 300);
    case 1: return kYears[random() % std::size(kYears)];
    case 2: return random() % 2 ? kFirstMonth / 12 : kLastMonth / 12;
    default: return std::int64_t(random() % 2'000'001) - 1'000'000;
  }
}

std::int64_t random_day(std::mt19937_64& random) {
  const std::int64_t year = random_year(random);
  unsigned month = unsigned(random() % 12 + 1);
  // Often the very first or last month, to page and step past.
  if (year * 12 == kFirstMonth && random() % 2) month = 1;
  if (year * 12 + 11 == kLastMonth && random() % 2) month = 12;
  const unsigned day = unsigned(random() % orv::civil::days_in_month(year, month) + 1);
  return orv::civil::days_from_date(year, month, day);
}

std::string text_of(std::int64_t day) {
  const orv::civil::Date d = orv::civil::date_from_days(day);
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

void run_seed(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  View v;
  Model m;
  m.date = random_day(random);
  v.calendar->set(Prop::date, noon(m.date));
  std::string log = "seed " + std::to_string(seed) + ": date " + text_of(m.date);
  auto set_bound = [&](Prop prop, std::optional<std::int64_t>& bound) {
    const int kind = int(random() % 4);
    if (kind == 0) {
      bound.reset();
      v.calendar->clear(prop);
    } else {
      // Near the date, or on it: equal and reversed ranges come up too.
      bound = counted(m.date + (kind == 1 ? 0 : std::int64_t(random() % 90) - 45));
      v.calendar->set(prop, noon(*bound));
    }
    log += std::string(prop == Prop::min_date ? ", min " : ", max ") + (bound ? text_of(*bound) : "none");
  };
  set_bound(Prop::min_date, m.min);
  set_bound(Prop::max_date, m.max);
  v.settle();
  static constexpr std::uint32_t kKeys[] = {kKeyLeft,   kKeyRight, kKeyUp,    kKeyDown,  kKeyPageUp,
                                            kKeyPageDown, kKeyHome, kKeyEnd, kKeyEnter, kKeySpace};
  for (int turn = 0; turn < 40 && !::testing::Test::HasFailure(); ++turn) {
    const int action = int(random() % 10);
    if (action < 4) {
      const std::uint32_t key = kKeys[random() % std::size(kKeys)];
      v.window->focus(*v.calendar, FocusState::keyboard);
      press(v, key);
      m.key(key);
      log += "; key " + std::to_string(key);
    } else if (action < 7) {
      const int column = int(random() % 7), row = int(random() % 7);
      v.click(column, row, m.rtl);
      m.click(column, row);
      log += "; click " + std::to_string(column) + "," + std::to_string(row);
    } else if (action == 7) {
      m.date = random() % 2 ? random_day(random) : counted(m.date + std::int64_t(random() % 80) - 40);
      v.calendar->set(Prop::date, noon(m.date));
      log += "; date " + text_of(m.date);
    } else if (action == 8) {
      const Language& language = kLanguages[random() % std::size(kLanguages)];
      v.calendar->set(Prop::language, std::string(language.tag));
      m.week_start = language.week_start;
      log += std::string("; language ") + language.tag;
    } else {
      m.rtl = !m.rtl;
      v.calendar->set(Prop::flow_direction,
                      enum_value(m.rtl ? FlowDirection::right_to_left : FlowDirection::left_to_right));
      log += m.rtl ? "; right to left" : "; left to right";
    }
    v.settle();
    SCOPED_TRACE(log);
    const Value focused = v.calendar->get(Prop::focused_date);
    const auto* seconds = std::get_if<std::int64_t>(&focused);
    ASSERT_EQ(text_of(day_of(v.calendar->get_int(Prop::date))), text_of(m.date));
    ASSERT_EQ(seconds ? std::optional(text_of(day_of(*seconds))) : std::nullopt,
              m.focused ? std::optional(text_of(*m.focused)) : std::nullopt);
    if (m.paged || v.calendar->has_local(Prop::displayed_month)) {
      ASSERT_EQ(v.calendar->get_int(Prop::displayed_month), m.shown());
    }
  }
}

// MODEL_SEEDS runs more seeds than the suite's.
TEST(CalendarModel, RandomKeysClicksAndWritesAgreeWithTheGregorianCalendar) {
  InUtc utc;
  orv::testing::for_each_model_seed(1, 150, [&](std::uint64_t seed) { run_seed(seed); });
}

}  // namespace
}  // namespace orv_ui::calendar_model

// A date picker bound to a signal, built as the application builds it,
// through the tree and this backend onto the real shim with its native
// date renderer, kept in step with a plain model: the application writes
// dates inside, outside and at the ends of the range, in far years and
// that no calendar has; the piece is rebuilt with other bounds (none, one,
// equal, crossed, narrowed past the date) as a drop-down or an inline
// calendar; the user opens the drop-down and clicks days in it or in the
// inline calendar; the interface's language changes while it is shown and
// while it is open. After every settled turn the signal holds what the
// model has, the control shows it in the interface's language, and the
// application heard each write exactly once.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "orv/base/civil_days.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/pieces/inputs/date_picker.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/native_renderers.hpp"
#include "orv/toolkit_winui/ui_language.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless::date_picker_model {
namespace {

namespace inputs = orv_pieces::inputs;
using orv_reactive::Scope;
using orv_reactive::Signal;
using orv_spec::OrvCivilDate;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

using Date = OrvCivilDate;
using Bound = std::optional<Date>;
constexpr std::int32_t kMaxYear = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinYear = std::numeric_limits<std::int32_t>::min();
constexpr double kCell = 40, kNames = 20;  // the calendar's grid at text scale 1
constexpr std::uint8_t kInline = 2;

// The date the control holds, as the platform keeps it (noon, local time).
std::optional<Date> shown_date(const orv_ui::Element& picker) {
  const orv_ui::Value v = picker.get(Prop::date);
  const auto* seconds = std::get_if<std::int64_t>(&v);
  if (!seconds) return std::nullopt;
  const std::time_t t = std::time_t(*seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return Date{std::int32_t(std::int64_t(tm.tm_year) + 1900), std::uint8_t(tm.tm_mon + 1), std::uint8_t(tm.tm_mday)};
}

int month_length(std::int64_t year, int month) { return int(orv::civil::days_in_month(year, unsigned(month))); }

struct Language {
  const char* tag;
  int week_start;  // 0 Sunday
};
constexpr Language kLanguages[] = {{"en-US", 0}, {"de", 1}, {"ja", 0}, {"fr", 1}};

class DatePickerModel {
 public:
  explicit DatePickerModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline({&datepicker_renderer});
    pipeline_ = &pipeline;
    locale_ = orv_localization::current_locale_signal();
    locale_.set(kLanguages[0].tag);
    const Scope following = follow_ui_language();
    value_ = Signal<Date>::create(value_model_);
    const Scope app = orv_reactive::with_scope(Scope::root(), [] { return Scope::new_child(); });
    orv_reactive::with_scope(app, [&] {
      orv_reactive::Effect::create([this, armed = false]() mutable {
        value_.get();
        if (std::exchange(armed, true)) ++heard_;
      });
    });
    rebuild();
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    if (piece_) piece_->dispose();
    app.dispose();
    following.dispose();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  static Date clamp(Date d, const Bound& lo, const Bound& hi) {
    if (lo && d < *lo) d = *lo;
    if (hi && d > *hi) d = *hi;
    return d;
  }
  static std::int64_t month_of(Date d) { return std::int64_t(d.year) * 12 + d.month - 1; }
  // The month the calendar shows: where the keyboard paged it, else the date's.
  std::optional<std::int64_t> shown_month() const {
    if (paged_) return paged_;
    const std::optional<Date> shown = shown_date(*picker_);
    return shown ? std::optional(month_of(*shown)) : std::nullopt;
  }
  static Date first_of(std::int64_t month) {
    const std::int64_t year = month >= 0 ? month / 12 : -((-month + 11) / 12);
    return Date{std::int32_t(year), std::uint8_t(month - year * 12 + 1), 1};
  }
  bool pickable(Date d) const { return (!minimum_ || d >= *minimum_) && (!maximum_ || d <= *maximum_); }

  void rebuild() {
    // A day either side of the date, within the years the platform counts.
    const std::int64_t today = value_model_.days_since_epoch();
    const bool far = value_model_.year <= kMinYear + 1900 || value_model_.year == kMaxYear;
    const Bound after = far ? Bound() : Date::from_days_since_epoch(today + 1);
    const Bound before = far ? Bound() : Date::from_days_since_epoch(today - 1);
    const std::pair<Bound, Bound> bounds[] = {
        {std::nullopt, std::nullopt},
        {Date{2024, 1, 10}, Date{2024, 3, 20}},
        {Date{2024, 2, 29}, Date{2024, 2, 29}},
        {Date{2024, 5, 1}, Date{2024, 4, 1}},  // crossed
        {Date{2024, 6, 15}, std::nullopt},
        {std::nullopt, Date{1999, 12, 31}},
        {Date{-5000, 1, 1}, Date{12000, 12, 31}},
        // Narrowed to just past the date it holds.
        {after, std::nullopt},
        {std::nullopt, before},
    };
    std::tie(minimum_, maximum_) = bounds[pick(std::size(bounds))];
    style_ = pick(2) == 0 ? kInline : std::uint8_t(pick(2));
    if (piece_) {
      orv_core::shell::tree_remove(node_);
      piece_->dispose();
      pipeline_->settle();
    }
    const Date clamped = clamp(value_model_, minimum_, maximum_);
    if (clamped != value_model_) ++expected_;
    value_model_ = clamped;
    open_ = false;
    paged_.reset();
    piece_ = orv_reactive::with_scope(pipeline_->scope(), [] { return Scope::new_child(); });
    inputs::DatePickerPiece piece{value_, minimum_, maximum_};
    piece.style = style_;
    node_ = orv_reactive::with_scope(*piece_, [&] { return orv_pieces::AnyPiece(std::move(piece)).build({pipeline_->root()}); });
    orv_core::shell::tree_layout_now();
    pipeline_->settle();
    picker_ = nullptr;
    const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
      if (at.kind() == Kind::calendar_date_picker || at.kind() == Kind::calendar_view) picker_ = &at;
      for (const auto& child : at.children()) self(self, *child);
    };
    walk(walk, *pipeline_->window().content());
    ASSERT_NE(picker_, nullptr);
  }

  void app_writes() {
    const Date dates[] = {Date{2024, 1, 10}, Date{2024, 3, 20}, Date{2024, 2, 29}, Date{2024, 4, 30},
                          Date{2023, 12, 31}, Date{2025, 1, 1},  Date{10000, 1, 1},  Date{0, 2, 29},
                          Date{-44, 3, 15},   Date{kMaxYear, 12, 31}, // The platform counts years from 1900 in an int: its earliest.
                          Date{kMinYear + 1900, 1, 1}, value_model_,
                          // No such days.
                          Date{2023, 2, 29}, Date{2024, 4, 31}, Date{2024, 13, 1}, Date{2024, 0, 0}};
    const Date d = dates[pick(std::size(dates))];
    // An inline calendar turns to a new date's month.
    if (style_ == kInline && d != shown_date(*picker_)) paged_.reset();
    value_.set(d);
    value_model_ = d;
    ++expected_;
  }

  void click_at(orv_ui::Point p) {
    pipeline_->pass_time();
    tc::click_at(pipeline_->window(), p);
    pipeline_->settle();
  }

  // A click on a day of the shown month, in the drop-down's flyout (opened
  // first) or the inline calendar.
  void click_day() {
    if (style_ != kInline && !open_) {
      const orv_ui::Size size = picker_->actual_size();
      click_at(picker_->transform_to_window().apply({size.width / 2, size.height / 2}));
      open_ = true;
      paged_.reset();  // it opens on the date's month
      return;
    }
    const std::optional<Date> shown = shown_date(*picker_);
    const std::optional<std::int64_t> month = shown_month();
    if (!shown || !month) return;
    const Date first = first_of(*month);
    const int length = month_length(first.year, first.month);
    const Date day{first.year, first.month, std::uint8_t(1 + pick(std::size_t(length)))};
    const int weekday = int(((first.days_since_epoch() + 4) % 7 + 7) % 7);
    const int column = (weekday - language_.week_start + 7) % 7 + day.day - 1;
    const orv_ui::Point cell{(column % 7) * kCell + kCell / 2, kCell + kNames + (column / 7) * kCell + kCell / 2};
    // The flyout opens under the picker, from its leading edge.
    const double below = style_ == kInline ? 0 : picker_->actual_size().height;
    click_at(picker_->transform_to_window().apply({cell.x, cell.y + below}));
    choose(day, *shown);
  }

  void choose(Date day, Date shown) {
    if (!pickable(day)) return;  // not to be picked: the flyout stays open
    open_ = false;
    if (day == shown) return;  // the date it holds: nothing to report
    value_model_ = day;
    ++expected_;
  }

  // Home or End in the open calendar, at the first or the last month the
  // calendar holds a key past its end too, then Enter.
  void keys() {
    if ((style_ != kInline && !open_) || pipeline_->window().focused() != picker_) return;
    const std::optional<Date> shown = shown_date(*picker_);
    const std::optional<std::int64_t> month = shown_month();
    if (!shown || !month) return;
    const bool home = pick(2) == 0;
    const Date first = first_of(*month);
    const Date day = home ? first : Date{first.year, first.month, std::uint8_t(month_length(first.year, first.month))};
    if (!pickable(day)) return;  // the keyboard would stop inside the range, in another month
    pipeline_->key(home ? orv_ui::kKeyHome : orv_ui::kKeyEnd);
    paged_ = month;
    if (home && day == Date{kMinYear + 1900, 1, 1}) pipeline_->key(pick(2) ? orv_ui::kKeyLeft : orv_ui::kKeyPageUp);
    if (!home && day == Date{kMaxYear, 12, 31}) pipeline_->key(pick(2) ? orv_ui::kKeyRight : orv_ui::kKeyPageDown);
    pipeline_->key(orv_ui::kKeyEnter);
    choose(day, *shown);
  }

  void step() {
    heard_ = expected_ = 0;
    last_ = pick(9);
    switch (last_) {
      case 0:
      case 1: app_writes(); break;
      case 2: rebuild(); break;
      case 3:
        if (style_ != kInline && !open_ && pick(2) == 0) click_day();  // opens the flyout
        language_ = kLanguages[pick(std::size(kLanguages))];
        locale_.set(language_.tag);
        break;
      case 4:
        if (style_ != kInline && open_) {
          tc::inject_key(pipeline_->window(), orv_ui::kKeyEscape, true, 0);
          tc::inject_key(pipeline_->window(), orv_ui::kKeyEscape, false, 0);
          open_ = false;
        }
        break;
      case 5: keys(); break;
      default: click_day(); break;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {} (step kind {}, style {}, bounds {} {})", seed_, when, last_, style_,
                             minimum_ ? minimum_->fmt() : "-", maximum_ ? maximum_->fmt() : "-"));
    EXPECT_EQ(value_.get_untracked().fmt(), value_model_.fmt());
    // A record that names no day is the platform's to show as it can.
    const std::optional<Date> shown = shown_date(*picker_);
    if (Date::make(value_model_.year, value_model_.month, value_model_.day)) {
      EXPECT_EQ(shown ? shown->fmt() : "no date", value_model_.fmt()) << "the control";
    }
    EXPECT_EQ(picker_->get_string(Prop::language), language_.tag) << "the control's language";
    if (style_ != kInline) { EXPECT_EQ(picker_->get_bool(Prop::is_calendar_open), open_) << "the flyout"; }
    EXPECT_EQ(heard_, expected_) << "writes the application heard";
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  Signal<std::string> locale_;
  Signal<Date> value_;
  std::optional<Scope> piece_;
  orv_core::tree::NodeId node_;
  orv_ui::Element* picker_ = nullptr;

  Date value_model_{2024, 2, 10};
  Bound minimum_, maximum_;
  std::uint8_t style_ = 0;
  Language language_ = kLanguages[0];
  bool open_ = false;
  std::optional<std::int64_t> paged_;  // where the keyboard left the calendar
  int heard_ = 0, expected_ = 0;
  std::uint64_t last_ = 0;
};

TEST(DatePickerModel, ThePickerShowsItsSignalInTheLanguageAndEachWriteIsHeardOnce) {
  for_each_model_seed(20, [&](std::uint64_t seed) { DatePickerModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::date_picker_model

namespace orv_toolkit_winui::headless::date_picker_model {
namespace {

// The keyboard stops at the first and the last day the calendar's years
// hold: a key past either end picks no day in a year on the other side.
TEST(DatePickerModel, KeysStopAtTheEndsOfTheYearsTheCalendarHolds) {
  using orv_ui::kKeyEnd, orv_ui::kKeyHome, orv_ui::kKeyLeft, orv_ui::kKeyPageDown, orv_ui::kKeyPageUp,
      orv_ui::kKeyRight;
  struct Case {
    Date shown;
    std::uint32_t to_end, past_end;
    Date picked;
    Bound minimum;
  };
  const Date first{kMinYear + 1900, 1, 1}, last{kMaxYear, 12, 31};
  const Case cases[] = {{first, kKeyHome, kKeyLeft, first},
                        {first, kKeyHome, kKeyPageUp, first},
                        {last, kKeyEnd, kKeyRight, last},
                        {last, kKeyEnd, kKeyPageDown, last},
                        // Not round to a year before the minimum, clamped up to it.
                        {last, kKeyEnd, kKeyRight, last, Date{2024, 6, 15}}};
  std::thread([&] {
    PiecePipeline pipeline({&datepicker_renderer});
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("from {}, keys {} {}", c.shown.fmt(), c.to_end, c.past_end));
      const Signal<Date> value = Signal<Date>::create(c.shown);
      const Scope scope = orv_reactive::with_scope(pipeline.scope(), [] { return Scope::new_child(); });
      inputs::DatePickerPiece piece{value, c.minimum, std::nullopt};
      piece.style = kInline;
      const auto node =
          orv_reactive::with_scope(scope, [&] { return orv_pieces::AnyPiece(std::move(piece)).build({pipeline.root()}); });
      orv_core::shell::tree_layout_now();
      pipeline.settle();
      orv_ui::Element* calendar = pipeline.element(node);
      ASSERT_TRUE(calendar && calendar->kind() == Kind::calendar_view);
      // A click on a day of the second week gives the calendar the keyboard.
      pipeline.pass_time();
      tc::click_at(pipeline.window(), calendar->transform_to_window().apply({kCell * 3.5, kCell + kNames + kCell * 1.5}));
      pipeline.settle();
      for (const std::uint32_t k : {c.to_end, c.past_end, std::uint32_t(orv_ui::kKeyEnter)}) {
        pipeline.key(k);
      }
      EXPECT_EQ(value.get_untracked().fmt(), c.picked.fmt());
      const std::optional<Date> shown = shown_date(*calendar);
      EXPECT_EQ(shown ? shown->fmt() : "no date", c.picked.fmt());
      orv_core::shell::tree_remove(node);
      scope.dispose();
      pipeline.settle();
    }
  }).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::date_picker_model

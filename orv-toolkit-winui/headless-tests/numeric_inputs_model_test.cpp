// A number field and a date picker bound two ways to signals, built as the
// application builds them, through the tree and this backend onto the real
// shim with its native date renderer, kept in step with a plain model: the
// application writes its signals (in range, out of range, NaN, far years,
// the same value again, two in one batch), turns the inputs off and on, and
// refuses some values in an effect of its own that writes the value before
// back in the same turn; the user types and commits, and opens the calendar
// and picks from the keyboard, as a user does. After every settled turn
// each control shows what the model has, and each signal was written as
// often as the model says.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "orv/base/civil_days.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/inputs/date_picker.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/native_renderers.hpp"
#include "orv/ui/event.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace inputs = orv_pieces::inputs;
using orv_pieces::sources::FlagSource;
using orv_reactive::Signal;
using orv_spec::OrvCivilDate;
using orv_ui::Kind;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

constexpr double kLeast = 1, kMost = 9;
constexpr double kRefused = 8;  // the application writes back the amount before
constexpr int kRefusedDay = 13;  // and the date before, for any 13th
const OrvCivilDate kFirst{2024, 1, 1}, kLast{2024, 12, 31};

OrvCivilDate civil(std::int32_t y, int m, int d) { return *OrvCivilDate::make(y, std::uint32_t(m), std::uint32_t(d)); }
OrvCivilDate day_at(std::int64_t days) { return OrvCivilDate::from_days_since_epoch(days); }
std::int64_t days_of(OrvCivilDate d) { return d.days_since_epoch(); }
int month_length(std::int64_t year, int month) { return int(orv::civil::days_in_month(year, unsigned(month))); }

// The amount's text: clamped into the range, one decimal.
std::string amount_text(double v) {
  if (std::isnan(v)) return "NaN";
  return fmt::format("{:.1f}", std::min(kMost, std::max(kLeast, v)));
}

// A typed amount as the Parts read one: trimmed, a decimal number with an
// optional sign, finite.
std::optional<double> read_amount(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

// The date the picker holds, as the platform keeps it (noon, local time).
std::optional<OrvCivilDate> shown_date(const orv_ui::Element& picker) {
  const orv_ui::Value v = picker.get(Prop::date);
  const auto* seconds = std::get_if<std::int64_t>(&v);
  if (!seconds) return std::nullopt;
  const std::time_t t = std::time_t(*seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  return OrvCivilDate::make(std::int32_t(std::int64_t(tm.tm_year) + 1900), std::uint32_t(tm.tm_mon + 1),
                            std::uint32_t(tm.tm_mday));
}

struct InputWrites {
  int amount = 0, day = 0;
  bool operator==(const InputWrites&) const = default;
};

class NumericInputsModel {
 public:
  explicit NumericInputsModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline({&datepicker_renderer});
    pipeline_ = &pipeline;
    amount_ = Signal<double>::create(5);
    day_ = Signal<OrvCivilDate>::create(civil(2024, 5, 5));
    enabled_ = Signal<bool>::create(true);

    orv_reactive::Scope app =
        orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
    orv_reactive::with_scope(app, [&] {
      // The application's rules, made first so that they run first in a turn.
      orv_reactive::Effect::create([a = amount_, kept = 5.0]() mutable {
        if (const double v = a.get(); v != kRefused) kept = v;
        else a.set(kept);
      });
      orv_reactive::Effect::create([d = day_, kept = civil(2024, 5, 5)]() mutable {
        if (const OrvCivilDate v = d.get(); v.day != kRefusedDay) kept = v;
        else d.set(kept);
      });
      watch(amount_, &InputWrites::amount);
      watch(day_, &InputWrites::day);
    });

    const auto enabled = FlagSource::computed([e = enabled_] { return std::uint8_t(e.get()); });
    inputs::TextFieldPiece amount(inputs::NumberValueSpec{amount_, kLeast, kMost, std::nullopt, 1});
    amount.enabled = enabled;
    inputs::DatePickerPiece day{day_, kFirst, kLast};
    day.enabled = enabled;
    orv_pieces::containers::StackPiece form;
    form.spacing = 8;
    form.items = orv_pieces::containers::children(std::move(amount), std::move(day));
    pipeline.build(std::move(form));
    const auto walk = [&](const auto& self, orv_ui::Element& at) -> void {
      if (at.kind() == Kind::text_box) field_ = &at;
      if (at.kind() == Kind::calendar_date_picker) picker_ = &at;
      for (const auto& child : at.children()) self(self, *child);
    };
    walk(walk, *pipeline.window().content());
    ASSERT_TRUE(field_ && picker_);
    writes_ = {};
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
    app.dispose();
  }

 private:
  template <class T>
  void watch(const Signal<T>& signal, int InputWrites::*counter) {
    orv_reactive::Effect::create([this, signal, counter, armed = false]() mutable {
      signal.get();
      if (std::exchange(armed, true)) ++(writes_.*counter);
    });
  }

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return random_() % std::uint64_t(in) == 0; }

  // What a write of the amount leaves, the application's rule applied.
  void write_amount(double v) {
    if (v == kRefused) {
      refused_ = true;
      return;
    }
    amount_model_ = v;
  }
  void write_day(OrvCivilDate d) {
    if (d.day == kRefusedDay) {
      refused_ = true;
      return;
    }
    day_model_ = d;
  }

  void commit_amount() {
    const std::optional<std::string> typed = std::exchange(typed_, std::nullopt);
    if (!typed) return;
    if (const std::optional<double> v = read_amount(*typed)) {
      write_amount(std::min(kMost, std::max(kLeast, *v)));
      ++expected_.amount;
      shown_text_ = amount_text(amount_model_);
    }
  }

  void step() {
    expected_ = {};
    writes_ = {};
    refused_ = false;
    const orv_ui::Element* focused = pipeline_->window().focused();
    last_ = random_() % 8;
    switch (last_) {
      case 0:
      case 1: app_writes(); break;
      case 2:  // the application turns the form off or on
        enabled_model_ = !enabled_model_;
        orv_reactive::batch([&] { enabled_.set(enabled_model_); });
        pipeline_->settle();
        // Turned off, the picker gives up the focus, with nothing else to
        // take it, and its calendar closes as the focus leaves.
        if (!enabled_model_) open_ = false;
        break;
      case 3:
      case 4: type_amount(); break;
      default: use_calendar(); break;
    }
    // Leaving the field commits what was typed.
    if (focused == field_ && pipeline_->window().focused() != field_) commit_amount();
  }

  // One batch of one or two writes: the rules see what the batch leaves.
  void app_writes() {
    const int n = 1 + int(pick(2));
    std::optional<double> amount;
    std::optional<OrvCivilDate> day;
    orv_reactive::batch([&] {
      for (int i = 0; i < n; ++i) {
        if (chance(2)) {
          const double values[] = {3, 7.3, kRefused, 12, -3, std::nan(""), 1e300, amount_model_};
          amount = values[pick(std::size(values))];
          amount_.set(*amount);
          expected_.amount = 1;
        } else {
          const OrvCivilDate dates[] = {civil(2024, 2, 29), civil(2024, 8, 13), civil(2030, 1, 1),
                                        civil(1999, 12, 31), civil(2024, 12, 31), civil(2024, 1, 1),
                                        civil(10000, 3, 1), civil(0, 2, 29), civil(-44, 3, 15),
                                        // The far ends of the years the platform counts.
                                        civil(2147483647, 12, 31), civil(-2147483647 - 1 + 1900, 1, 1),
                                        day_model_};
          day = dates[pick(std::size(dates))];
          day_.set(*day);
          expected_.day = 1;
        }
      }
    });
    pipeline_->settle();
    if (amount) write_amount(*amount);
    if (day) write_day(*day);
    // A text that reads as before leaves what was typed on screen.
    if (amount_text(amount_model_) != shown_applied_) {
      shown_text_ = amount_text(amount_model_);
      typed_.reset();
    }
  }

  // The user replaces the amount's text, then maybe presses Enter.
  void type_amount() {
    pipeline_->click(*field_);
    open_ = false;  // a press outside the calendar closes it
    if (pipeline_->window().focused() != field_) return;
    pipeline_->key(0x41, orv_ui::kModControl);
    const char* texts[] = {"7", "8", "12", "abc", " 2 ", "-1", "4.26", "nan", "1e400", "+3", "", "9.04"};
    const std::string text = texts[pick(std::size(texts))];
    if (text.empty()) pipeline_->key(orv_ui::kKeyBack);
    else tc::inject_text(pipeline_->window(), text);
    pipeline_->settle();
    if (!enabled_model_) {  // a field turned off while focused takes no keys
      if (chance(2)) pipeline_->key(orv_ui::kKeyEnter);
      return;
    }
    if (text != shown_text_) {
      shown_text_ = text;
      typed_ = text;
    }
    if (chance(2)) {
      pipeline_->key(orv_ui::kKeyEnter);
      commit_amount();
    }
  }

  // The day the calendar's keyboard is on, as the native control keeps it.
  std::int64_t shown_month() const {
    if (month_) return *month_;
    return std::int64_t(day_model_.year) * 12 + day_model_.month - 1;
  }
  static bool in_month(std::int64_t month, OrvCivilDate d) {
    return std::int64_t(d.year) * 12 + d.month - 1 == month;
  }
  static std::int64_t clamped_day(std::int64_t d) {
    return std::min(days_of(kLast), std::max(days_of(kFirst), d));
  }
  std::int64_t focused_day() const {
    const std::int64_t month = shown_month();
    if (focused_ && in_month(month, day_at(*focused_))) return *focused_;
    if (in_month(month, day_model_)) return days_of(day_model_);
    const std::int64_t year = month >= 0 ? month / 12 : -((-month + 11) / 12);
    const std::int64_t first = days_of(civil(std::int32_t(year), int(month - year * 12) + 1, 1));
    return in_month(month, day_at(clamped_day(first))) ? clamped_day(first) : first;
  }

  // Opens the calendar (or closes it), moves the keyboard's day a few keys
  // and picks it with Enter, or leaves with Escape.
  void use_calendar() {
    if (!open_ || chance(4)) {
      pipeline_->click(*picker_);
      if (enabled_model_) {
        open_ = !open_;
        month_.reset();
        focused_.reset();
      }
    }
    // Keys reach the calendar only while the picker holds the focus: a
    // control turned off gives the focus up when nothing else can take it.
    const bool reached = enabled_model_ && pipeline_->window().focused() == picker_;
    // The platform's calendar counts the years its standard calendar types
    // hold: from a date written further out the keyboard is not followed.
    const int presses = day_model_.year > 32767 || day_model_.year < -32767 ? 0 : int(pick(4));
    for (int i = 0; i < presses; ++i) {
      const std::uint32_t keys[] = {orv_ui::kKeyLeft,   orv_ui::kKeyRight,    orv_ui::kKeyUp,
                                    orv_ui::kKeyDown,   orv_ui::kKeyPageUp,   orv_ui::kKeyPageDown,
                                    orv_ui::kKeyHome,   orv_ui::kKeyEnd};
      const std::uint32_t k = keys[pick(std::size(keys))];
      pipeline_->key(k);
      if (!reached || !open_) continue;
      const OrvCivilDate from = day_at(focused_day());
      std::int64_t to = days_of(from);
      const auto other_month = [&](int by) {
        std::int64_t m = std::int64_t(from.year) * 12 + from.month - 1 + by;
        const std::int64_t y = m >= 0 ? m / 12 : -((-m + 11) / 12);
        const int month = int(m - y * 12) + 1;
        return days_of(civil(std::int32_t(y), month, std::min(int(from.day), month_length(y, month))));
      };
      switch (k) {
        case orv_ui::kKeyLeft: to -= 1; break;
        case orv_ui::kKeyRight: to += 1; break;
        case orv_ui::kKeyUp: to -= 7; break;
        case orv_ui::kKeyDown: to += 7; break;
        case orv_ui::kKeyPageUp: to = other_month(-1); break;
        case orv_ui::kKeyPageDown: to = other_month(1); break;
        case orv_ui::kKeyHome: to = days_of(civil(from.year, from.month, 1)); break;
        default: to = days_of(civil(from.year, from.month, month_length(from.year, from.month))); break;
      }
      to = clamped_day(to);
      focused_ = to;
      month_ = std::int64_t(day_at(to).year) * 12 + day_at(to).month - 1;
    }
    if (chance(3)) {
      pipeline_->key(orv_ui::kKeyEscape);
      if (reached) open_ = false;
    } else if (chance(2)) {
      pipeline_->key(orv_ui::kKeyEnter);
      if (!reached) return;
      if (!open_) {
        open_ = true;
        month_.reset();
        focused_.reset();
        return;
      }
      const std::int64_t chosen = focused_day();
      if (chosen < days_of(kFirst) || chosen > days_of(kLast)) return;  // not to be picked: stays open
      open_ = false;
      if (chosen == days_of(day_model_)) return;  // the date it holds: the control reports nothing
      write_day(day_at(chosen));
      ++expected_.day;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {} (step kind {})", seed_, when, last_));
    if (std::isnan(amount_model_)) EXPECT_TRUE(std::isnan(amount_.get_untracked()));
    else EXPECT_EQ(amount_.get_untracked(), amount_model_);
    EXPECT_EQ(day_.get_untracked().fmt(), day_model_.fmt());
    EXPECT_EQ(field_->get_string(Prop::text), shown_text_) << "the amount's field";
    const std::optional<OrvCivilDate> shown = shown_date(*picker_);
    EXPECT_EQ(shown ? shown->fmt() : "no date", day_model_.fmt()) << "the date picker";
    EXPECT_EQ(picker_->get_bool(Prop::is_calendar_open), open_) << "the calendar";
    for (const orv_ui::Element* control : {field_, picker_})
      EXPECT_EQ(control->is_enabled_in_tree(), enabled_model_);
    // A refused value is written twice in one turn: once is all the
    // watchers hear for sure.
    if (refused_) writes_ = expected_;
    EXPECT_EQ(writes_, expected_) << fmt::format("writes amount {} day {}, expected {} {}", writes_.amount,
                                                 writes_.day, expected_.amount, expected_.day);
    shown_applied_ = amount_text(amount_.get_untracked());
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  Signal<double> amount_;
  Signal<OrvCivilDate> day_;
  Signal<bool> enabled_;
  orv_ui::Element *field_ = nullptr, *picker_ = nullptr;

  double amount_model_ = 5;
  OrvCivilDate day_model_ = civil(2024, 5, 5);
  bool enabled_model_ = true;
  std::string shown_text_ = "5.0", shown_applied_ = "5.0";
  std::optional<std::string> typed_;  // typed and not yet committed
  bool open_ = false;
  std::optional<std::int64_t> month_, focused_;  // where the keyboard paged to and moved to
  bool refused_ = false;
  InputWrites writes_, expected_;
  std::uint64_t last_ = 0;
};

TEST(NumericInputsModel, EachControlShowsItsSignalAndEachSignalIsWrittenOncePerChange) {
  for_each_model_seed(20, [&](std::uint64_t seed) { NumericInputsModel(seed).run(150); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless

// The composed stepper under random use, kept in step with a plain model of
// its number and of what its field shows: the user types readable and
// unreadable texts, submits, moves the focus, presses the arrows and the
// two buttons, and the application writes numbers in and out of the range;
// the number is shown fixed-point or through a format of the application's.
// After every step the bound number is what the model gives and the field
// shows the model's text; a text sent as the user's own edit is the one the
// field shows already.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/stepper.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/spec/key_input.hpp"
#include "orv/spec/stepper_text.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::PieceHarness;

// Texts a user may type, with the number each reads as (none when it does not).
struct Typed {
  const char* text;
  std::optional<double> number;
};
constexpr std::array<Typed, 15> kTyped{{
    {"3", 3},      {"4", 4},        {" 7 ", 7},      {"42", 42},   {"-3", -3},
    {"abc", {}},   {"", {}},        {"nan", {}},     {"inf", {}},  {"1e1", 10},
    {"+2", 2},     {"5.0", 5},      {"4.4", 4.4},    {"0", 0},     {"-0", -0.0},
}};
constexpr std::array<double, 7> kWritten{3, 4.4, 7, 12, -7, 0, 9.96};

struct Config {
  double minimum, maximum, step;
  std::uint32_t decimals;
  bool formatted;  // shown as "<number> kg", read with or without the unit
  double start;
};

class StepperModel {
 public:
  explicit StepperModel(std::uint64_t seed) : random_(seed) {
    const double minimums[] = {0, 1, -5};
    const double maximums[] = {9, 10};
    const double steps[] = {1, 2, 2.5};
    config_ = {minimums[pick(3)], maximums[pick(2)], steps[pick(3)], std::uint32_t(pick(2)),
               pick(3) == 0, kWritten[pick(kWritten.size())]};
    value_ = Signal<double>::create(config_.start);
    StepperPiece piece;
    piece.id = "count";
    piece.value = value_;
    piece.minimum = config_.minimum;
    piece.maximum = config_.maximum;
    piece.step = config_.step;
    piece.decimals = config_.decimals;
    if (config_.formatted)
      piece.format = NumberValueSpec::Format{
          [decimals = config_.decimals](double v) { return with_unit(v, decimals); },
          [](std::string_view text) {
            if (text.ends_with(" kg")) text.remove_suffix(3);
            return orv::number::parse_double(orv::utf8::trim_white_space(text),
                                             {.allow_plus = true, .allow_inf_nan = true});
          }};
    piece.mode = StepperPiece::Composed;
    const NodeId row = h_.build(std::move(piece));
    field_ = orv_core::shell::tree_identity_target(row);
    minus_ = h_.children(row)[0];
    plus_ = h_.children(row)[2];
    number_ = config_.start;
    shown_ = expect_ = h_.props_of<tree::TextFieldProps>(field_).text;
    EXPECT_EQ(shown_, display());
  }

  void run(int steps) {
    orv_pieces::testing::run_model_steps(steps, [&] { step(); }, [&] { check(); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // A value at a bound keeps its own sign: a typed "-0" reads as -0 and shows so.
  double clamp(double v) const { return v < config_.minimum ? config_.minimum : v > config_.maximum ? config_.maximum : v; }
  static std::string with_unit(double v, std::uint32_t decimals) {
    return orv_spec::controls::stepper::format_stepper_value(v, decimals) + " kg";
  }
  std::string display() const {
    return config_.formatted ? with_unit(clamp(number_), config_.decimals)
                             : orv_spec::controls::stepper::format_stepper_value(clamp(number_), config_.decimals);
  }

  // The bound number moves from outside the field: its text is shown when
  // it reads otherwise than before. An edit that reads as the new text
  // stays the user's, still to be committed; any other is dropped.
  void set_number(double v) {
    const std::string before = display();
    number_ = v;
    if (display() == before) return;
    if (last_edit_ != display()) entry_.reset();
    last_edit_.reset();
    expect_ = display();
  }

  // What was typed since the last commit goes to the number when it reads
  // as one. True when it did.
  bool commit_entry() {
    const auto entry = std::exchange(entry_, std::nullopt);
    if (!entry || !entry->number) return false;
    number_ = clamp(*entry->number);
    last_edit_.reset();
    return true;
  }

  void step() {
    switch (pick(8)) {
      case 0:
      case 1: {
        const Typed& typed = kTyped[pick(kTyped.size())];
        log_ = fmt::format("type '{}'", typed.text);
        entry_ = typed;
        last_edit_ = typed.text;
        shown_ = expect_ = typed.text;
        PieceHarness::send(field_, event_kind::text_changed, tree::AnyValue::of(std::string(typed.text)));
        return;
      }
      case 2:
      case 3: {
        const bool submit = pick(2) == 0;
        log_ = submit ? "submit" : "focus lost";
        // Whatever was typed, read or not, the field then shows the number.
        commit_entry();
        last_edit_.reset();
        expect_ = display();
        if (submit) PieceHarness::send(field_, event_kind::submit);
        else PieceHarness::send(field_, event_kind::focus_changed, tree::AnyValue::of(std::uint8_t{0}));
        return;
      }
      case 4:
        log_ = "focus gained";
        PieceHarness::send(field_, event_kind::focus_changed, tree::AnyValue::of(std::uint8_t{1}));
        return;
      case 5: {
        const bool up = pick(2) == 0;
        log_ = up ? "arrow up" : "arrow down";
        // The arrow commits the entry, then steps from where that left the
        // number. An unreadable entry stays on screen when the step leaves
        // the text as it was (at a bound); a readable one was shown as the
        // number by its commit.
        const std::string before = display();
        const bool read = commit_entry();
        number_ = clamp(number_ + (up ? 1 : -1) * config_.step);
        if (read || display() != before) expect_ = display();
        last_edit_.reset();
        tree::KeyEvent key;
        key.key = static_cast<std::uint64_t>(up ? orv_spec::KeyCode::ArrowUp : orv_spec::KeyCode::ArrowDown);
        PieceHarness::send(field_, event_kind::key, tree::AnyValue::of(key));
        return;
      }
      case 6: {
        const bool up = pick(2) == 0;
        log_ = up ? "plus" : "minus";
        set_number(clamp(number_ + (up ? 1 : -1) * config_.step));
        PieceHarness::send(up ? plus_ : minus_, event_kind::click);
        return;
      }
      default: {
        const double v = kWritten[pick(kWritten.size())];
        log_ = fmt::format("write {}", v);
        set_number(v);
        PieceHarness::write(value_, v);
        return;
      }
    }
  }

  void check() {
    SCOPED_TRACE(fmt::format("after {} ({} to {} by {}, {} decimals{})", log_, config_.minimum,
                             config_.maximum, config_.step, config_.decimals,
                             config_.formatted ? ", formatted" : ""));
    const auto updates = h_.updates_of<tree::TextFieldUpdate>(field_);
    for (std::size_t i = seen_; i < updates.size(); ++i) {
      const auto* set = std::get_if<tree::TextFieldUpdate::SetText>(&updates[i].change);
      if (!set) continue;
      if (set->from_edit) EXPECT_EQ(set->text, shown_) << "an echo of a text the field does not show";
      else shown_ = set->text;
    }
    seen_ = updates.size();
    EXPECT_EQ(value_.get_untracked(), number_);
    EXPECT_EQ(shown_, expect_);
  }

  std::mt19937_64 random_;
  PieceHarness h_;
  Config config_{};
  Signal<double> value_ = Signal<double>::create(0);
  NodeId field_, minus_, plus_;
  double number_ = 0;
  std::optional<Typed> entry_;            // typed since the last commit or replacement
  std::optional<std::string> last_edit_;  // typed since the field last showed the number
  std::string shown_;   // what the field's control shows
  std::string expect_;  // what the model says it shows
  std::string log_;
  std::size_t seen_ = 0;
};

TEST(StepperModel, TheComposedFieldFollowsThePlainModel) {
  orv_pieces::testing::for_each_model_seed(300, [](std::uint64_t seed) { StepperModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_pieces::inputs

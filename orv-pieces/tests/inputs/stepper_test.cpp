/*
 * Builds a stepper in a harness, sends it the events a backend would report, then checks the bound
 * signal and the updates sent to the control. The native form is a single node that takes numbers,
 * text and custom events. The composed form is a row of minus button, text field and plus button,
 * and its field holds typed text until a submit, a lost focus or an arrow commits it. The signal
 * may hold a number outside the bounds; what is shown, and what the stepper writes back, is
 * clamped. Update lists grow over a test, so a check counts before and after a step or looks at
 * the last entry.
 */
#include "orv/pieces/inputs/stepper.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/spec/key_input.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// The piece is bounded to 1 through 9, and its step, decimals and format stay at their defaults
// unless a test sets them. The signal handle passed in still reaches the same number afterwards,
// which is how the tests read what the stepper wrote.
StepperPiece one_to_nine(Signal<double> value, std::uint8_t mode) {
  StepperPiece piece;
  piece.id = "count";
  piece.value = std::move(value);
  piece.minimum = 1;
  piece.maximum = 9;
  piece.mode = mode;
  return piece;
}

void custom(NodeId node, std::string name, std::string value) {
  // The event is initialised with the value first and the name second, the reverse of this
  // helper's parameters. Both are strings, so a swap would still compile.
  PieceHarness::send(node, event_kind::custom,
                     tree::AnyValue::of(tree::CustomEvent{std::move(value), std::move(name), 0}));
}

TEST(Stepper, TheFormFollowsTheModeTheFormatAndTheBackend) {
  using S = orv_core::Support;
  struct Case {
    std::uint8_t mode;
    bool formatted;
    S support;
    bool composed;
  };
  // Mode 1 is composed even where the backend supports a stepper. Mode 2 is native only on full
  // support, so Noted falls back to the composed form just as Unsupported does. In the last row
  // the format settles the answer, whatever the mode.
  const Case cases[] = {
      {0, false, S::Unsupported, false},  // mode 0 does not ask the backend
      {0, true, S::Supported, true},      // a custom format is always composed
      {1, false, S::Supported, true},
      {2, false, S::Supported, false},
      {2, false, S::Noted, true},
      {2, false, S::Unsupported, true},
      {7, true, S::Supported, true},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      // The function under test takes no backend argument, so the capability has to be set on the
      // harness before the question is asked.
      h.backend->set_capability(orv_core::Cap::Stepper, c.support);
      EXPECT_EQ(stepper_is_composed(c.mode, c.formatted), c.composed)
          << "mode " << int(c.mode) << " formatted " << c.formatted;
    });
  }
}

TEST(Stepper, NativeShowsTheClampedValueWithoutWritingTheSignal) {
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<double>::create(12);
    const NodeId node = h.build(one_to_nine(value, StepperPiece::NativeUnlessFormatted));
    ASSERT_EQ(h.kind(node), "orv.piece.stepper");
    EXPECT_EQ(h.props_of<tree::StepperProps>(node), (tree::StepperProps{9, 1, 9, 1, 0}));
    EXPECT_EQ(h.values(node)->text, "9");
    EXPECT_EQ(h.element_id(node), "count");
    EXPECT_EQ(value.get_untracked(), 12) << "the signal keeps what it holds";
    // The starting 12 reaches the control as a 9 in its props, so building sends no update and
    // leaves the signal alone.
    EXPECT_TRUE(h.updates_of<tree::StepperUpdate>(node).empty());

    PieceHarness::write(value, 4.0);
    PieceHarness::write(value, 40.0);
    PieceHarness::write(value, 50.0);  // clamps to the 9 already sent
    // Three writes give two updates: 4 goes through as it is, 40 becomes 9, and 50 becomes the
    // same 9, which is not sent again.
    EXPECT_EQ(h.updates_of<tree::StepperUpdate>(node),
              (std::vector<tree::StepperUpdate>{{4}, {9}}));
    EXPECT_EQ(h.values(node)->text, "9");
  });
}

TEST(Stepper, NativeEventsWriteTheClampedNumberAndNeverNaN) {
  struct Case {
    std::uint8_t kind;
    std::string name;  // for Custom events
    std::string text;
    // Sent by the rows whose kind is neither text, custom nor submit; the text and custom rows
    // carry their input in the text field.
    double number;
    double expected;  // what the signal holds afterwards, from 5
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The signal starts at 5, inside the bounds, so an expected 5 means the event was ignored. Text
  // is trimmed of Unicode white space too: a no-break space and an ideographic space around 7
  // still read as 7. Infinities read as numbers and clamp to 9 or 1, while NaN and the
  // half-readable "4x" are dropped. A custom event counts under the stepper's name or an empty
  // one, not under another control's.
  const Case cases[] = {
      {event_kind::value_changed, "", "", 3, 3},
      {event_kind::value_committed, "", "", 30, 9},
      {event_kind::value_changed, "", "", nan, 5},
      {event_kind::text_changed, "", " 4 ", 0, 4},
      {event_kind::text_changed, "", "\u00A07\u3000", 0, 7},
      {event_kind::text_changed, "", "inf", 0, 9},
      {event_kind::text_changed, "", "-infinity", 0, 1},
      {event_kind::text_changed, "", "nan", 0, 5},
      {event_kind::text_changed, "", "4x", 0, 5},
      {event_kind::custom, "stepper:value", " 4 ", 8, 4},
      {event_kind::custom, "", "2", 8, 2},
      {event_kind::custom, "datepicker:value", "4", 8, 5},
      {event_kind::submit, "", "", 0, 5},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      auto value = Signal<double>::create(5);
      const NodeId node = h.build(one_to_nine(value, StepperPiece::NativeUnlessFormatted));
      if (c.kind == event_kind::custom)
        custom(node, c.name, c.text);
      else if (c.kind == event_kind::text_changed)
        PieceHarness::send(node, c.kind, tree::AnyValue::of(c.text));
      else if (c.kind == event_kind::submit)
        PieceHarness::send(node, c.kind);
      else
        PieceHarness::send(node, c.kind, tree::AnyValue::of(c.number));
      // NaN never equals itself, so this comparison would also fail if a NaN had reached the
      // signal.
      EXPECT_EQ(value.get_untracked(), c.expected) << int(c.kind) << " '" << c.text << "'";
    });
  }
}

// The native control shows what the user set it to: after the turn it is
// put on the value the turn leaves, clamped or written back by an effect of
// the application's, even when that is the value it was last sent.
TEST(Stepper, AfterAReportTheNativeControlIsPutOnTheValueTheTurnLeaves) {
  struct Case {
    double held;
    std::uint8_t kind;
    double reported;
    bool undone;  // an effect of the application writes the held value back
    // The complete list of updates expected after the report; the value the control was built with
    // is in its props and not counted here.
    std::vector<tree::StepperUpdate> sent;
  };
  // In the second row the signal goes from 5 to 7 and back to 5 while the control is left on 7, so
  // 5 must be sent although the signal ends where it began. In the third, 12 clamps to the 9
  // already held, and 9 is sent to pull the control back from 12. In the last, report and value
  // agree, so nothing is sent.
  const Case cases[] = {
      {5, event_kind::value_changed, 7, false, {{7}}},
      {5, event_kind::value_changed, 7, true, {{5}}},
      {9, event_kind::value_committed, 12, false, {{9}}},  // a script's report past the end
      {5, event_kind::text_changed, 3, true, {{5}}},
      {5, event_kind::value_changed, 5, true, {}},  // the control already shows it
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      SCOPED_TRACE(::testing::Message() << c.held << " reporting " << c.reported << (c.undone ? ", undone" : ""));
      PieceHarness h;
      auto value = Signal<double>::create(c.held);
      if (c.undone)
        orv_reactive::Effect::create([value, held = c.held] {
          // The comparison lets the effect settle: after its own write the value equals the held
          // one and it writes no more.
          if (value.get() != held) value.set(held);
        });
      const NodeId node = h.build(one_to_nine(value, StepperPiece::NativeUnlessFormatted));
      if (c.kind == event_kind::text_changed)
        PieceHarness::send(node, c.kind, tree::AnyValue::of(fmt::format("{}", c.reported)));
      else
        PieceHarness::send(node, c.kind, tree::AnyValue::of(c.reported));
      EXPECT_EQ(h.updates_of<tree::StepperUpdate>(node), c.sent);
      // With no update expected, the control still shows the value it was built with. The format
      // gives a whole double without a decimal point, so 9.0 compares as "9".
      EXPECT_EQ(h.values(node)->text, fmt::format("{}", c.sent.empty() ? c.held : c.sent.back().value));
    });
  }
}

TEST(Stepper, ComposedRowHasKeyedButtonsAroundARedirectedField) {
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<double>::create(3);
    StepperPiece piece = one_to_nine(value, StepperPiece::Composed);
    // The space shows the two uses of the id apart: the button ids carry it percent-encoded as
    // "a%20b", while the field keeps "a b" unchanged.
    piece.id = "a b";
    const NodeId row = h.build(std::move(piece));
    const std::vector<NodeId> items = h.children(row);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(h.element_id(items[0]), "stepper_decrement:a%20b");
    EXPECT_EQ(h.element_id(items[2]), "stepper_increment:a%20b");
    EXPECT_EQ(h.props_of<tree::ButtonProps>(items[0]).title, "Decrease");
    EXPECT_EQ(h.props_of<tree::ButtonProps>(items[0]).icon, tree::ButtonIcon{std::uint8_t{1}});
    EXPECT_EQ(h.props_of<tree::ButtonProps>(items[2]).icon, tree::ButtonIcon{std::uint8_t{0}});
    EXPECT_EQ(h.props_of<tree::ButtonProps>(items[2]).style.kind, 7);

    // The row itself is only a container. Its identity target is the field, and the other composed
    // tests send their typing, keys and focus events there.
    const NodeId field = shell::tree_identity_target(row);
    EXPECT_EQ(h.kind(field), "orv.text_field") << "lookups of the row land on the field";
    EXPECT_EQ(h.element_id(field), "a b");
    EXPECT_EQ(h.props_of<tree::TextFieldProps>(field).text, "3");
    EXPECT_EQ(h.props_of<tree::TextFieldProps>(field).alignment, 1);
    // The middle child is a fixed-size layout wrapped around the field, so the child at index 1 is
    // not the field itself.
    EXPECT_EQ(h.dump(items[1]), "orv.layout(fixedsize)\n  orv.text_field #a b\n");
  });
}

// The buttons' titles are the screen reader's names for them: a language
// chosen while the stepper is shown renames both, once each.
TEST(Stepper, ComposedButtonTitlesFollowTheLanguage) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId row = h.build(one_to_nine(Signal<double>::create(3), StepperPiece::Composed));
    const NodeId minus = h.children(row)[0];
    const NodeId plus = h.children(row)[2];
    EXPECT_EQ(h.props_of<tree::ButtonProps>(minus).title, "Decrease");
    PieceHarness::write(orv_localization::current_locale_signal(), std::string("fr"));
    // Collects the titles from every content update a button has had so far. The first title came
    // with the props and is not among them, so one language change gives a list of exactly one.
    const auto titles = [&](NodeId button) {
      std::vector<std::string> seen;
      for (const auto& update : h.updates_of<tree::ButtonUpdate>(button))
        if (const auto* content = std::get_if<tree::ButtonUpdate::Content>(&update.change)) seen.push_back(content->title);
      return seen;
    };
    EXPECT_EQ(titles(minus), std::vector<std::string>{"Diminuer"});
    EXPECT_EQ(titles(plus), std::vector<std::string>{"Augmenter"});
    PieceHarness::write(orv_localization::current_locale_signal(), std::string("fr"));
    EXPECT_EQ(titles(minus).size(), 1u) << "the same language again renames nothing";
  });
}

TEST(Stepper, ComposedButtonsStepAndClampWithoutSnapping) {
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<double>::create(1);
    int runs = 0;
    // Counts the writes to the signal, including those that leave the number as it was, which a
    // check of the value alone could not see.
    orv_reactive::Effect::create([&] {
      value.get();
      ++runs;
    });
    StepperPiece piece = one_to_nine(value, StepperPiece::Composed);
    piece.minimum = 0;
    piece.maximum = 10;
    piece.step = 3;
    const NodeId row = h.build(std::move(piece));
    const NodeId minus = h.children(row)[0];
    const NodeId plus = h.children(row)[2];
    // Taken after the build, so the effect's first run is left out of the count.
    const int before = runs;

    PieceHarness::send(minus, event_kind::click);
    EXPECT_EQ(value.get_untracked(), 0);
    PieceHarness::send(minus, event_kind::click);
    EXPECT_EQ(value.get_untracked(), 0);
    // The first click takes 1 to -2, clamped to 0; the second takes 0 to -3, clamped to 0 again.
    // Both write, hence two runs.
    EXPECT_EQ(runs, before + 2) << "a step at the minimum writes the minimum again";

    // From 0 by 3 the fourth click would reach 12 and stops at 10. The maximum is reached although
    // it is no multiple of the step, and a further click stays there.
    for (double expected : {3.0, 6.0, 9.0, 10.0, 10.0}) {
      PieceHarness::send(plus, event_kind::click);
      EXPECT_EQ(value.get_untracked(), expected);
    }
  });
}

TEST(Stepper, AFormattedFieldShowsTheFormatOnceTheTypedTextIsCommitted) {
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<double>::create(2);
    // This mode would allow a native control, but the format set below makes the stepper composed,
    // so the built row has a field to look up.
    StepperPiece piece = one_to_nine(value, StepperPiece::NativeUnlessFormatted);
    piece.format = NumberValueSpec::Format{
        [](double v) { return fmt::format("{} km", v); },
        [](std::string_view text) -> std::optional<double> {
          // std::stod throws on an empty string, so that case is answered first. It stops at the
          // first character that cannot belong to the number, so "9 km" reads as 9.
          if (text.empty()) return std::nullopt;
          return std::stod(std::string(text));
        }};
    const NodeId field = shell::tree_identity_target(h.build(std::move(piece)));
    ASSERT_EQ(h.kind(field), "orv.text_field");
    EXPECT_EQ(h.props_of<tree::TextFieldProps>(field).text, "2 km");

    PieceHarness::send(field, event_kind::text_changed, tree::AnyValue::of(std::string("12")));
    // The submit parses "12", clamps it to 9 and shows it through the format, so the field goes
    // from the user's "12" to "9 km".
    PieceHarness::send(field, event_kind::submit);
    EXPECT_EQ(value.get_untracked(), 9);
    const auto updates = h.updates_of<tree::TextFieldUpdate>(field);
    ASSERT_FALSE(updates.empty());
    const auto* last = std::get_if<tree::TextFieldUpdate::SetText>(&updates.back().change);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, "9 km");
    // The flag tells the stepper's own text from an echo of the user's edit; "9 km" was never
    // typed, so it must not be marked as one.
    EXPECT_FALSE(last->from_edit);

    PieceHarness::send(field, event_kind::value_changed, tree::AnyValue::of(std::nan("")));
    EXPECT_EQ(value.get_untracked(), 9) << "the field's second handler ignores NaN too";
  });
}

TEST(Stepper, TheComposedFieldShowsTheValueAgainWhenTheTypingIsCommitted) {
  struct Case {
    const char* typed;
    std::uint8_t kind;  // submit, or focus lost
    double value;       // the value after the commit
  };
  // In the first two rows the signal ends on the 3 it started with, yet the field must still be
  // sent "3", because its control shows the typed text. A refresh driven only by a change of value
  // would miss both.
  const Case cases[] = {
      {"abc", event_kind::submit, 3},         // unreadable: dropped, "3" comes back
      {"3.0", event_kind::focus_changed, 3},  // another spelling of the same value
      {"12", event_kind::submit, 9},          // clamped
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      auto value = Signal<double>::create(3);
      const NodeId field =
          shell::tree_identity_target(h.build(one_to_nine(value, StepperPiece::Composed)));
      PieceHarness::send(field, event_kind::text_changed, tree::AnyValue::of(std::string(c.typed)));
      // Counted after the typing, so an update caused by the edit itself does not mix with the one
      // the commit must send.
      const std::size_t before = h.updates_of<tree::TextFieldUpdate>(field).size();
      if (c.kind == event_kind::submit)
        PieceHarness::send(field, event_kind::submit);
      else
        PieceHarness::send(field, event_kind::focus_changed, tree::AnyValue::of(std::uint8_t{0}));
      EXPECT_EQ(value.get_untracked(), c.value) << c.typed;
      const auto updates = h.updates_of<tree::TextFieldUpdate>(field);
      ASSERT_EQ(updates.size(), before + 1) << c.typed << ": shown once";
      const auto* last = std::get_if<tree::TextFieldUpdate::SetText>(&updates.back().change);
      ASSERT_NE(last, nullptr) << c.typed;
      EXPECT_EQ(last->text, fmt::format("{}", c.value)) << c.typed;
      EXPECT_FALSE(last->from_edit) << c.typed;

      const std::size_t shown = updates.size();
      // A focus event carries 1 for gained and 0 for lost, and only the loss is a commit.
      PieceHarness::send(field, event_kind::focus_changed, tree::AnyValue::of(std::uint8_t{1}));
      EXPECT_EQ(h.updates_of<tree::TextFieldUpdate>(field).size(), shown)
          << "gaining focus shows nothing";
    });
  }
}

TEST(Stepper, TheVerticalArrowsStepTheComposedFieldFromWhatWasTyped) {
  using orv_spec::KeyCode;
  struct Case {
    const char* typed;  // before the key, uncommitted; null for nothing
    KeyCode code;
    std::uint8_t phase;  // pressed, repeated, released
    std::uint8_t modifiers;
    double expected;  // from 3, in 1 to 9 by 2
  };
  // Pressed and repeated keys both step, while a release, an arrow with a modifier and Escape
  // leave the 3 alone. Typed text is the starting point when it reads as a number: "6" goes to 8,
  // and "8" goes to 10, clamped to 9. "abc" does not read, so the step starts from the held 3 and
  // gives 5.
  const Case cases[] = {
      {nullptr, KeyCode::ArrowUp, 0, 0, 5},   {nullptr, KeyCode::ArrowUp, 1, 0, 5},
      {nullptr, KeyCode::ArrowDown, 0, 0, 1}, {nullptr, KeyCode::ArrowDown, 1, 0, 1},
      {nullptr, KeyCode::ArrowUp, 2, 0, 3},   {nullptr, KeyCode::ArrowUp, 0, 1, 3},
      {nullptr, KeyCode::Escape, 0, 0, 3},    {"6", KeyCode::ArrowUp, 0, 0, 8},
      {"8", KeyCode::ArrowUp, 0, 0, 9},       {"abc", KeyCode::ArrowUp, 0, 0, 5},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      auto value = Signal<double>::create(3);
      StepperPiece piece = one_to_nine(value, StepperPiece::Composed);
      piece.step = 2;
      const NodeId field = shell::tree_identity_target(h.build(std::move(piece)));
      EXPECT_TRUE(orv_spec::key_set_contains(field.key())) << "the backend hands it the arrows";
      EXPECT_FALSE(orv_spec::key_set_takes_escape(field.key())) << "Escape goes on to a cover holding it";
      if (c.typed) PieceHarness::send(field, event_kind::text_changed, tree::AnyValue::of(std::string(c.typed)));
      tree::KeyEvent key;
      key.key = static_cast<std::uint64_t>(c.code);
      key.phase = c.phase;
      key.modifiers = c.modifiers;
      PieceHarness::send(field, event_kind::key, tree::AnyValue::of(key));
      EXPECT_EQ(value.get_untracked(), c.expected) << (c.typed ? c.typed : "") << " key " << int(c.code)
                                                   << " phase " << int(c.phase);
      // An expected 3 marks the rows where the key is ignored, as no real step here ends on 3.
      // Nothing need have been sent to the field then, so the checks on the last update do not
      // apply.
      if (c.expected == 3) return;
      const auto updates = h.updates_of<tree::TextFieldUpdate>(field);
      ASSERT_FALSE(updates.empty());
      const auto* last = std::get_if<tree::TextFieldUpdate::SetText>(&updates.back().change);
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->text, fmt::format("{}", c.expected)) << "the field shows the stepped number";
      EXPECT_FALSE(last->from_edit);
    });
  }
}

// Text typed before an arrow that stops at the bound is committed by the
// step; the next commit shows the value once, whether the text read as a
// number (the field shows it) or not (the stepper does).
TEST(Stepper, AnEntryLeftByAnArrowAtTheBoundGoesAtTheCommit) {
  for (const char* typed : {"abc", "42"}) {
    SCOPED_TRACE(typed);
    on_fresh_thread([typed] {
      PieceHarness h;
      // Starting at the maximum makes the arrow leave the number unchanged for both texts: "abc"
      // steps from 9, and "42" is first clamped to 9.
      auto value = Signal<double>::create(9);
      const NodeId field = shell::tree_identity_target(h.build(one_to_nine(value, StepperPiece::Composed)));
      PieceHarness::send(field, event_kind::text_changed, tree::AnyValue::of(std::string(typed)));
      tree::KeyEvent up;
      up.key = static_cast<std::uint64_t>(orv_spec::KeyCode::ArrowUp);
      PieceHarness::send(field, event_kind::key, tree::AnyValue::of(up));
      EXPECT_EQ(value.get_untracked(), 9) << "the step stops at the maximum";
      // Taken after the arrow, so that only what the submit sends is counted, whatever the arrow
      // itself has shown.
      const std::size_t before = h.updates_of<tree::TextFieldUpdate>(field).size();
      PieceHarness::send(field, event_kind::submit);
      const auto updates = h.updates_of<tree::TextFieldUpdate>(field);
      ASSERT_EQ(updates.size(), before + 1) << "shown once";
      const auto* last = std::get_if<tree::TextFieldUpdate::SetText>(&updates.back().change);
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->text, "9");
      EXPECT_FALSE(last->from_edit);
    });
  }
}

// Text typed and then replaced on screen by the application's own write is
// gone: an arrow steps from the value shown, as the field commits nothing.
TEST(Stepper, AnArrowAfterTheApplicationReplacedWhatWasTypedStepsFromWhatIsShown) {
  // Had the typed 8 survived the write, the arrow would give 6. Stepping from what is shown gives
  // 5 after a write of 7, and 1 after a write of 3.
  for (const double written : {7.0, 3.0}) {
    SCOPED_TRACE(written);
    on_fresh_thread([written] {
      PieceHarness h;
      auto value = Signal<double>::create(1);
      StepperPiece piece = one_to_nine(value, StepperPiece::Composed);
      piece.step = 2;
      const NodeId field = shell::tree_identity_target(h.build(std::move(piece)));
      PieceHarness::send(field, event_kind::text_changed, tree::AnyValue::of(std::string("8")));
      PieceHarness::write(value, written);
      tree::KeyEvent down;
      down.key = static_cast<std::uint64_t>(orv_spec::KeyCode::ArrowDown);
      PieceHarness::send(field, event_kind::key, tree::AnyValue::of(down));
      EXPECT_EQ(value.get_untracked(), written - 2) << "not from the 8 no longer shown";
    });
  }
}

// What the composed field's control shows: the user's last edit, until the
// field sends another text.
class ShownText {
 public:
  ShownText(PieceHarness& h, NodeId field)
      : h_(h), field_(field), text_(h.props_of<tree::TextFieldProps>(field).text) {}

  // The updates caused by the edit are read past before the typed text is recorded, so a later
  // call to now() takes up only what the field sent afterwards.
  void type(const std::string& text) {
    PieceHarness::send(field_, event_kind::text_changed, tree::AnyValue::of(text));
    now();
    text_ = text;
  }
  // Replays the text updates not yet seen, the last one winning, and returns a reference to the
  // stored text, which later calls change. Other kinds of update are passed over but still counted
  // as seen.
  const std::string& now() {
    const auto updates = h_.updates_of<tree::TextFieldUpdate>(field_);
    for (std::size_t i = seen_; i < updates.size(); ++i)
      if (const auto* set = std::get_if<tree::TextFieldUpdate::SetText>(&updates[i].change)) text_ = set->text;
    seen_ = updates.size();
    return text_;
  }

 private:
  // Held by reference, so the harness must outlive this object.
  PieceHarness& h_;
  NodeId field_;
  std::string text_;
  std::size_t seen_ = 0;
};

// An arrow commits what was typed once, as a submit would, and steps from
// it: the field shows the stepped value even when that reads as the value
// shown before the typing, and the next submit or focus loss does not
// commit the typed text again.
TEST(Stepper, AnArrowCommitsWhatWasTypedOnceAndTheFieldShowsTheStep) {
  using orv_spec::KeyCode;
  struct Case {
    double held;
    const char* typed;
    KeyCode code;
    double stepped;     // the value after the arrow, and after the commits that follow
    const char* shown;  // what the field shows after the arrow
  };
  // With a step of 3, the first row commits 7 and steps down to 4, the value held before the
  // typing; the field must be sent "4" even so, as it shows "7". In the third, 12 clamps to 9 and
  // the step stays there. In the last nothing was read and the value did not move, so "abc" stays
  // until the submit.
  const Case cases[] = {
      {4, "7", KeyCode::ArrowDown, 4, "4"},    // the step lands on the old value's text
      {1, "7", KeyCode::ArrowDown, 4, "4"},    // or elsewhere
      {9, "12", KeyCode::ArrowUp, 9, "9"},     // it stops at the bound
      {9, "abc", KeyCode::ArrowUp, 9, "abc"},  // unreadable, at the bound: it goes at the commit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.held << ", typed " << c.typed);
    on_fresh_thread([&] {
      PieceHarness h;
      auto value = Signal<double>::create(c.held);
      StepperPiece piece = one_to_nine(value, StepperPiece::Composed);
      piece.step = 3;
      const NodeId field = shell::tree_identity_target(h.build(std::move(piece)));
      ShownText shown(h, field);
      shown.type(c.typed);
      tree::KeyEvent key;
      key.key = static_cast<std::uint64_t>(c.code);
      PieceHarness::send(field, event_kind::key, tree::AnyValue::of(key));
      EXPECT_EQ(value.get_untracked(), c.stepped);
      EXPECT_EQ(shown.now(), c.shown) << "after the arrow";

      PieceHarness::send(field, event_kind::submit);
      // If the typed text were still pending, the submit would commit it a second time and turn
      // the 4 of the first two rows back into 7.
      EXPECT_EQ(value.get_untracked(), c.stepped) << "after a submit";
      EXPECT_EQ(shown.now(), fmt::format("{}", c.stepped)) << "after a submit";
      // A second commit with nothing typed in between must change neither the number nor the text.
      PieceHarness::send(field, event_kind::focus_changed, tree::AnyValue::of(std::uint8_t{0}));
      EXPECT_EQ(value.get_untracked(), c.stepped) << "after the focus left";
      EXPECT_EQ(shown.now(), fmt::format("{}", c.stepped)) << "after the focus left";
    });
  }
}

TEST(Stepper, CrossedBoundsStopAtTheFirstBuild) {
  // The statement runs in a child process that is expected to die, and the text below is matched
  // as a pattern against its error output. The piece is filled in with a minimum of 10 over a
  // maximum of 9 without complaint up to the build, where the bounds are checked.
  EXPECT_DEATH(on_fresh_thread([] {
                 PieceHarness h;
                 StepperPiece piece = one_to_nine(Signal<double>::create(1), 0);
                 piece.minimum = 10;
                 h.build(std::move(piece));
               }),
               "min > max, or either was NaN. min = 10, max = 9");
}

}  // namespace
}  // namespace orv_pieces::inputs

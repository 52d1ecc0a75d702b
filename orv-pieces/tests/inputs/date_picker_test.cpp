/*
 * Checks the date picker from conversion and clamping up to the updates its control receives. Day
 * counts and bounds are tested first through date_from_day_count and clamp_date, then through a
 * built piece. User input arrives as typed text or as a custom event carrying a date or a day
 * count, and ends in the bound signal. Program writes go the other way, from the signal to the
 * control as DatePickerUpdate values. The bounds apply when the piece is built and to what the
 * user enters, not to later program writes.
 */
#include "orv/pieces/inputs/date_picker.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "orv/pieces/handlers.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;
using tree::DatePickerUpdate;

// Dereferences the parse result unchecked, so it is meant for well-formed literals in the tests;
// malformed text goes through the piece instead.
OrvCivilDate date(std::string_view text) { return *OrvCivilDate::parse(text); }

TEST(DatePicker, DayCountsBecomeDates) {
  // Fractions are cut toward zero: 19723.9 becomes day 19723, 2024-01-01, and -0.9 becomes day 0.
  // At each end of the calendar the last valid count is paired with the one just beyond it, and
  // both must give the same date.
  const std::pair<double, std::string_view> cases[] = {
      {0, "1970-01-01"},
      {-1, "1969-12-31"},
      {19723.9, "2024-01-01"},
      {-0.9, "1970-01-01"},  // toward zero
      {std::numeric_limits<double>::quiet_NaN(), "1970-01-01"},
      // Counts past the calendar stop at its ends rather than wrapping.
      {784351576776.0, "2147483647-12-31"},
      {784351576777.0, "2147483647-12-31"},
      {1e12, "2147483647-12-31"},
      {1e300, "2147483647-12-31"},
      {-784353015833.0, "-2147483648-01-01"},
      {-784353015834.0, "-2147483648-01-01"},
      {-1e12, "-2147483648-01-01"},
      {-std::numeric_limits<double>::infinity(), "-2147483648-01-01"},
  };
  for (const auto& [days, text] : cases) EXPECT_EQ(date_from_day_count(days).fmt(), text) << days;
}

TEST(DatePicker, AHugeDayCountFromTheRendererGivesTheLatestDateAllowed) {
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<OrvCivilDate>::create(date("2024-06-01"));
    const NodeId node = h.build(DatePickerPiece{value, date("2024-01-01"), date("2024-12-31")});
    // Two limits apply in turn: 1e12 days first stops at the calendar's last date, which then
    // clamps to the picker's maximum. A count that wrapped instead could land on an arbitrary date
    // or on the wrong bound.
    PieceHarness::send(node, event_kind::custom,
                       tree::AnyValue::of(tree::CustomEvent{"", "", 1e12}));
    EXPECT_EQ(value.get_untracked(), date("2024-12-31"));
    PieceHarness::send(node, event_kind::custom,
                       tree::AnyValue::of(tree::CustomEvent{"", "", -1e12}));
    EXPECT_EQ(value.get_untracked(), date("2024-01-01"));
  });
}

TEST(DatePicker, ClampsAtBuildAndOnUserDatesOnly) {
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<OrvCivilDate>::create(date("2023-06-01"));
    const NodeId node =
        h.build(DatePickerPiece{value, date("2024-01-01"), date("2024-12-31")});
    EXPECT_EQ(value.get_untracked(), date("2024-01-01")) << "written back before the node exists";
    const auto& props = h.props_of<tree::DatePickerProps>(node);
    EXPECT_EQ(props.value, date("2024-01-01"));
    EXPECT_EQ(props.minimum_present, 1u);

    // The rows share one signal, so each starts from the date the row before left. The first is
    // accepted; the next five are not valid dates in the expected form and leave 2024-02-29 in
    // place. If a loose spelling of 2024-02-05 were accepted, the value would move to that day,
    // which lies within the bounds. The last row parses but is past the maximum, so it is clamped
    // rather than dropped.
    const std::pair<std::string_view, std::string_view> typed[] = {
        {"2024-02-29", "2024-02-29"}, {"2024-02-30", "2024-02-29"}, {"2023-02-29", "2024-02-29"},
        {"2024-2-05", "2024-02-29"},  {"02024-02-05", "2024-02-29"}, {"2024-02-05x", "2024-02-29"},
        {"2025-03-01", "2024-12-31"},
    };
    for (const auto& [text, held] : typed) {
      PieceHarness::send(node, event_kind::text_changed, tree::AnyValue::of(std::string(text)));
      EXPECT_EQ(value.get_untracked().fmt(), held) << text;
    }
    PieceHarness::send(node, event_kind::custom,
                       tree::AnyValue::of(tree::CustomEvent{"", "datepicker:value", 19723.9}));
    EXPECT_EQ(value.get_untracked(), date("2024-01-01"));

    // Lies past the maximum on purpose. The last update is the one examined, because the user
    // dates above may have sent updates of their own.
    PieceHarness::write(value, date("2030-01-01"));
    const auto updates = h.updates_of<DatePickerUpdate>(node);
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(std::get<DatePickerUpdate::Value>(updates.back().change).date, date("2030-01-01"))
        << "a program write is shown unclamped";
  });
}

TEST(DatePicker, CrossedBoundsGiveTheMaximumAndAnUnchangedChoiceSendsNothing) {
  // The minimum, September, is later than the maximum, March, so no date satisfies both; the
  // maximum wins.
  EXPECT_EQ(clamp_date(date("2024-05-05"), date("2024-09-01"), date("2024-03-01")), date("2024-03-01"));
  on_fresh_thread([] {
    PieceHarness h;
    auto value = Signal<OrvCivilDate>::create(date("2024-05-05"));
    int writes = 0;
    // Counts runs of the effect: one when it is created and one for the choice, although the
    // chosen date equals the held one. The signal therefore notifies on an equal write, while the
    // control, already on that date, gets no update.
    orv_reactive::Effect::create([&] { value.get(); ++writes; });
    const NodeId node = h.build(DatePickerPiece{value});
    PieceHarness::send(node, event_kind::custom,
                       tree::AnyValue::of(tree::CustomEvent{"2024-05-05", "datepicker:value", 0}));
    EXPECT_EQ(writes, 2) << "the chosen date is written again";
    EXPECT_TRUE(h.updates_of<DatePickerUpdate>(node).empty());
  });
}

// The control shows the date the user chose: after the turn it is put on
// the date the turn leaves, clamped or written back by an effect of the
// application's, even when that is the date it was last sent.
TEST(DatePicker, AfterAChoiceTheControlIsPutOnTheDateTheTurnLeaves) {
  // One choice on a picker limited to 2024; sent lists, in order, the complete set of updates the
  // control gets after it is built.
  struct Case {
    std::string_view held, chosen;
    bool undone;  // an effect of the application writes the held date back
    std::vector<std::string> sent;
  };
  // In the second row the user's June date is on screen when the effect restores May, so May must
  // be sent although the control was built with it. In the third, 2025-03-01 clamps to the date
  // already held, yet the control shows 2025 and has to be moved back.
  const Case cases[] = {
      {"2024-05-05", "2024-06-01", false, {"2024-06-01"}},
      {"2024-05-05", "2024-06-01", true, {"2024-05-05"}},
      {"2024-12-31", "2025-03-01", false, {"2024-12-31"}},  // past the maximum it holds
      {"2024-01-01", "2023-12-31", false, {"2024-01-01"}},
      {"2024-05-05", "2024-05-05", true, {}},  // the control already shows it
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      SCOPED_TRACE(::testing::Message() << c.held << " choosing " << c.chosen << (c.undone ? ", undone" : ""));
      PieceHarness h;
      auto value = Signal<OrvCivilDate>::create(date(c.held));
      // Created before the piece. Its first run finds the held date and writes nothing; after a
      // different choice it writes the held date back, runs again and stops there.
      if (c.undone)
        orv_reactive::Effect::create([value, held = date(c.held)] {
          if (value.get() != held) value.set(held);
        });
      const NodeId node = h.build(DatePickerPiece{value, date("2024-01-01"), date("2024-12-31")});
      // The date travels as text beside a number of 0. The expected June date shows that the text
      // decides, since day 0 is 1970-01-01 and would clamp to 2024-01-01.
      PieceHarness::send(node, event_kind::custom,
                         tree::AnyValue::of(tree::CustomEvent{std::string(c.chosen), "datepicker:value", 0}));
      std::vector<std::string> sent;
      for (const DatePickerUpdate& u : h.updates_of<DatePickerUpdate>(node))
        sent.push_back(std::get<DatePickerUpdate::Value>(u.change).date.fmt());
      EXPECT_EQ(sent, c.sent);
    });
  }
}

}  // namespace
}  // namespace orv_pieces::inputs

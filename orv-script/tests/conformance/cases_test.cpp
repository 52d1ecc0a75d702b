/*
 * Declares one conformance case of each kind and checks what it turns into: its summary line, its
 * protocol step, the step's op name, and the same step after a trip through JSON. A case goes
 * through declarations_to_steps, which gives either a step or an error text; the table test
 * follows that path for the whole variant. The later tests use step_of to pull out one typed step
 * and look at members the table can't show, such as optional values and flags. The last two cover
 * numbers that are refused and colours that are clamped.
 */
#include "orv/script/conformance/cases.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"

namespace orv_script::conformance {
namespace {

namespace steps = orv_script_protocol::steps;
using orv_script_protocol::Step;

// One expected result per case. The op is not unique: Tap and TapAt both give "tap", and
// AssertNumber and AssertChecked both give "assert_value", so a failing row is traced by its
// summary and index rather than by its op.
struct KindRow {
  ConformanceCase declared;
  std::string_view op;
  std::string_view summary;
};

// One case of every kind, in declaration order, with its op and summary.
std::vector<KindRow> every_kind() {
  // Row order is part of the test, because each row's position is compared with the variant index.
  // A new kind belongs at the position it has in ConformanceCase, not at the end of the table.
  return {
      {ck::Tap{"save_trip"}, "tap", "tap save_trip"},
      {ck::Input{"f", "abc"}, "input", "input f"},
      {ck::Toggle{"t", true}, "toggle", "toggle t"},
      {ck::SetValue{"s", 0.5}, "set_value", "set_value s"},
      {ck::Select{"p", 2}, "select", "select p"},
      {ck::Focus{"f"}, "focus", "focus f"},
      {ck::Submit{"f"}, "submit", "submit f"},
      {ck::Navigate{"trips/1"}, "navigate", "navigate trips/1"},
      {ck::WaitIdle{}, "wait_idle", "wait_idle"},
      {ck::Pause{0.25}, "pause", "pause"},
      {ck::Screenshot{"start"}, "screenshot", "shot start"},
      {ck::AssertText{"l", "Hi"}, "assert_text", "assert_text l"},
      {ck::AssertVisible{"l"}, "assert_visible", "assert_visible l"},
      {ck::AssertMissing{"l"}, "assert_missing", "assert_missing l"},
      {ck::AssertHidden{"l"}, "assert_hidden", "assert_hidden l"},
      {ck::Hover{"h", CasePoint{1, 2}}, "hover", "hover h"},
      {ck::HoverLeave{"h"}, "hover", "hover h"},
      {ck::Pan{"m", {10, -5}}, "pan", "pan m"},
      {ck::Pinch{"m", 2}, "pinch", "pinch m"},
      {ck::Rotate{"m", 45}, "rotate", "rotate m"},
      {ck::Drag{"d", {0, 0}, {100, 50}}, "drag", "drag d"},
      {ck::TapAt{"b", {3, 4}}, "tap", "tap b"},
      {ck::Key{"Enter", "f"}, "key", "key Enter"},
      {ck::KeyPhase{"a", "down", std::nullopt}, "key", "key a"},
      {ck::Press{"b", true}, "press", "press b"},
      {ck::LongPress{"b"}, "long_press", "long_press b"},
      {ck::DoubleTap{"b"}, "double_tap", "double_tap b"},
      {ck::Touches{"m", {{1, 1}, {2, 2}}, "began"}, "touches", "touches m"},
      {ck::DragVelocity{"d", {0, 0}, {10, 0}, {300, 0}}, "drag", "drag d"},
      {ck::Pointer{"touch"}, "pointer", "pointer touch"},
      {ck::DropText{"z", "hello", "drop"}, "drop", "drop z"},
      {ck::DropFiles{"z", {"/tmp/a b.txt"}}, "drop", "drop z"},
      {ck::AssertAnnounced{"Saved"}, "assert_announced", "assert_announced Saved"},
      {ck::AssertNumber{"s", 3}, "assert_value", "assert_value s"},
      {ck::AssertChecked{"t", false}, "assert_value", "assert_value t"},
      {ck::AssertFocused{"f", true}, "assert_focused", "assert_focused f"},
      {ck::AssertRoute{"home"}, "assert_route", "assert_route home"},
      {ck::A11yAudit{}, "a11y_audit", "a11y_audit"},
      {ck::AssertNative{.id = "l", .text = "Hi", .checked = true}, "assert_native", "assert_native l"},
      {ck::AssertFrame{.id = "l", .width = 200, .relative_to = "r"}, "assert_frame", "assert_frame l"},
      {ck::AssertDisplayed{.id = "l", .opacity = 0.5}, "assert_displayed", "assert_displayed l"},
      {ck::SamplePixel{"l", 0.5, 0.5, "#ff0000"}, "sample_pixel", "sample_pixel l"},
      {ck::AssertOpenedUrl{"https://example.org/"}, "assert_opened_url", "assert_opened_url https://example.org/"},
      {ck::Activate{"list", 1}, "activate", "activate list"},
      {ck::Reorder{"list", 0, 2}, "reorder", "reorder list"},
      {ck::DeleteRow{"list", 1}, "delete_row", "delete_row list"},
      {ck::SwipeRow{"list", 1, 2, SwipeEdge::Leading}, "swipe_row", "swipe_row list"},
      {ck::ScrollTo{"scroll", ""}, "scroll_to", "scroll_to scroll"},
      {ck::Expand{"tree", "a", true}, "expand", "expand tree a"},
      {ck::NavBack{}, "nav_back", "nav_back"},
      {ck::TreeMove{"tree", "a", std::nullopt, std::nullopt}, "tree_move", "tree_move tree a"},
      {ck::ContextMenu{"row", "Delete"}, "context_menu", "context_menu row Delete"},
      {ck::Menu{"orv_about"}, "menu", "menu orv_about"},
      {ck::ToolbarItem{"share"}, "toolbar", "toolbar share"},
      {ck::ToolbarToggle{"bold", true}, "toolbar", "toolbar bold"},
      {ck::SetDialogMode{orv_script_protocol::DialogMode::Scripted}, "dialog_mode", "dialog_mode"},
      {ck::AssertPresented{"Delete?"}, "assert_presented", "assert_presented"},
      {ck::Respond{}, "respond", "respond"},
      {ck::RespondText{"Rome"}, "respond", "respond"},
  };
}

TEST(ConformanceCases, EveryKindBecomesItsStepAndReadsBack) {
  const std::vector<KindRow> rows = every_kind();
  // Together with the index check in the loop this proves that each alternative appears exactly
  // once. A kind added to the variant without a row stops the test here.
  ASSERT_EQ(rows.size(), std::variant_size_v<ConformanceCase>);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const KindRow& row = rows[i];
    SCOPED_TRACE(row.summary);
    EXPECT_EQ(row.declared.index(), i) << "the table keeps declaration order";
    EXPECT_EQ(case_summary(row.declared), row.summary);
    auto step = declarations_to_steps(row.declared);
    // Must be fatal, since the lines below dereference the step.
    ASSERT_TRUE(step) << step.error();
    EXPECT_EQ(orv_script_protocol::step_op_name(*step), row.op);
    // The step survives a trip through its JSON form and the reader.
    auto written = orv_script_protocol::serialize_step(*step);
    ASSERT_TRUE(written) << written.error().message;
    // Serialized output is moved into the reader, so written is spent after this line. Comparing
    // whole steps afterwards catches a member that the writer drops or the reader ignores, even
    // where the op still matches.
    auto reread = orv_script_protocol::read_step_from_value(orv_json::Value(std::move(*written)));
    ASSERT_TRUE(reread) << reread.error().message;
    EXPECT_EQ(*reread, *step);
  }
}

// Converts a case and returns the step as the type the caller expects. ASSERT can't be used in a
// function that returns a value, so a refused case is recorded by EXPECT and execution goes on
// with a default Step; std::get then throws unless that default happens to hold Kind. A case that
// maps to another step type throws in the same way.
template <class Kind>
Kind step_of(const ConformanceCase& declared) {
  auto step = declarations_to_steps(declared);
  // The error may be read only when there is no step, hence the conditional in the message.
  EXPECT_TRUE(step) << (step ? "" : step.error());
  return std::get<Kind>(step.value_or(Step{}));
}

TEST(ConformanceCases, OptionalAndChoiceMembersReachTheStep) {
  // An empty edge string means no edge at all, while "Top" is passed on with its capital letter.
  // SwipeRow differs: its edge is an enum that becomes a lower-case word.
  EXPECT_EQ(step_of<steps::ScrollTo>(ck::ScrollTo{"s", ""}).edge, std::nullopt);
  EXPECT_EQ(step_of<steps::ScrollTo>(ck::ScrollTo{"s", "Top"}).edge, "Top");
  EXPECT_EQ(step_of<steps::SwipeRow>(ck::SwipeRow{"l", 0, 0, SwipeEdge::Leading}).edge, "leading");
  EXPECT_EQ(step_of<steps::SwipeRow>(ck::SwipeRow{"l", 0, 0, SwipeEdge::Trailing}).edge, "trailing");

  // Respond without a button index means dismissing the dialog. Giving index 1 clears dismiss and
  // sets button to 1, so the two members are not set together here.
  const auto dismiss = step_of<steps::Respond>(ck::Respond{});
  EXPECT_TRUE(dismiss.dismiss);
  EXPECT_EQ(dismiss.button, std::nullopt);
  const auto button = step_of<steps::Respond>(ck::Respond{1});
  EXPECT_FALSE(button.dismiss);
  EXPECT_EQ(button.button, 1);

  const auto moved = step_of<steps::TreeMove>(ck::TreeMove{"t", "a", std::nullopt, std::nullopt});
  EXPECT_EQ(moved.parent, std::nullopt);
  EXPECT_EQ(moved.index, std::nullopt);
  // Hover and HoverLeave share one step type; the leave flag tells them apart, and a hover without
  // a point leaves at empty.
  EXPECT_EQ(step_of<steps::Hover>(ck::Hover{"h", std::nullopt}).at, std::nullopt);
  EXPECT_TRUE(step_of<steps::Hover>(ck::HoverLeave{"h"}).leave);
  EXPECT_TRUE(step_of<steps::Screenshot>(ck::Screenshot{"s"}).in_process);

  const auto displayed = step_of<steps::AssertDisplayed>(ck::AssertDisplayed{.id = "l", .opacity = 0.5});
  EXPECT_EQ(displayed.opacity, 0.5);
  EXPECT_EQ(displayed.tx, std::nullopt);
  EXPECT_EQ(displayed.background, std::nullopt);
  // One translation point is split over two members, 3 to tx and 4 to ty. The previous case set
  // neither, and there tx stayed empty rather than becoming 0.
  const auto coloured = step_of<steps::AssertDisplayed>(
      ck::AssertDisplayed{.id = "l", .translation = CasePoint{3, 4}, .background = Colour{1, 0.5, 0}});
  EXPECT_EQ(coloured.tx, 3);
  EXPECT_EQ(coloured.ty, 4);
  EXPECT_EQ(coloured.background, "#ff8000");
  // A false checked is an expectation, not an absent one.
  EXPECT_EQ(step_of<steps::AssertNative>(ck::AssertNative{.id = "t", .checked = false}).checked, false);
}

// NaN and infinity have no JSON form, so a case holding one is refused instead of becoming a step.
// The error starts with the case summary, and the size check requires some reason after the colon.
TEST(ConformanceCases, ARefusedStepNamesTheCase) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto refused = declarations_to_steps(ck::SetValue{"stay_slider", nan});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("set_value stay_slider: ")) << refused.error();
  EXPECT_GT(refused.error().size(), std::string_view("set_value stay_slider: ").size());
  EXPECT_FALSE(declarations_to_steps(ck::Pan{"m", {std::numeric_limits<double>::infinity(), 0}}));
}

// Channels are clamped to 0..1 before scaling by 255: 1.2 gives ff and -0.1 gives 00. NaN counts
// as 0. In the last row 0.2, 0.4 and 0.6 scale to 51, 102 and 153, which are 33, 66 and 99 in hex.
TEST(ConformanceCases, ColoursAsHex) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    Colour colour;
    std::string_view hex;
  } rows[] = {
      {{1, 0.5, 0}, "#ff8000"},  // 127.5 rounds away from zero
      {{1.2, -0.1, 0}, "#ff0000"},
      {{nan, 0, 1}, "#0000ff"},
      {{0.2, 0.4, 0.6}, "#336699"},
  };
  for (const auto& row : rows) EXPECT_EQ(color_to_hex(row.colour), row.hex);
}

}  // namespace
}  // namespace orv_script::conformance

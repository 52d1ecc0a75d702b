/*
 * Checks that a picker keeps three things in step: the application's options, its selection signal
 * and the row the native control shows. Options and selection are written as signals, and the
 * updates the control receives are read back as short texts through log. User choices enter as
 * selected events carrying a row index, which the piece turns into the value at that row. Much of
 * the detail concerns refills: new labels make the control pick a row itself, so the piece has to
 * send the right index again, and must not mistake that row for a choice.
 */
#include "orv/pieces/inputs/picker.hpp"

#include <gtest/gtest.h>

#include "orv/pieces/contexts.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::inputs {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;
using tree::PickerUpdate;
using Options = std::vector<PickerOption<std::string>>;

// Uses each name as both value and label, so a selection can be compared directly with the label
// on its row. Tests that need the two to differ build their Options by hand.
Options options_of(std::initializer_list<const char*> names) {
  Options out;
  for (const char* name : names) out.push_back({name, name});
  return out;
}

// The updates as short texts: "options:B,A,C", "index:0", "enabled:1".
std::vector<std::string> log(const PieceHarness& h, NodeId node) {
  // Covers the updates since the node was built, not since the last call, so later expectations
  // repeat earlier entries. The initial state is not among them; it is read from the props.
  std::vector<std::string> out;
  for (const PickerUpdate& u : h.updates_of<PickerUpdate>(node)) {
    if (const auto* o = std::get_if<PickerUpdate::Options>(&u.change)) {
      std::string joined;
      for (const auto& label : o->options) joined += (joined.empty() ? "" : ",") + label;
      out.push_back("options:" + joined);
    } else if (const auto* i = std::get_if<PickerUpdate::SelectedIndex>(&u.change)) {
      out.push_back("index:" + std::to_string(i->index));
    } else {
      // Enabled is the one kind left here; std::get would throw on another alternative instead of
      // mislabelling it.
      out.push_back("enabled:" + std::to_string(std::get<PickerUpdate::Enabled>(u.change).enabled));
    }
  }
  return out;
}

// The index is signed and unchecked, so tests can also send rows that do not exist, such as -1.
void choose(NodeId node, std::int64_t index) {
  PieceHarness::send(node, event_kind::selected, tree::AnyValue::of(index));
}

TEST(PickerPiece, TheProgramsSelectionFollowsReorderedOptions) {
  on_fresh_thread([] {
    PieceHarness h;
    auto options = Signal<Options>::create(options_of({"A", "B", "C"}));
    auto selection = Signal<std::string>::create("B");
    const NodeId node = h.build(PickerPiece<std::string>([options] { return options.get(); }, selection));
    const auto& props = h.props_of<tree::PickerProps>(node);
    EXPECT_EQ(props.selected, 1u);
    EXPECT_EQ(props.options, (std::vector<std::string>{"A", "B", "C"}));

    // "B" moves from row 1 to row 0. The labels must go first and the index after them, because
    // refilling the control loses its row. Selecting "A" then needs just an index, 1.
    PieceHarness::write(options, options_of({"B", "A", "C"}));
    PieceHarness::write(selection, std::string("A"));
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"options:B,A,C", "index:0", "index:1"}));
  });
}

TEST(PickerPiece, TheSameLabelsOverOtherValuesMoveTheShownRowToTheSelectedValue) {
  on_fresh_thread([] {
    PieceHarness h;
    auto options = Signal<Options>::create(Options{{"lisbon", "Home"}, {"porto", "Away"}});
    auto selection = Signal<std::string>::create("lisbon");
    const NodeId node = h.build(PickerPiece<std::string>([options] { return options.get(); }, selection));
    EXPECT_EQ(h.props_of<tree::PickerProps>(node).selected, 0u);

    // The labels stay Home and Away while "lisbon" moves from row 0 to row 1, so comparing labels
    // alone would miss the change and leave the control on "porto".
    PieceHarness::write(options, Options{{"porto", "Home"}, {"lisbon", "Away"}});
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"index:1"})) << "no new labels, a new row";
    PieceHarness::write(options, Options{{"faro", "Home"}, {"lisbon", "Away"}});
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"index:1"})) << "the row already names it";
    // With "lisbon" gone the selection matches no option, so there is no row to send and the
    // control stays where it is.
    PieceHarness::write(options, Options{{"faro", "Home"}, {"braga", "Away"}});
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"index:1"})) << "a value among none moves nothing";
  });
}

TEST(PickerPiece, AfterLabelsWithoutTheSelectionTheNextSelectionFoundIsSent) {
  on_fresh_thread([] {
    PieceHarness h;
    auto options = Signal<Options>::create(options_of({"A", "B", "C"}));
    auto selection = Signal<std::string>::create("C");
    PickerPiece<std::string> piece([options] { return options.get(); }, selection);
    piece.style = 1;
    const NodeId node = h.build(std::move(piece));
    EXPECT_EQ(h.props_of<tree::PickerProps>(node).selected, 2u);

    // Neither list holds "C": the control keeps a row of its own choosing
    // (a segmented one its last, 1, after the shorter list).
    PieceHarness::write(options, options_of({"X", "Y"}));
    PieceHarness::write(options, options_of({"P", "Q", "R"}));
    // "R" is at row 2, the same index the control was built with for "C". The index must be sent
    // all the same: the refills made the control's row unknown, so comparing with the old 2 would
    // wrongly skip it.
    PieceHarness::write(selection, std::string("R"));
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"options:X,Y", "options:P,Q,R", "index:2"}));
  });
}

// A control refilled with new labels picks a row of its own and reports it,
// as the native list does: with a value among no option that row is not a
// choice, and the value stays. A choice on the control afterwards is one.
TEST(PickerPiece, TheRowARefilledControlPicksItselfIsNoChoice) {
  on_fresh_thread([] {
    PieceHarness h;
    auto options = Signal<Options>::create(options_of({"A", "B"}));
    auto selection = Signal<std::string>::create("Z");
    PickerPiece<std::string> piece([options] { return options.get(); }, selection);
    const NodeId node = h.build(std::move(piece));
    const orv_core::NativeHandle view = h.handle(node);
    // Plays the native control: when its view is updated, it reports row 0 from inside that
    // update. Taken as a choice, this would change the selection from "Z" to "A2".
    h.backend->on_update = [&h, view](orv_core::NativeHandle updated) {
      if (updated == view) h.backend->report_native_event(view, {event_kind::selected, tree::AnyValue::of(std::int64_t{0})});
    };
    PieceHarness::write(options, options_of({"A2", "B2"}));
    EXPECT_EQ(selection.get_untracked(), "Z");
    // Cleared before the real choice, because the callback would also answer an update sent for
    // that choice with another report of row 0.
    h.backend->on_update = nullptr;
    choose(node, 1);
    EXPECT_EQ(selection.get_untracked(), "B2");
  });
}

// The backend reports only the user's choices, so the piece takes every
// report as one, whenever the shell dispatches it: here a choice queued
// while a handler refills the list arrives after the refill, on the same
// pump, and picks among the new options.
TEST(PickerPiece, AChoiceDispatchedAfterARefillPicksAmongTheNewOptions) {
  on_fresh_thread([] {
    PieceHarness h;
    auto options = Signal<Options>::create(options_of({"A", "B"}));
    auto selection = Signal<std::string>::create("A");
    const NodeId node = h.build(PickerPiece<std::string>([options] { return options.get(); }, selection));
    const orv_core::NativeHandle view = h.handle(node);
    bind_node_handler(node, [&h, options, view](const tree::NativeEvent& event) {
      // The selected event reported below reaches this handler as well. Without the check it would
      // refill the list and report again each time.
      if (event.kind != event_kind::click) return;
      options.set(options_of({"A2", "B2", "C2"}));
      // Row 2 does not exist in the old two-row list, so ending on "C2" proves the index was
      // looked up in the new options.
      h.backend->report_native_event(view, {event_kind::selected, tree::AnyValue::of(std::int64_t{2})});
    });
    PieceHarness::send(node, event_kind::click);
    EXPECT_EQ(log(h, node).front(), "options:A2,B2,C2") << "the refill ran first";
    EXPECT_EQ(selection.get_untracked(), "C2");
  });
}

TEST(PickerPiece, APickerWithoutOptionsIsDisabledUntilTheyArrive) {
  on_fresh_thread([] {
    PieceHarness h;
    auto options = Signal<Options>::create({});
    auto selection = Signal<std::string>::create("B");
    const NodeId node = h.build(PickerPiece<std::string>([options] { return options.get(); }, selection));
    // Disabled although the test never sets the enabled flag: having no options is enough.
    EXPECT_EQ(h.props_of<tree::PickerProps>(node).enabled, 0);
    PieceHarness::write(options, options_of({"A", "B"}));
    // The order matters: the labels come first, then the row of "B", and the control becomes
    // usable once both are in place.
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"options:A,B", "index:1", "enabled:1"}));
    PieceHarness::write(options, Options{});
    EXPECT_EQ(log(h, node).back(), "enabled:0");
  });
}

TEST(PickerPiece, UnknownValuesAndIndicesChangeNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    auto selection = Signal<std::uint64_t>::create(7);
    int writes = 0;
    // Runs once on creation, so writes starts at 1 and each write to the selection adds one, even
    // when the value is the same.
    orv_reactive::Effect::create([&] { selection.get(); ++writes; });
    std::vector<PickerOption<std::uint64_t>> fixed{{10, "ten"}, {20, "twenty"}};
    const NodeId node = h.build(PickerPiece<std::uint64_t>(fixed, selection));
    // Row 0 is only what the control shows; building does not write its value, 10, into the
    // selection, which keeps 7.
    EXPECT_EQ(h.props_of<tree::PickerProps>(node).selected, 0u) << "an unknown value shows index 0";
    EXPECT_EQ(selection.get_untracked(), 7u);
    // These are the nearest indices outside the two rows, one on each side. The count staying at 1
    // shows that nothing was written, not even the old value.
    for (std::int64_t outside : {-1, 2}) choose(node, outside);
    EXPECT_EQ(writes, 1);
    choose(node, 1);
    choose(node, 1);
    EXPECT_EQ(selection.get_untracked(), 20u);
    EXPECT_EQ(writes, 3) << "choosing the chosen option still writes";
    // The choice is sent on once, so a control that did not make it (a
    // script's choice) shows it too; choosing it again sends nothing.
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"index:1"}));
  });
}

TEST(PickerPiece, AChoiceTheApplicationUndoesInTheSameTurnIsShownUndone) {
  on_fresh_thread([] {
    PieceHarness h;
    auto selection = Signal<std::uint64_t>::create(20);
    // Writing 20 runs the effect once more, which then finds nothing to refuse, so the two writes
    // settle within the turn.
    orv_reactive::Effect::create([selection] {
      if (selection.get() == 30) selection.set(20);  // the application refuses thirty
    });
    std::vector<PickerOption<std::uint64_t>> fixed{{10, "ten"}, {20, "twenty"}, {30, "thirty"}};
    const NodeId node = h.build(PickerPiece<std::uint64_t>(fixed, selection));
    // The user's click has put the control on row 2, while the selection ends where it began, on
    // row 1. Index 1 must therefore be sent even though the selected value shows no net change.
    choose(node, 2);
    EXPECT_EQ(selection.get_untracked(), 20u);
    EXPECT_EQ(log(h, node), (std::vector<std::string>{"index:1"})) << "the control goes back to twenty";
  });
}

TEST(PickerPiece, OnlyAMenuPickerClaimsTheRowsLabel) {
  on_fresh_thread([] {
    PieceHarness h;
    // Provided once for three pickers, so the build order matters: the segmented one comes first
    // and leaves the label unclaimed, the first menu picker takes it, and the next menu picker
    // finds it already used.
    provide_field_label("Seat");
    PickerPiece<std::string> segmented(options_of({"A"}), Signal<std::string>::create("A"));
    segmented.style = 1;
    const NodeId first = h.build(std::move(segmented));
    const NodeId menu = h.build(PickerPiece<std::string>(options_of({"A"}), Signal<std::string>::create("A")));
    const NodeId second = h.build(PickerPiece<std::string>(options_of({"A"}), Signal<std::string>::create("A")));
    EXPECT_EQ(h.props_of<tree::PickerProps>(first).field_label, "");
    EXPECT_EQ(h.props_of<tree::PickerProps>(menu).field_label, "Seat");
    EXPECT_EQ(h.props_of<tree::PickerProps>(second).field_label, "");
  });
}

}  // namespace
}  // namespace orv_pieces::inputs

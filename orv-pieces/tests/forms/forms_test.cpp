/*
 * Checks form rows and sections by their frames, node trees and accessibility labels. The row
 * layout tests use boxes of known size in a stack, so positions can be worked out by hand: a
 * control beside its label starts 12 after the label column, and one under it starts 6 below the
 * label. Rows of one form share a context that holds the column width and the list of rows; layout
 * passes fill it, so a test lays out before it reads frames or the context. The row and section
 * tests set backend capabilities before building, since these decide which nodes are made.
 */
#include "orv/pieces/forms/forms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/forms/form_row_layout.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::forms {
namespace {

namespace tree = orv_core::tree;
namespace layout = orv_core::layout;
using layout::Rect;
using orv_core::Cap;
using orv_core::Support;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// A layout node of a natural size that takes less width when offered less
// (like text), or keeps its size whatever it is offered.
class BoxLayout final : public layout::NodeLayout {
 public:
  BoxLayout(double width, double height, bool narrows) : width_(width), height_(height), narrows_(narrows) {}
  layout::Size measure(layout::LayoutCx&, std::span<const NodeId>, layout::Proposal p) const override {
    // The offered width is optional and is read only after it is known to be there. With no offer
    // the box keeps its natural width, and it does not grow beyond that width when offered more.
    const double w = narrows_ && p.width ? std::fmin(width_, *p.width) : width_;
    return {w, height_};
  }
  // The box has no children to place.
  void place(layout::LayoutCx&, std::span<const NodeId>, Rect) const override {}

 private:
  double width_, height_;
  bool narrows_;
};

// The two flags act in different places: narrowing is part of how the box measures itself, while
// expanding is a trait on the node that the surrounding layout reads.
struct Box {
  double width, height;
  bool narrows = false;
  bool expands = false;
  NodeId build(BuildCtx ctx) && {
    layout::LayoutTraits traits;
    traits.expand_width = expands ? 1 : 0;
    return build_layout_node(ctx, std::make_shared<BoxLayout>(width, height, narrows), traits);
  }
};

// A row of the form layout over a label box and a control box, the label first.
struct RowOfBoxes {
  Box label;
  Box control;
  bool trailing = false;
  double minimum_height = 0;
  // Left null, the row stands on its own and uses its own label's width.
  std::shared_ptr<FormContext> form;
  NodeId build(BuildCtx ctx) && {
    layout::LayoutTraits traits;
    traits.expand_width = 1;
    const NodeId row = build_layout_node(
        ctx,
        std::make_shared<FormRowLayout>(trailing, false, minimum_height,
                                        std::make_shared<FormRowState>(FormRowState::LabelFirst), form),
        traits);
    // The order matters: the row state says the label comes first, so the label has to be the
    // row's first child.
    std::move(label).build({row});
    std::move(control).build({row});
    return row;
  }
};

TEST(FormRowLayout, SideBySideStackedAndTrailingRows) {
  struct Case {
    const char* what;
    RowOfBoxes row;
    double width, height;
    Rect label, control;
  };
  // Side by side needs 100 + 12 + 150 = 262 of 300, and the shorter label is centred at (30 - 20)
  // / 2 = 5. A control of 200 would need 312, so it goes to y 20 + 6 = 26 and the row is 56 high.
  // An expanding control gets 300 - 112 = 188. In the first trailing case the control ends at 320,
  // so it starts at 280 and leaves the label 280 - 12 = 268; both are centred in the minimum
  // height of 44.
  const Case cases[] = {
      {"side by side", {{100, 20}, {150, 30}}, 300, 30, {0, 5, 100, 20}, {112, 0, 150, 30}},
      {"too wide beside the label: stacked", {{100, 20}, {200, 30}}, 300, 56, {0, 0, 100, 20}, {0, 26, 200, 30}},
      {"an expanding control takes the room", {{100, 20}, {50, 30, false, true}}, 300, 30, {0, 5, 100, 20},
       {112, 0, 188, 30}},
      {"trailing: the label narrows to the room", {{300, 20, true}, {40, 30}, true}, 320, 44,
       {0, 12, 268, 20}, {280, 7, 40, 30}},
      {"trailing: too little room falls back to stacking", {{300, 20, true}, {200, 30}, true}, 320, 56,
       {0, 0, 300, 20}, {0, 26, 200, 30}},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      // Building consumes the row, so the constant case is copied first.
      RowOfBoxes row = c.row;
      row.minimum_height = row.trailing ? 44 : 0;
      // A stack sizes the row to what it measures.
      const NodeId stack = h.build(containers::StackPiece{containers::children(std::move(row)), 0, 0});
      PieceHarness::lay_out(c.width, 600);
      const NodeId row_node = h.children(stack)[0];
      const auto kids = h.children(row_node);
      EXPECT_EQ(h.frame(row_node)->height, c.height) << c.what;
      EXPECT_EQ(h.frame(kids[0]), c.label) << c.what;
      EXPECT_EQ(h.frame(kids[1]), c.control) << c.what;
    });
  }
}

TEST(FormRowLayout, RowsOfAFormShareTheWidestLabel) {
  on_fresh_thread([] {
    PieceHarness h;
    auto form = std::make_shared<FormContext>();
    const NodeId stack = h.build(containers::StackPiece{
        containers::children(RowOfBoxes{{60, 20}, {100, 20}, false, 0, form},
                             RowOfBoxes{{100, 20}, {100, 20}, false, 0, form},
                             RowOfBoxes{{80, 20}, {100, 20}}),  // outside the form
        0, 0});
    PieceHarness::lay_out(300, 600);
    const auto rows = h.children(stack);
    const auto control_x = [&](std::size_t i) { return h.frame(h.children(rows[i])[1])->x; };
    const auto label_x = [&](std::size_t i) { return h.frame(h.children(rows[i])[0])->x; };
    EXPECT_EQ(control_x(0), 112);
    EXPECT_EQ(control_x(1), 112);
    // Labels are aligned to the right edge of the column: 100 - 60 = 40.
    EXPECT_EQ(label_x(0), 40) << "a short label ends at the column's edge";
    // Its own label gives 80 + 12 = 92, although the form's column is already 100 wide.
    EXPECT_EQ(control_x(2), 92) << "a row outside the form uses its own label";
    EXPECT_EQ(form->label_width, 100);
  });
}

// Rows laid out before a wider label joined the form move to its column in
// the pass that takes it, though nothing in them changed; rows that are gone
// leave the form.
TEST(FormRowLayout, RowsMoveToAColumnThatWidensAfterThem) {
  on_fresh_thread([] {
    PieceHarness h;
    auto form = std::make_shared<FormContext>();
    const NodeId stack = h.build(containers::StackPiece{
        containers::children(RowOfBoxes{{60, 20}, {100, 20}, false, 0, form},
                             RowOfBoxes{{80, 20}, {100, 20}, false, 0, form}),
        0, 0});
    PieceHarness::lay_out(300, 600);
    // The stack's children are read anew on each call, so this also reaches the row built later.
    const auto control_x = [&](std::size_t i) { return h.frame(h.children(h.children(stack)[i])[1])->x; };
    EXPECT_EQ(control_x(0), 92);
    // Built straight into the finished stack, after the other rows have been placed at a column of
    // 80.
    const NodeId wide = RowOfBoxes{{120, 20}, {100, 20}, false, 0, form}.build({stack});
    PieceHarness::lay_out(300, 600);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(control_x(i), 132) << "row " << i;
    EXPECT_EQ(h.frame(h.children(h.children(stack)[0])[0])->x, 60) << "its label ends at the column";
    EXPECT_EQ(form->rows.size(), 3u);
    orv_core::shell::tree_remove(wide);
    PieceHarness::lay_out(300, 600);
    EXPECT_EQ(form->rows.size(), 2u) << "a removed row leaves the form";
  });
}

// Every row widening the column in turn: the rows before each of them move
// to the widest column in the same pass, and once more when a later pass
// brings a wider label still.
TEST(FormRowLayout, RowsThatEachWidenTheColumnInTurnLineUp) {
  on_fresh_thread([] {
    PieceHarness h;
    auto form = std::make_shared<FormContext>();
    const auto row = [&](double label_width) { return RowOfBoxes{{label_width, 20}, {100, 20}, false, 0, form}; };
    // The labels grow from row to row, so each row after the first finds the column narrower than
    // it needs. One pass must still end with all four at 120.
    const NodeId stack = h.build(
        containers::StackPiece{containers::children(row(60), row(80), row(100), row(120)), 0, 0});
    // Both edges are checked: the label must end at the column and the control must start 12 after
    // it.
    const auto expect_column = [&](double column) {
      const auto rows = h.children(stack);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto kids = h.children(rows[i]);
        EXPECT_EQ(h.frame(kids[1])->x, column + 12) << "row " << i;
        EXPECT_EQ(h.frame(kids[0])->x + h.frame(kids[0])->width, column) << "row " << i;
      }
    };
    PieceHarness::lay_out(300, 600);
    expect_column(120);
    row(140).build({stack});
    PieceHarness::lay_out(300, 600);
    expect_column(140);
  });
}

// Rows leaving one by one while the form stays, the widest first among
// them, then a row added: the form keeps exactly the rows still there, the
// column keeps its width, and when a later label widens it every row left
// moves to it, whichever rows went before.
TEST(FormRowLayout, RowsLeavingTheFormOneByOneLeaveTheOthersInIt) {
  on_fresh_thread([] {
    PieceHarness h;
    auto form = std::make_shared<FormContext>();
    const auto row = [&](double label_width) { return RowOfBoxes{{label_width, 20}, {100, 20}, false, 0, form}; };
    const NodeId stack = h.build(containers::StackPiece{
        containers::children(row(120), row(60), row(80), row(100), row(70)), 0, 0});
    // Ids are compared as sorted words, because the form's list need not be in the order of the
    // tree.
    const auto words = [](auto&& ids) {
      std::vector<std::uint64_t> out;
      for (NodeId id : ids) out.push_back(id.to_word());
      std::ranges::sort(out);
      return out;
    };
    const auto expect_rows_and_column = [&](double column, const char* step) {
      std::vector<NodeId> in_form;
      for (const FormColumnRow& r : form->rows) in_form.push_back(r.node);
      EXPECT_EQ(words(in_form), words(h.children(stack))) << step;
      for (NodeId r : h.children(stack)) EXPECT_EQ(h.frame(h.children(r)[1])->x, column + 12) << step;
    };
    PieceHarness::lay_out(300, 600);
    expect_rows_and_column(120, "laid out");
    // The index counts the rows still there. From 120, 60, 80, 100, 70, the three calls below take
    // out 60, then 70, then 120, leaving 80 and 100. The column stays at 120 although no remaining
    // label is that wide.
    const auto remove = [&](std::size_t i, const char* step) {
      orv_core::shell::tree_remove(h.children(stack)[i]);
      PieceHarness::lay_out(300, 600);
      expect_rows_and_column(120, step);
    };
    remove(1, "a row in the middle gone");
    remove(3, "the last row gone");
    remove(0, "the widest row gone: the column stays");
    row(90).build({stack});
    PieceHarness::lay_out(300, 600);
    expect_rows_and_column(120, "a row added");
    row(140).build({stack});
    PieceHarness::lay_out(300, 600);
    expect_rows_and_column(140, "a wider row added");
    // 80, 100, 90 and 140 remain. The count also rules out that the comparisons above passed on
    // two empty lists.
    EXPECT_EQ(h.children(stack).size(), 4u);
  });
}

// Whether a control fits beside its label is judged at the column the form
// places it at, not at the row's own shorter label: a control too wide
// beside the shared column goes under its label, wherever the widest label
// stands in the form.
TEST(FormRowLayout, AControlTooWideBesideTheSharedColumnGoesUnderItsLabel) {
  for (const bool widest_first : {true, false}) {
    SCOPED_TRACE(widest_first ? "the widest label first" : "the widest label last");
    on_fresh_thread([&] {
      PieceHarness h;
      auto form = std::make_shared<FormContext>();
      // This row fits beside its label in both orders, as its expanding control needs only 120 +
      // 12 + 50 = 182 of 300.
      const RowOfBoxes widest{{120, 20}, {50, 30, false, true}, false, 0, form};
      const RowOfBoxes narrow{{60, 20}, {200, 30}, false, 0, form};
      const NodeId stack = h.build(containers::StackPiece{
          widest_first ? containers::children(RowOfBoxes(widest), RowOfBoxes(narrow))
                       : containers::children(RowOfBoxes(narrow), RowOfBoxes(widest)),
          0, 0});
      // Beside its own label the control would fit (300 - 60 - 12 = 228),
      // beside the column it would not (300 - 120 - 12 = 168).
      PieceHarness::lay_out(300, 600);
      // With the narrow row first, the column does not have its final width when that row is first
      // measured, so the frames are read after a second pass.
      PieceHarness::lay_out(300, 600);
      // Frames are in the window's space: the rows have no native view.
      const double top = widest_first ? 30 : 0;
      const NodeId row = h.children(stack)[widest_first ? 1 : 0];
      // The label takes 20 and the gap 6, so the control starts at 26 below the row's top and the
      // row is 20 + 6 + 30 = 56 high.
      EXPECT_EQ(h.frame(h.children(row)[1]), (Rect{0, top + 26, 200, 30}));
      EXPECT_EQ(h.frame(row), (Rect{0, top, 300, 56}));
      const NodeId other = h.children(stack)[widest_first ? 0 : 1];
      // The row below must start where the one above ends: at 56 when the stacked row comes first,
      // and at 30 when it comes second.
      EXPECT_EQ(h.frame(other)->y, widest_first ? 0 : 56) << "the rows do not overlap";
      EXPECT_EQ(h.frame(h.children(other)[1])->x, 132);
    });
  }
}

TEST(FormRow, WithoutFieldLabelsTheLabelComesFirstAndNamesTheControl) {
  on_fresh_thread([] {
    PieceHarness h;
    auto on = Signal<bool>::create(false);
    auto label = Signal<std::string>::create("Alerts");
    const NodeId row = h.build(FormPiece{FormRow{
        inputs::TogglePiece{on}, sources::TextSource::computed([label] { return label.get(); })}});
    EXPECT_EQ(h.dump(row), "orv.layout(formrow)\n  orv.label\n  orv.toggle\n");
    const auto kids = h.children(row);
    EXPECT_EQ(h.label_props(kids[0]).text, "Alerts");
    // Read from the view on each call, so it shows the current label. A missing label becomes a
    // word, which makes a failed comparison readable instead of dereferencing nothing.
    const auto label_of = [&] {
      const auto& props = h.backend->view(h.handle(kids[1])).accessibility;
      return props && props->label ? std::string(props->label->view()) : std::string("none");
    };
    EXPECT_EQ(label_of(), "Alerts");
    PieceHarness::write(label, std::string("Sounds"));
    EXPECT_EQ(label_of(), "Sounds") << "a computed label is followed";

    // The toggle already has an accessibility label, and the row must not replace it with its own
    // text.
    const NodeId own = h.build(FormRow{
        dress(inputs::TogglePiece{on}).accessibility_label("Own"), "Row label"});
    const auto& props = h.backend->view(h.handle(h.children(own)[1])).accessibility;
    ASSERT_TRUE(props && props->label);
    EXPECT_EQ(props->label->view(), "Own") << "the control's own label wins";
  });
}

// The control's view answers its first label with an event whose handler
// changes the label: the control ends up named by the changed one.
TEST(FormRow, ALabelChangedWhileItIsFirstGivenToTheControlIsFollowed) {
  on_fresh_thread([] {
    PieceHarness h;
    auto label = Signal<std::string>::create("Alerts");
    const NodeId control = h.build(leaves::LabelPiece("x"));
    const NodeId reporter = build_native_node(h.root_ctx(), "orv.probe", tree::AnyValue{});
    bind_node_handler(reporter, [label](const NativeEvent&) { label.set("Sounds"); });
    testing::EventOnNextCall view(h, "set_accessibility", reporter);
    // The first run arms the view and returns "Alerts". Handing that text to the control raises
    // the event, whose handler sets "Sounds" before this call returns, so the change must not be
    // lost between the first merge and the following of the signal.
    forms_label_accessibility(control, sources::TextSource::computed([label, &view] {
                                view.arm();
                                return label.get();
                              }));
    EXPECT_TRUE(view.raised()) << "the label's merge raised the event";
    const auto& props = h.backend->view(h.handle(control)).accessibility;
    ASSERT_TRUE(props && props->label);
    EXPECT_EQ(props->label->view(), "Sounds");
  });
}

TEST(FormRow, AComputedLabelIsGivenToTheControlOnceWhenItHoldsStill) {
  on_fresh_thread([] {
    PieceHarness h;
    auto label = Signal<std::string>::create("Alerts");
    const NodeId control = h.build(leaves::LabelPiece("x"));
    const std::string call = "set_accessibility(" + std::to_string(h.handle(control)) + ")";
    // Building the control may already have made such calls, so the expectations count from here.
    // The first text must cost one call, not a second one when the signal starts to be followed,
    // and the write must add one more.
    const std::size_t before = h.backend->calls_of(call).size();
    forms_label_accessibility(control, sources::TextSource::computed([label] { return label.get(); }));
    EXPECT_EQ(h.backend->calls_of(call).size(), before + 1);
    PieceHarness::write(label, std::string("Sounds"));
    EXPECT_EQ(h.backend->calls_of(call).size(), before + 2);
  });
}

TEST(FormRow, AControlThatShowsTheLabelItselfHasNoLabelNode) {
  on_fresh_thread([] {
    PieceHarness h;
    // Set before the rows are built, because the row decides at build time whether to make a label
    // node and where to put it.
    h.backend->set_capability(Cap::FieldLabel, Support::Supported);
    const NodeId field_row =
        h.build(FormRow{inputs::TextFieldPiece(Signal<std::string>::create("")), "Name"});
    EXPECT_EQ(h.dump(field_row), "orv.layout(formrow)\n  orv.text_field\n");
    EXPECT_EQ(h.props_of<tree::TextFieldProps>(h.children(field_row)[0]).field_label, "Name");

    const NodeId toggle_row = h.build(FormRow{inputs::TogglePiece{Signal<bool>::create(true)}, "On"});
    // The order is the reverse of the row built without this capability, where the label comes
    // before the toggle.
    EXPECT_EQ(h.dump(toggle_row), "orv.layout(formrow)\n  orv.toggle\n  orv.label\n")
        << "a control that does not claim the label gets it after itself";
  });
}

TEST(Section, CardsHeadersAndGroupedRows) {
  on_fresh_thread([] {
    PieceHarness h;
    // Without the trailing form capability a section draws its own card: a container with padding
    // around an inner container that holds the rows.
    EXPECT_FALSE(grouped_form_sections());
    const NodeId plain = h.build(SectionPiece{containers::children(leaves::LabelPiece("a"))});
    EXPECT_EQ(h.dump(plain),
              "orv.container\n  orv.layout(padding)\n    orv.container\n      orv.label\n");
    const auto& card = h.props_of<tree::ContainerProps>(plain);
    EXPECT_EQ(card.corner_radius, 10);
    EXPECT_EQ(card.surface_kind, 0);
    EXPECT_EQ(card.clip, 1);

    const NodeId headed = h.build(SectionPiece{containers::children(leaves::LabelPiece("a")), "Head", "Foot"});
    // With a header or footer the outermost container is no longer the card. It holds the header,
    // the card as its second child, and the footer in padding of its own.
    EXPECT_EQ(h.dump(headed),
              "orv.container\n  orv.label\n  orv.container\n    orv.layout(padding)\n"
              "      orv.container\n        orv.label\n  orv.layout(padding)\n    orv.label\n");
    // Child 2 is the footer's padding, and its one child is the footer label.
    EXPECT_TRUE(h.label_props(h.children(h.children(headed)[2])[0]).secondary);
  });
}

TEST(Section, GroupedSectionsHoldTheirRowsDirectlyWithoutAMinimumHeight) {
  on_fresh_thread([] {
    PieceHarness h;
    // This one capability both makes the sections grouped and gives rows outside them the trailing
    // layout with its minimum height.
    h.backend->set_capability(Cap::FormTrailing, Support::Supported);
    ASSERT_TRUE(grouped_form_sections());
    const NodeId stack = h.build(containers::StackPiece{
        containers::children(
            SectionPiece{containers::children(FormRow{Box{40, 20}, "In"}, FormRow{Box{40, 20}, "Also"})},
            FormRow{Box{40, 20}, "Out"}),
        0, 0});
    const NodeId section = h.children(stack)[0];
    // The rows are direct children of the section, with no padding or inner container between.
    EXPECT_EQ(h.dump(section), "orv.container\n  orv.layout(formrow)\n    orv.label\n    orv.layout(box)\n"
                               "  orv.layout(formrow)\n    orv.label\n    orv.layout(box)\n");
    PieceHarness::lay_out(320, 600);
    // The same kind of row gets two heights in one pass: 20 from its content inside the section,
    // and the minimum of 44 outside it.
    EXPECT_EQ(h.frame(h.children(section)[0])->height, 20) << "the section gives the rows their height";
    EXPECT_EQ(h.frame(h.children(stack)[1])->height, 44) << "a trailing row on its own is at least 44";
  });
}

}  // namespace
}  // namespace orv_pieces::forms

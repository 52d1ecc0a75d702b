/*
 * Checks how stacks, the card overlay and section layouts turn pieces into nodes and frames. Tree
 * tests build through a PieceHarness created inside on_fresh_thread and read the result back,
 * frames only after lay_out. Some geometry is also checked without a tree, through card_frame,
 * plan_section_rows and section_row_height, and the tree tests expect the same numbers, so new
 * metrics change both.
 */
#include "orv/pieces/containers/stacks.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/pieces/containers/card_overlay.hpp"
#include "orv/pieces/containers/section_layouts.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::containers {
namespace {

namespace tree = orv_core::tree;
using leaves::LabelPiece;
using orv_core::layout::Rect;
using orv_core::layout::Size;
using testing::Block;
using testing::on_fresh_thread;
using testing::PieceHarness;

TEST(Stacks, EveryPositionGetsOneChildNodeAndScrollingRowsSitInAScrollNode) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId stack =
        h.build(StackPiece{children(LabelPiece("a"), AnyPiece(), LabelPiece("c")), 8, 0});
    // The empty AnyPiece still yields a node, so the third piece stays at child index 2.
    EXPECT_EQ(h.dump(stack), "orv.container\n  orv.label\n  orv.layout(firstchild)\n  orv.label\n");

    // With 3 the row's container moves below a scroll node; with 2 the build answers the container
    // itself.
    const NodeId scrolling = h.build(RowPiece{children(LabelPiece("a")), 3});
    EXPECT_EQ(h.dump(scrolling), "orv.scroll\n  orv.container\n    orv.label\n");
    const auto& props = h.props_of<tree::ScrollProps>(scrolling);
    EXPECT_EQ(props.axis, 1);
    EXPECT_EQ(props.option_b, 2);
    EXPECT_EQ(h.kind(h.build(RowPiece{children(LabelPiece("a")), 2})), "orv.container");
  });
}

TEST(CardOverlay, TheCardIsClampedAndCentredOnWholeUnits) {
  struct Case {
    double width, height;
    bool large;
    Rect card;
  };
  // The small card is 640 by 620, so at 1920 by 1080 x is (1920 - 640) / 2 = 640 and y is (1080 -
  // 620) / 2 = 230. At 361 by 500 it keeps 20 free at each side and 40 above and below: 361 - 40 =
  // 321, 500 - 80 = 420. At 300 by 200 those margins are given up and the card fills the window.
  const Case cases[] = {
      {1920, 1080, false, {640, 230, 640, 620}},
      {1920, 1080, true, {440, 100, 1040, 880}},
      {300, 200, false, {0, 0, 300, 200}},
      {361, 500, false, {20, 40, 321, 420}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardOverlayLayout(c.large).card_frame(c.width, c.height), c.card)
        << c.width << "x" << c.height;
  }
}

TEST(CardOverlay, BuildsBackdropAndCardAndPlacesThemInTheWindow) {
  on_fresh_thread([] {
    PieceHarness h;
    int dismissed = 0;
    const NodeId root = h.build(CardOverlayPiece{LabelPiece("x"), [&] { ++dismissed; }, false});
    PieceHarness::lay_out(1920, 1080);
    const auto layers = h.children(root);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(h.frame(layers[0]), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(h.frame(layers[1]), (Rect{640, 230, 640, 620}));
    EXPECT_EQ(h.props_of<tree::ContainerProps>(layers[0]).surface_kind, 2);
    EXPECT_EQ(h.props_of<tree::ContainerProps>(layers[1]).corner_radius, 12);
    PieceHarness::send(layers[0], event_kind::tap);
    PieceHarness::send(layers[0], event_kind::tap);
    EXPECT_EQ(dismissed, 2);
  });
}

// Taps between the card's controls reach the card, not the backdrop below
// it: both take taps natively, and only the backdrop's dismiss.
TEST(CardOverlay, ATapOnTheCardDoesNotDismissIt) {
  on_fresh_thread([] {
    PieceHarness h;
    int dismissed = 0;
    const NodeId root = h.build(CardOverlayPiece{LabelPiece("x"), [&] { ++dismissed; }, false});
    const auto layers = h.children(root);
    ASSERT_EQ(layers.size(), 2u);
    const auto taking_taps = h.backend->calls_of("enable_gesture");
    for (const NodeId layer : layers)
      EXPECT_THAT(taking_taps, ::testing::Contains(::testing::HasSubstr(fmt::format("({}, {}, 0)", h.handle(layer), layer.index))));
    PieceHarness::send(layers[1], event_kind::tap);
    EXPECT_EQ(dismissed, 0);
  });
}

TEST(SectionRows, RowsAreInsetAtLeastTheMinimumWithSeparatorsBetweenRowsThatTakeRoom) {
  const Size measured[] = {{100, 20}, {0, 0}, {100, 60}};
  const std::uint8_t expands[] = {0, 0, 0};
  // A row is its content plus 6 above and 6 below, but at least 44: 20 gives 44, 60 gives 72 and 0
  // takes no room, 116 in all. The first row is centred at (44 - 20) / 2 = 12, the third starts at
  // 44 + 6 = 50, and the empty one adds no separator.
  const SectionRowsPlan plan = plan_section_rows({}, 300, measured, expands);
  EXPECT_EQ(plan.height, 116);
  EXPECT_EQ(plan.separators, (std::vector<double>{44}));
  EXPECT_EQ(plan.frames[0], (Rect{16, 12, 100, 20}));
  EXPECT_EQ(plan.frames[2].y, 50);

  struct Case {
    double h, row;
  };
  const orv_core::layout::RowMetrics nan_minimum{6, 16, 6, 16, std::nan("")};
  // Zero and negative heights take no room, but a NaN height gets the minimum of 44.
  for (const Case& c : {Case{20, 44}, Case{0, 0}, Case{-3, 0}, Case{60, 72}, Case{std::nan(""), 44}})
    EXPECT_EQ(section_row_height(c.h, {}), c.row) << c.h;
  // With a NaN minimum only the insets count: 20 + 6 + 6 = 32.
  EXPECT_EQ(section_row_height(20, nan_minimum), 32);
}

TEST(SectionRows, TheLayoutPlacesRowsInTheTree) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId section = build_native_node_with_layout(
        h.root_ctx(), "orv.container", tree::AnyValue::of(tree::ContainerProps{}),
        std::make_shared<SectionRowsLayout>());
    for (double height : {20.0, 0.0, 60.0}) Block{100, height}.build({section});
    const NodeId single = build_native_node_with_layout(
        {section}, "orv.container", tree::AnyValue::of(tree::ContainerProps{}),
        std::make_shared<SingleChildLayout>());
    const NodeId first = Block{50, 30}.build({single});
    const NodeId second = Block{50, 30}.build({single});
    PieceHarness::lay_out(300, 600);
    const auto rows = h.children(section);
    EXPECT_EQ(h.frame(rows[2]), (Rect{16, 50, 100, 60}));
    // This fourth row starts at 116 and centres 30 within 44, so y is 116 + 7 = 123. The width is
    // 300 less 16 on each side.
    EXPECT_EQ(h.frame(single), (Rect{16, 123, 268, 30})) << "expands by its single child's rule";
    EXPECT_EQ(h.frame(first), (Rect{0, 0, 268, 30}));
    EXPECT_FALSE(h.frame(second)) << "only the first child is laid out";
  });
}

}  // namespace
}  // namespace orv_pieces::containers

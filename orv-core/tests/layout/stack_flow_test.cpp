// Stack, flow and grid layouts: every number of their edge cases in one
// table, then the behaviours the numbers do not show.

#include "layout/layout_fixture.hpp"

namespace orv_core::layout {
namespace {

// The third field of the state picks the direction: true lays children along the width, false in
// column() along the height. Start is the default so that children sit at cross offset 0 unless a
// case asks for another alignment.
StackState row(double spacing, StackAlignment a = StackAlignment::Start) { return {spacing, a, true}; }
StackState column(double spacing, StackAlignment a = StackAlignment::Start) { return {spacing, a, false}; }

// A 300 x 50 row with spacing 10: a 100-wide child, a spacer, a 50-wide child.
struct SpacerRow {
  // The children are added in the order a, gap, b, which is their order along the row. With 300
  // wide and two gaps of 10, the spacer is left 300 - 100 - 50 - 20 = 130, which puts it at x 110
  // and b at 110 + 130 + 10 = 250.
  NodeId stack, a, gap, b;
  // Only builds the tree. A case has to measure or place the stack itself, and has to switch the
  // fixture to right to left first if it wants mirrored frames.
  explicit SpacerRow(LayoutFixture& f) {
    stack = f.node(kDetached, stack_layout(row(10)));
    a = f.probe(stack, {100, 20});
    // This is a plain node and not a probe, so it has no log of proposals; cases read the spacer's
    // share from its frame after placing.
    gap = f.node(stack, native_leaf_layout(), traits_with(spacer));
    b = f.probe(stack, {50, 20});
  }
};

// Flexible children of the given weights in a row with 200 units free;
// answers the width the child `index` is offered.
double offered(LayoutFixture& f, double w1, double w2, int index) {
  // Spacing is 0 and there is no fixed child, so the whole 200 is shared by weight: 1 and 3 give
  // 200 * 1/4 = 50 and 200 * 3/4 = 150. Weights that are zero, negative or NaN count as 1, so 0
  // and -2 give 100 each.
  NodeId stack = f.node(kDetached, stack_layout(row(0)));
  NodeId c1 = f.probe(stack, {1000, 10}, traits_with(expand_w, weight(w1)));
  NodeId c2 = f.probe(stack, {1000, 10}, traits_with(expand_w, weight(w2)));
  f.measure(stack, {200, std::nullopt});
  // The last proposal is the one that counts, since a child may be asked more than once in a
  // measure. The dereference relies on that proposal having a width, which holds here because the
  // row is given one.
  return *f.log(index == 0 ? c1 : c2).proposals.back().width;
}

// A 300-high column: a 100-high child, then two remaining-height children
// of natural heights 120 and 500; answers the height `index` is offered.
double remaining_offer(LayoutFixture& f, int index) {
  // Remaining-height children are served in order, each from what the ones before it left. The
  // first is offered 300 - 100 = 200 and takes its natural 120, so the second is offered 200 - 120
  // = 80.
  NodeId stack = f.node(kDetached, stack_layout(column(0)));
  f.probe(stack, {10, 100});
  NodeId r1 = f.probe(stack, {10, 120}, traits_with(fill_remaining));
  NodeId r2 = f.probe(stack, {10, 500}, traits_with(fill_remaining));
  f.measure(stack, {50, 300});
  return *f.log(index == 0 ? r1 : r2).proposals.back().height;
}

// A baseline-aligned row of two children with baselines 12 and 20.
struct BaselineRow {
  // The row lines both baselines up at the deeper one, 20, so a moves down by 20 - 12 = 8. Its
  // height is that 20 plus the larger part below a baseline: heights 16 and 30 leave 4 and 10,
  // giving 30, while 16 and 22 leave 4 and 2, giving 24, more than either child.
  NodeId stack, a, b;
  BaselineRow(LayoutFixture& f, double h1, double h2) {
    stack = f.node(kDetached, stack_layout(row(0, StackAlignment::Baseline)));
    a = f.probe(stack, {10, h1}, {}, 12);
    b = f.probe(stack, {10, h2}, {}, 20);
  }
};

// A flow of children of the given widths (10 high), 100 wide, spacing 10.
NodeId flow_of(LayoutFixture& f, std::vector<std::pair<double, LayoutTraits>> children,
               bool grid = false, double row_spacing = 0) {
  // The state holds the spacing between children, the spacing between rows, the alignment within a
  // row and the grid switch. Children are 10 high, so with the default row spacing of 0 a measured
  // height divided by 10 is the number of rows.
  NodeId flow = f.node(kDetached, flow_layout({10, row_spacing, 0, grid}));
  for (auto [w, t] : children) f.probe(flow, {w, 10}, t);
  return flow;
}
// Gives every child default traits, for the cases in which only widths matter.
std::vector<std::pair<double, LayoutTraits>> widths(std::initializer_list<double> ws) {
  std::vector<std::pair<double, LayoutTraits>> out;
  for (double w : ws) out.push_back({w, {}});
  return out;
}
// The index follows the order in which the children were added, the same order as the list given
// to flow_of.
NodeId nth_child(LayoutFixture& f, NodeId parent, std::size_t i) {
  return f.tree->node(parent)->children.at(i);
}
// The frame of child `i` once `parent` is placed in a 100 x 100 box.
Rect placed_child(LayoutFixture& f, NodeId parent, std::size_t i) {
  // A frame is only there to read once the parent is placed. The box is 100 wide, as in the cases
  // that measure with a width of 100, so rows break at the same children in both.
  f.place(parent, 100, 100);
  return f.frame(nth_child(f, parent, i));
}

TEST(StackFlowLayouts, EdgeCaseNumbers) {
  // Each entry builds its own tree under kDetached, so the sizes come from the proposal or box the
  // case gives and not from the window root. Where one tree shows several numbers it is built
  // again for each, which keeps entries independent of their order.
  check_numbers({
      {"column of 20/30/40 with spacing 8: height", 106, [](LayoutFixture& f) {
         // The gaps count between children only: 20 + 30 + 40 + 2 * 8 = 106.
         NodeId s = f.node(kDetached, stack_layout(column(8)));
         f.probe(s, {10, 20}), f.probe(s, {50, 30}), f.probe(s, {30, 40});
         return f.measure(s, {}).height;
       }},
      {"column of 20/30/40: width of the widest", 50, [](LayoutFixture& f) {
         NodeId s = f.node(kDetached, stack_layout(column(8)));
         f.probe(s, {10, 20}), f.probe(s, {50, 30}), f.probe(s, {30, 40});
         return f.measure(s, {}).width;
       }},
      {"spacer row measures the proposed width", 300, [](LayoutFixture& f) {
         // The content needs just 100 + 50 + 20 = 170; the spacer is what makes the row take all
         // 300.
         SpacerRow r(f);
         return f.measure(r.stack, {300, 50}).width;
       }},
      {"spacer share", 130, [](LayoutFixture& f) {
         SpacerRow r(f);
         f.place(r.stack, 300, 50);
         return f.frame(r.gap).width;
       }},
      {"spacer height", 0, [](LayoutFixture& f) {
         // A spacer takes room along the row only, so its height stays 0 although the row is 50
         // high.
         SpacerRow r(f);
         f.place(r.stack, 300, 50);
         return f.frame(r.gap).height;
       }},
      {"spacer row x of child 1", 0, [](LayoutFixture& f) { SpacerRow r(f); f.place(r.stack, 300, 50); return f.frame(r.a).x; }},
      {"spacer row x of spacer", 110, [](LayoutFixture& f) { SpacerRow r(f); f.place(r.stack, 300, 50); return f.frame(r.gap).x; }},
      {"spacer row x of child 3", 250, [](LayoutFixture& f) { SpacerRow r(f); f.place(r.stack, 300, 50); return f.frame(r.b).x; }},
      {"right to left: x of child 1", 200, [](LayoutFixture& f) { f.right_to_left(); SpacerRow r(f); f.place(r.stack, 300, 50); return f.frame(r.a).x; }},
      {"right to left: x of spacer", 60, [](LayoutFixture& f) { f.right_to_left(); SpacerRow r(f); f.place(r.stack, 300, 50); return f.frame(r.gap).x; }},
      {"right to left: x of child 3", 0, [](LayoutFixture& f) { f.right_to_left(); SpacerRow r(f); f.place(r.stack, 300, 50); return f.frame(r.b).x; }},
      {"weight 1 of 1+3", 50, [](LayoutFixture& f) { return offered(f, 1, 3, 0); }},
      {"weight 3 of 1+3", 150, [](LayoutFixture& f) { return offered(f, 1, 3, 1); }},
      {"weight 0 counts as 1", 100, [](LayoutFixture& f) { return offered(f, 0, -2, 0); }},
      {"weight -2 counts as 1", 100, [](LayoutFixture& f) { return offered(f, 0, -2, 1); }},
      {"weight NaN counts as 1", 100, [](LayoutFixture& f) { return offered(f, NAN, 1, 0); }},
      {"shrink: first keeps 80", 80, [](LayoutFixture& f) {
         // The children want 160 of 100. Room is given out in order, so the first keeps its 80 and
         // only the second is cut down to the 20 left.
         NodeId s = f.node(kDetached, stack_layout(row(0)));
         NodeId a = f.probe(s, {80, 10});
         f.probe(s, {80, 10});
         f.place(s, 100, 10);
         return f.frame(a).width;
       }},
      {"shrink: second is measured with 20", 20, [](LayoutFixture& f) {
         NodeId s = f.node(kDetached, stack_layout(row(0)));
         f.probe(s, {80, 10});
         NodeId b = f.probe(s, {80, 10});
         f.measure(s, {100, std::nullopt});
         return *f.log(b).proposals.back().width;
       }},
      {"shrink with spacing 10: second is measured with 10", 10, [](LayoutFixture& f) {
         // The gap is taken off before the second child is measured again: 100 - 80 - 10 = 10.
         NodeId s = f.node(kDetached, stack_layout(row(10)));
         f.probe(s, {80, 10});
         NodeId b = f.probe(s, {80, 10});
         f.measure(s, {100, std::nullopt});
         return *f.log(b).proposals.back().width;
       }},
      {"row ignores fill_remaining_height: shrinks as a fixed child", 200, [](LayoutFixture& f) {
         // The trait concerns height and so has no meaning along a row. The child is treated like
         // the second child of the shrink cases and gets 300 - 100 = 200 of its 400.
         NodeId s = f.node(kDetached, stack_layout(row(0)));
         f.probe(s, {100, 10});
         NodeId r = f.probe(s, {400, 10}, traits_with(fill_remaining));
         f.place(s, 300, 50);
         return f.frame(r).width;
       }},
      {"remaining: first offered", 200, [](LayoutFixture& f) { return remaining_offer(f, 0); }},
      {"remaining with spacing 10: offered what is left after the gap", 190, [](LayoutFixture& f) {
         NodeId s = f.node(kDetached, stack_layout(column(10)));
         f.probe(s, {10, 100});
         NodeId r = f.probe(s, {10, 500}, traits_with(fill_remaining));
         f.measure(s, {50, 300});
         return *f.log(r).proposals.back().height;
       }},
      {"column spacer takes the height: y of the child after it", 250, [](LayoutFixture& f) {
         // The spacer gets 300 - 100 - 50 = 150, so the last child starts at 100 + 150 = 250.
         NodeId s = f.node(kDetached, stack_layout(column(0)));
         f.probe(s, {10, 100});
         f.node(s, native_leaf_layout(), traits_with(spacer));
         NodeId last = f.probe(s, {10, 50});
         f.place(s, 50, 300);
         return f.frame(last).y;
       }},
      {"remaining: second offered what the first left", 80, [](LayoutFixture& f) { return remaining_offer(f, 1); }},
      {"no main proposal: spacer width", 0, [](LayoutFixture& f) {
         SpacerRow r(f);
         // Measuring first with no width shows that such a measure leaves nothing behind that
         // would widen the spacer later. Once placed, children and gaps need 170 of 150, and the
         // spacer's share stops at 0 instead of going to -20.
         f.measure(r.stack, {});
         f.place(r.stack, 150, 20);  // 100 + 50: the fixed children fill it
         return f.frame(r.gap).width;
       }},
      {"no main proposal: sum of children and spacing", 170, [](LayoutFixture& f) {
         // Without a width there is nothing to share out: the spacer counts as 0 but keeps both
         // its gaps, and the expanding child counts with its natural 50, so 100 + 0 + 50 + 2 * 10
         // = 170.
         NodeId s = f.node(kDetached, stack_layout(row(10)));
         f.probe(s, {100, 10});
         f.node(s, native_leaf_layout(), traits_with(spacer));
         f.probe(s, {50, 10}, traits_with(expand_w));
         return f.measure(s, {std::nullopt, 40}).width;
       }},
      {"column with alignment 3 centres across", 30, [](LayoutFixture& f) {
         // Baselines cannot be lined up down a column, so the alignment falls back to centring:
         // (100 - 40) / 2 = 30. The probe has a baseline to show that it plays no part.
         NodeId s = f.node(kDetached, stack_layout(column(0, StackAlignment::Baseline)));
         NodeId c = f.probe(s, {40, 10}, {}, 5);
         f.place(s, 100, 100);
         return f.frame(c).x;
       }},
      {"baseline row: first child lower by", 8, [](LayoutFixture& f) {
         BaselineRow r(f, 16, 30);
         f.place(r.stack, 100, 30);
         return f.frame(r.a).y - f.frame(r.b).y;
       }},
      {"baseline row: baseline", 20, [](LayoutFixture& f) {
         BaselineRow r(f, 16, 30);
         // The fallback of -1 turns a missing baseline into a failed number instead of a read of
         // an empty optional.
         return LayoutPass::node_baseline(*f.tree, r.stack, 100, 30).value_or(-1);
       }},
      {"baseline row: height 20 + 10", 30, [](LayoutFixture& f) { BaselineRow r(f, 16, 30); return f.measure(r.stack, {}).height; }},
      {"baseline row: height 20 + 4 exceeds the tallest", 24, [](LayoutFixture& f) { BaselineRow r(f, 16, 22); return f.measure(r.stack, {}).height; }},
      {"flow 40/40/40 in 100: rows", 2, [](LayoutFixture& f) {
         // Two children take 40 + 10 + 40 = 90; a third would need 140, so it wraps.
         return f.measure(flow_of(f, widths({40, 40, 40})), {100, std::nullopt}).height / 10;
       }},
      {"flow with a width measures that width", 100, [](LayoutFixture& f) {
         return f.measure(flow_of(f, widths({40, 40, 40})), {100, std::nullopt}).width;
       }},
      {"flow: height of two rows and one row gap", 25, [](LayoutFixture& f) {
         return f.measure(flow_of(f, widths({40, 40, 40}), false, 5), {100, std::nullopt}).height;
       }},
      {"flow: third child starts the second row", 0, [](LayoutFixture& f) {
         return placed_child(f, flow_of(f, widths({40, 40, 40}), false, 5), 2).x;
       }},
      {"flow: second row y", 15, [](LayoutFixture& f) {
         return placed_child(f, flow_of(f, widths({40, 40, 40}), false, 5), 2).y;
       }},
      {"flow: second child x", 50, [](LayoutFixture& f) {
         return placed_child(f, flow_of(f, widths({40, 40, 40})), 1).x;
       }},
      {"flow: a 100.4 row still fits", 1, [](LayoutFixture& f) {
         // 45.2 + 10 + 45.2 = 100.4 overflows the width by 0.4 and is still accepted, while the
         // next case overflows by 0.6 and wraps. Together they hold the tolerance between those
         // two values.
         return f.measure(flow_of(f, widths({45.2, 45.2})), {100, std::nullopt}).height / 10;
       }},
      {"flow: a 100.6 row does not", 2, [](LayoutFixture& f) {
         return f.measure(flow_of(f, widths({45.3, 45.3})), {100, std::nullopt}).height / 10;
       }},
      {"flow: a child wider than the flow keeps its width", 150, [](LayoutFixture& f) {
         return placed_child(f, flow_of(f, widths({20, 150, 20})), 1).width;
       }},
      {"flow: ... alone in its row", 10, [](LayoutFixture& f) {
         return placed_child(f, flow_of(f, widths({20, 150, 20})), 1).y;
       }},
      {"flow: expanding child takes the spare width", 60, [](LayoutFixture& f) {
         // The row uses 30 + 10 + 30 = 70, and the one expanding child takes the spare 30 on top
         // of its own width.
         return placed_child(f, flow_of(f, {{30, traits_with(expand_w)}, {30, {}}}), 0).width;
       }},
      {"flow: spare width by weight, 1 of 1 + 3", 32.5, [](LayoutFixture& f) {
         // The spare is 100 - 20 - 10 - 20 = 50. Weight 1 of 4 adds 12.5 to the natural 20, and
         // weight 3 in the next case adds 37.5. Weights share the spare only, not the whole row.
         return placed_child(f, flow_of(f, {{20, traits_with(expand_w)}, {20, traits_with(expand_w, weight(3))}}), 0).width;
       }},
      {"flow: spare width by weight, 3 of 1 + 3", 57.5, [](LayoutFixture& f) {
         return placed_child(f, flow_of(f, {{20, traits_with(expand_w)}, {20, traits_with(expand_w, weight(3))}}), 1).width;
       }},
      {"flow: a spacer takes no spare width", 30, [](LayoutFixture& f) {
         // The child has both traits, and the spacer one wins: it keeps its 30 and the spare 30
         // stays unused.
         return placed_child(f, flow_of(f, {{30, traits_with(expand_w, spacer)}, {30, {}}}), 0).width;
       }},
      {"flow: the widened child is measured at its new width", 60, [](LayoutFixture& f) {
         NodeId flow = flow_of(f, {{30, traits_with(expand_w)}, {30, {}}});
         f.measure(flow, {100, std::nullopt});
         return f.log(nth_child(f, flow, 0)).proposals.back().width.value_or(-1);
       }},
      {"flow: the widened child's new height sets its row's", 30, [](LayoutFixture& f) {
         // Half as high as wide: 0 x 0 at its natural size, 60 x 30 widened.
         NodeId flow = flow_of(f, {});
         // Its natural width of 0 leaves 100 - 0 - 10 - 30 = 60 to spare. If the row kept the
         // height from before widening, it would be 10, that of the probe.
         f.node(flow, aspect_layout(2), traits_with(expand_w));
         f.probe(flow, {30, 10});
         return f.measure(flow, {100, std::nullopt}).height;
       }},
      {"grid: k cells and k - 1 gaps fill the width exactly", 10, [](LayoutFixture& f) {
         // Columns are counted as floor((width + spacing) / (cell + spacing)), because the last
         // cell has no gap after it: (90 + 10) / (40 + 10) = 2, one row. Leaving out the added
         // spacing would give one column and a height of 20.
         return f.measure(flow_of(f, widths({40, 40}), true), {90, std::nullopt}).height;
       }},
      {"grid: cells no wider than the grid", 100, [](LayoutFixture& f) {
         // The cell takes the widest child's width, here 150, and is then limited to the grid's
         // 100.
         return placed_child(f, flow_of(f, widths({150, 20}), true), 0).width;
       }},
      {"grid: floor(110 / 40) columns, 4th child in column 2", 40, [](LayoutFixture& f) {
         // The widest child makes the cells 30 wide, so (100 + 10) / (30 + 10) = 2.75 gives two
         // columns, and the second starts at 30 + 10 = 40.
         return placed_child(f, flow_of(f, widths({30, 20, 25, 10}), true), 3).x;
       }},
      {"grid: cell width", 30, [](LayoutFixture& f) {
         return placed_child(f, flow_of(f, widths({30, 20, 25, 10}), true), 1).width;
       }},
      {"grid: two rows", 20, [](LayoutFixture& f) {
         return f.measure(flow_of(f, widths({30, 20, 25, 10}), true), {100, std::nullopt}).height;
       }},
      {"grid with an expanding child: cells (100 - 10) / 2", 45, [](LayoutFixture& f) {
         // The frame read is that of a child that does not expand: one expanding child widens the
         // cells of the whole grid.
         return placed_child(f, flow_of(f, {{30, {}}, {20, traits_with(expand_w)}, {25, {}}, {10, {}}}, true), 3).width;
       }},
      {"grid of zero widths: one column per child, one row", 10, [](LayoutFixture& f) {
         return f.measure(flow_of(f, widths({0, 0, 0, 0}), true), {100, std::nullopt}).height;
       }},
      {"grid whose negative spacing cancels the cell width: one row", 10, [](LayoutFixture& f) {
         // Cell and spacing add up to 30 - 30 = 0, the divisor of the column count, so the count
         // cannot come from the division. As with zero widths, the children end up in one row.
         NodeId grid = f.node(kDetached, flow_layout({-30, 0, 0, true}));
         f.probe(grid, {30, 10}), f.probe(grid, {30, 10}), f.probe(grid, {30, 10});
         return f.measure(grid, {100, std::nullopt}).height;
       }},
      {"flow without a width: sum of widths and spacing", 110, [](LayoutFixture& f) {
         return f.measure(flow_of(f, widths({40, 40, 10})), {}).width;
       }},
      {"flow without a width: one row", 10, [](LayoutFixture& f) {
         return f.measure(flow_of(f, widths({40, 40, 10})), {}).height;
       }},
      {"only transparent groups: their children laid out", 30, [](LayoutFixture& f) {
         // A transparent group is no child of its own for the stack; its children stand in its
         // place, so the height is 10 + 20 = 30.
         NodeId s = f.node(kDetached, stack_layout(column(0)));
         NodeId g1 = f.node(s, native_leaf_layout(), traits_with(transparent));
         NodeId g2 = f.node(s, native_leaf_layout(), traits_with(transparent));
         f.probe(g1, {10, 10}), f.probe(g2, {10, 20});
         return f.measure(s, {}).height;
       }},
      {"no children at all", 0, [](LayoutFixture& f) {
         // Counting gaps as children minus one would give -10 here, so empty containers need a
         // case of their own. The spacing and the offered 100 x 100 must not show up in either
         // size.
         Size s = f.measure(f.node(kDetached, stack_layout(row(10))), {100, 100});
         Size g = f.measure(f.node(kDetached, flow_layout({10, 10, 0, true})), {100, 100});
         return s.width + s.height + g.width + g.height;
       }},
  });
}

TEST(StackFlowLayouts, CrossAlignmentAndStretch) {
  struct Case {
    StackAlignment alignment;
    double y;
  };
  // The child leaves 50 - 20 = 30 free across the row: Start uses none of it, Center half and End
  // all.
  for (Case c : {Case{StackAlignment::Start, 0}, Case{StackAlignment::Center, 15},
                 Case{StackAlignment::End, 30}}) {
    LayoutFixture f;
    NodeId s = f.node(kDetached, stack_layout(row(0, c.alignment)));
    NodeId child = f.probe(s, {20, 20});
    f.place(s, 100, 50);
    EXPECT_EQ(f.frame(child).y, c.y) << static_cast<int>(c.alignment);
  }
  // A child that expands across makes the stack take the whole cross proposal.
  LayoutFixture f;
  NodeId s = f.node(kDetached, stack_layout(row(0)));
  f.probe(s, {20, 20}, traits_with(expand_h));
  EXPECT_EQ(f.measure(s, {100, 80}).height, 80);
  // With no height offered there is nothing to fill, so the expanding child counts with its
  // natural 20.
  EXPECT_EQ(f.measure(s, {100, std::nullopt}).height, 20);
  // Without one it takes its content's height, whatever it is offered.
  NodeId plain = f.node(kDetached, stack_layout(row(0)));
  f.probe(plain, {20, 20});
  EXPECT_EQ(f.measure(plain, {100, 80}).height, 20);
}

// A child taller than the row starts at its top edge, never above it, and
// the row's baseline moves with it.
TEST(StackFlowLayouts, ChildrenTallerThanTheRowStartAtItsTop) {
  for (StackAlignment a : {StackAlignment::Center, StackAlignment::End}) {
    LayoutFixture f;
    NodeId s = f.node(kDetached, stack_layout(row(0, a)));
    // The fixed-size wrapper keeps the child 80 high whatever height it is offered, so it really
    // overflows the 50 of the row.
    NodeId tall = f.node(s, fixed_size_layout(20, 80));
    f.probe(tall, {20, 80}, {}, 12);
    f.place(s, 100, 50);
    // Unlimited, the offset would be (50 - 80) / 2 = -15 for Center and 50 - 80 = -30 for End.
    EXPECT_EQ(f.frame(tall).y, 0) << static_cast<int>(a);
    // The baseline has to use the same limited offset as placement, 0 + 12. With the raw offsets
    // it would be -3 or -18, away from where the child is drawn.
    EXPECT_EQ(LayoutPass::node_baseline(*f.tree, s, 100, 50), 12) << static_cast<int>(a);
  }
}

// Every child is measured with the stack's cross proposal: fixed children
// measured again when the row runs out, and flexible ones with or without a
// main proposal.
TEST(StackFlowLayouts, EveryChildIsOfferedTheCrossProposal) {
  struct Case {
    const char* name;
    LayoutTraits traits;
    Proposal proposal;
  };
  const Case cases[] = {
      {"fixed child measured again", {}, {100, 30}},
      {"flexible child", traits_with(expand_w), {200, 30}},
      {"flexible child without a main proposal", traits_with(expand_w), {std::nullopt, 30}},
  };
  for (const Case& c : cases) {
    LayoutFixture f;
    NodeId s = f.node(kDetached, stack_layout(row(0)));
    f.probe(s, {80, 10});
    // The child is naturally 60 high, twice the 30 offered, so a proposal taken from its own
    // height would show. In the first case the two children want 160 of 100, which makes the row
    // measure this one again with 20 wide.
    NodeId child = f.probe(s, {80, 60}, c.traits);
    f.measure(s, c.proposal);
    EXPECT_EQ(f.log(child).proposals.back().height, 30) << c.name;
  }
}

TEST(StackFlowLayouts, BaselineOfRowsAndColumns) {
  LayoutFixture f;
  // Centred row: the first child with a baseline, offset by its centring.
  NodeId r = f.node(kDetached, stack_layout(row(0, StackAlignment::Center)));
  // This child has no baseline and is passed over, but it sets the height the next one is centred
  // in: (40 - 20) / 2 = 10.
  f.probe(r, {10, 40});
  f.probe(r, {10, 20}, {}, 15);
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, r, 100, 40), 15 + 10);
  // Column: the first child's baseline below the children before it.
  NodeId c = f.node(kDetached, stack_layout(column(5)));
  f.probe(c, {10, 30});
  f.probe(c, {10, 20}, {}, 12);
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, c, 100, 100), 30 + 5 + 12);
  NodeId none = f.node(kDetached, stack_layout(column(5)));
  f.probe(none, {10, 30});
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, none, 100, 100), std::nullopt);
}

TEST(StackFlowLayouts, PlaceRepeatsTheMeasureFromCache) {
  // A stack placed at the size it measured to asks each child once.
  LayoutFixture f;
  NodeId s = f.node(kDetached, stack_layout(row(4)));
  NodeId a = f.probe(s, {30, 10});
  NodeId b = f.probe(s, {30, 10}, traits_with(expand_w));
  f.measure(s, {200, 50});
  // Placing works out the children's proposals again. At the same 200 x 50 they come out equal,
  // 200 - 30 - 4 = 166 wide for the flexible child, so the measure cache answers them. A proposal
  // that differed between measure and place would raise these counts.
  f.place(s, 200, 50);
  EXPECT_EQ(f.log(a).measures, 1);
  EXPECT_EQ(f.log(b).measures, 1);
}

// A wrapping row aligns no baselines: first-baseline alignment, which a row
// piece passes on as given, places as centre.
TEST(StackFlowLayouts, FlowRowAlignment) {
  // The first element is spelled out as a pair to give the list its type; the bare braces after it
  // could not be deduced alone.
  for (auto [alignment, y] : {std::pair{0, 0.0}, {1, 10.0}, {2, 20.0}, {3, 10.0}}) {
    LayoutFixture f;
    NodeId flow = f.node(kDetached, flow_layout({0, 0, static_cast<std::uint8_t>(alignment), false}));
    f.probe(flow, {10, 30});
    NodeId small = f.probe(flow, {10, 10});
    // The box is 100 high but the row only as high as its tallest child, 30. Alignment works
    // within the row, so the small child has 30 - 10 = 20 to move in: 0, 10 or 20, and 10 again
    // for baseline.
    f.place(flow, 100, 100);
    EXPECT_EQ(f.frame(small).y, y) << alignment;
  }
}

}  // namespace
}  // namespace orv_core::layout

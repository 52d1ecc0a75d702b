// The built-in behaviours: every number of their edge cases in one table,
// then one table of frames for the single-child wrappers.

#include "layout/layout_fixture.hpp"

namespace orv_core::layout {
namespace {

const Insets kRowInsets{0, 12, 0, 12};

// A list cell (insets 0/12/0/12, minimum 40) whose content is a 10-high
// image under `depth` single-child decorators; answers the cell's height.
double cell_height_with_flush_depth(LayoutFixture& f, int depth) {
  NodeId cell = f.node(kDetached, list_cell_layout(kRowInsets, 40));
  NodeId parent = cell;
  for (int i = 0; i < depth; ++i) parent = f.node(parent, fill_layout());
  f.probe(parent, {30, 10}, traits_with(flush));
  return f.measure(cell, {300, std::nullopt}).height;
}

// A content of natural height `h` in a 44-high list cell.
Rect content_in_cell(LayoutFixture& f, double h, Insets insets = kRowInsets) {
  NodeId cell = f.node(kDetached, list_cell_layout(insets, 40));
  NodeId content = f.probe(cell, {30, h});
  f.place(cell, 300, 44);
  return f.frame(content);
}

Rect child_frame(LayoutFixture& f, SharedLayout layout, Size child, double w, double h) {
  NodeId parent = f.node(kDetached, std::move(layout));
  NodeId c = f.probe(parent, child);
  f.place(parent, w, h);
  return f.frame(c);
}

struct Split {
  std::vector<NodeId> panes;  // sidebar, content, inspector
  Split(LayoutFixture& f, std::optional<double> collapse) {
    auto overrides = std::make_shared<orv::BorrowCell<SplitLayoutState::SizeOverrides>>();
    SplitLayoutState state = split_layout_state_new(overrides);
    state.collapse_width = collapse;
    NodeId split = f.node(kDetached, split_layout(state));
    for (int i = 0; i < 3; ++i) panes.push_back(f.probe(split, {1, 1}));
    *state.style->borrow_mut() = 0;
    *state.sidebar->borrow_mut() = panes[0];
    *state.inspector->borrow_mut() = panes[2];
    f.place(split, 1000, 700);
  }
};

TEST(BuiltinLayouts, EdgeCaseNumbers) {
  check_numbers({
      {"first_child: the second child gets no frame", 0, [](LayoutFixture& f) {
         NodeId parent = f.node(kDetached, first_child_layout());
         f.probe(parent, {10, 10});
         NodeId second = f.probe(parent, {10, 10});
         f.place(parent, 100, 100);
         return double(f.tree->frame(second).has_value());
       }},
      {"wrapper: a further child gets a zero frame", 0, [](LayoutFixture& f) {
         NodeId parent = f.node(kDetached, wrapper_layout());
         f.probe(parent, {10, 10});
         NodeId second = f.probe(parent, {10, 10});
         f.place(parent, 100, 100);
         Rect r = f.frame(second);  // -1 each without a frame
         return r.x + r.y + r.width + r.height;
       }},
      {"flush content two decorators deep: no minimum height", 10, [](LayoutFixture& f) { return cell_height_with_flush_depth(f, 2); }},
      {"flush content nine levels deep: minimum height kept", 40, [](LayoutFixture& f) { return cell_height_with_flush_depth(f, 9); }},
      {"flush content seven levels deep (the eighth node)", 10, [](LayoutFixture& f) { return cell_height_with_flush_depth(f, 7); }},
      {"50 high in a 44 cell: height", 44, [](LayoutFixture& f) { return content_in_cell(f, 50).height; }},
      {"50 high in a 44 cell: y", 0, [](LayoutFixture& f) { return content_in_cell(f, 50).y; }},
      {"20 high in a 44 cell: y", 12, [](LayoutFixture& f) { return content_in_cell(f, 20).y; }},
      // With insets 10/12/0/12 the content has 34 of the 44.
      {"20 high below a top inset: y", 10 + 7, [](LayoutFixture& f) { return content_in_cell(f, 20, {10, 12, 0, 12}).y; }},
      {"34 high below a top inset just fits: y", 10, [](LayoutFixture& f) { return content_in_cell(f, 34, {10, 12, 0, 12}).y; }},
      {"50 high below a top inset: centred in the whole cell", 44, [](LayoutFixture& f) { return content_in_cell(f, 50, {10, 12, 0, 12}).height; }},
      {"list cell: content offered the width less the insets", 300, [](LayoutFixture& f) {
         NodeId cell = f.node(kDetached, list_cell_layout(kRowInsets, 40));
         f.probe(cell, {400, 10});
         return f.measure(cell, {300, std::nullopt}).width;
       }},
      {"flush content under a node of two children: minimum height kept", 40, [](LayoutFixture& f) {
         NodeId cell = f.node(kDetached, list_cell_layout(kRowInsets, 40));
         NodeId pair = f.node(cell, fill_layout());
         f.probe(pair, {30, 10}, traits_with(flush));
         f.probe(pair, {30, 10});
         return f.measure(cell, {300, std::nullopt}).height;
       }},
      {"flush content: no top or bottom inset either", 10, [](LayoutFixture& f) {
         NodeId cell = f.node(kDetached, list_cell_layout({6, 12, 4, 12}, 40));
         f.probe(cell, {30, 10}, traits_with(flush));
         return f.measure(cell, {300, std::nullopt}).height;
       }},
      {"list cell content x (leading inset)", 12, [](LayoutFixture& f) { return content_in_cell(f, 20).x; }},
      {"list cell content width", 276, [](LayoutFixture& f) { return content_in_cell(f, 20).width; }},
      {"empty list cell measures 0", 0, [](LayoutFixture& f) {
         return f.measure(f.node(kDetached, list_cell_layout(kRowInsets, 40)), {300, 44}).height;
       }},
      {"align 8: x", 80, [](LayoutFixture& f) { return child_frame(f, align_layout(8), {20, 20}, 100, 50).x; }},
      {"align 8: y", 30, [](LayoutFixture& f) { return child_frame(f, align_layout(8), {20, 20}, 100, 50).y; }},
      {"align 8: a 120-wide child at x", 0, [](LayoutFixture& f) {
         return child_frame(f, align_layout(8), {120, 20}, 100, 50).x;
       }},
      {"align 8: the baseline moves with the child", 12 + 30, [](LayoutFixture& f) {
         NodeId parent = f.node(kDetached, align_layout(8));
         f.probe(parent, {20, 20}, {}, 12);
         return LayoutPass::node_baseline(*f.tree, parent, 100, 50).value_or(-1);
       }},
      {"expand: the baseline at the stretched height", 12 + 30, [](LayoutFixture& f) {
         // An aligned child's baseline depends on the height it is given.
         NodeId parent = f.node(kDetached, expand_layout(false, true));
         f.probe(f.node(parent, align_layout(8)), {20, 20}, {}, 12);
         return LayoutPass::node_baseline(*f.tree, parent, 100, 50).value_or(-1);
       }},
      {"padding: the baseline below the top inset", 12 + 1, [](LayoutFixture& f) {
         NodeId parent = f.node(kDetached, padding_layout({1, 2, 3, 4}));
         f.probe(parent, {20, 20}, {}, 12);
         return LayoutPass::node_baseline(*f.tree, parent, 100, 50).value_or(-1);
       }},
      {"align 4: centred y", 15, [](LayoutFixture& f) { return child_frame(f, align_layout(4), {20, 20}, 100, 50).y; }},
      {"overlay 8: a 120-wide child at x", -20, [](LayoutFixture& f) {
         NodeId overlay = f.node(kDetached, overlay_layout(false, 8));
         // Probes answer at most their proposal; a fixed size overrides it.
         NodeId sized = f.node(overlay, fixed_size_layout(120, 20));
         f.probe(sized, {120, 20});
         f.place(overlay, 100, 50);
         return f.frame(sized).x;
       }},
      {"aspect 2 in (300, 100): width", 200, [](LayoutFixture& f) { return f.measure(f.node(kDetached, aspect_layout(2)), {300, 100}).width; }},
      {"aspect 2 in (300, 100): height", 100, [](LayoutFixture& f) { return f.measure(f.node(kDetached, aspect_layout(2)), {300, 100}).height; }},
      {"aspect 2 in (100, 300): width", 100, [](LayoutFixture& f) { return f.measure(f.node(kDetached, aspect_layout(2)), {100, 300}).width; }},
      {"aspect 2 in (100, 300): height", 50, [](LayoutFixture& f) { return f.measure(f.node(kDetached, aspect_layout(2)), {100, 300}).height; }},
      {"aspect 2 with only a height", 60, [](LayoutFixture& f) { return f.measure(f.node(kDetached, aspect_layout(2)), {std::nullopt, 30}).width; }},
      {"aspect without a proposal: the native width", 64, [](LayoutFixture& f) {
         f.fake->native_sizes["orv.image"] = {64, 32};
         NodeId image = f.node(f.root, aspect_layout(2), {}, true, "orv.image");
         return f.measure(image, {}).width;
       }},
      {"padding without a child: height", 4, [](LayoutFixture& f) {
         return f.measure(f.node(kDetached, padding_layout({1, 2, 3, 4})), {100, 100}).height;
       }},
      {"padding without a child: width", 6, [](LayoutFixture& f) {
         return f.measure(f.node(kDetached, padding_layout({1, 2, 3, 4})), {100, 100}).width;
       }},
      {"scroll: content width", 300, [](LayoutFixture& f) {
         NodeId scroll = f.node(kDetached, scroll_layout({5, 7, 3, 9}, false));
         f.probe(scroll, {300, 1000});
         f.place(scroll, 300, 400);
         return f.tree->node(scroll)->content_size->width;
       }},
      {"scroll: content height 1000 + top + bottom", 1008, [](LayoutFixture& f) {
         NodeId scroll = f.node(kDetached, scroll_layout({5, 7, 3, 9}, false));
         f.probe(scroll, {300, 1000});
         f.place(scroll, 300, 400);
         return f.tree->node(scroll)->content_size->height;
       }},
      {"scroll: content at x leading", 7, [](LayoutFixture& f) { return child_frame(f, scroll_layout({5, 7, 3, 9}, false), {300, 1000}, 300, 400).x; }},
      {"scroll: content at y top", 5, [](LayoutFixture& f) { return child_frame(f, scroll_layout({5, 7, 3, 9}, false), {300, 1000}, 300, 400).y; }},
      {"scroll: short content fills the viewport", 392, [](LayoutFixture& f) {
         return child_frame(f, scroll_layout({5, 7, 3, 9}, false), {300, 10}, 300, 400).height;
       }},
      {"horizontal scroll: content width", 1016, [](LayoutFixture& f) {
         NodeId scroll = f.node(kDetached, scroll_layout({5, 7, 3, 9}, true));
         f.probe(scroll, {1000, 50});
         f.place(scroll, 300, 400);
         return f.tree->node(scroll)->content_size->width;
       }},
      {"split: sidebar", 240, [](LayoutFixture& f) { Split s(f, std::nullopt); return f.frame(s.panes[0]).width; }},
      {"split: content 1000 - 241 - 300", 459, [](LayoutFixture& f) { Split s(f, std::nullopt); return f.frame(s.panes[1]).width; }},
      {"split: inspector", 300, [](LayoutFixture& f) { Split s(f, std::nullopt); return f.frame(s.panes[2]).width; }},
      {"split collapsed under 1200: content", 700, [](LayoutFixture& f) { Split s(f, 1200.0); return f.frame(s.panes[1]).width; }},
      {"split: panes take the height", 700, [](LayoutFixture& f) { Split s(f, std::nullopt); return f.frame(s.panes[1]).height; }},
      {"split measure default width", 480, [](LayoutFixture& f) {
         return f.measure(f.node(kDetached, split_layout(split_layout_state_new(
                                                std::make_shared<orv::BorrowCell<SplitLayoutState::SizeOverrides>>()))),
                          {}).width;
       }},
      {"split measure default height", 640, [](LayoutFixture& f) {
         return f.measure(f.node(kDetached, split_layout(split_layout_state_new(
                                                std::make_shared<orv::BorrowCell<SplitLayoutState::SizeOverrides>>()))),
                          {}).height;
       }},
  });
}

// A single child of `child`'s size and where it lands in a 100 x 50 box.
struct ChildFrameCase {
  const char* name;
  SharedLayout layout;
  Size child;
  Rect expected;
};

TEST(BuiltinLayouts, SingleChildFrames) {
  const ChildFrameCase cases[] = {
      {"first child at its measured size", first_child_layout(), {30, 20}, {0, 0, 30, 20}},
      {"fill", fill_layout(), {30, 20}, {0, 0, 100, 50}},
      {"wrapper", wrapper_layout(), {30, 20}, {0, 0, 100, 50}},
      {"tree cell centres vertically", tree_cell_layout(), {30, 20}, {0, 15, 30, 20}},
      {"align 2: top trailing", align_layout(2), {30, 20}, {70, 0, 30, 20}},
      {"align 6: bottom leading", align_layout(6), {30, 20}, {0, 30, 30, 20}},
      {"padding", padding_layout({1, 2, 3, 4}), {200, 200}, {2, 1, 94, 46}},
      {"expand horizontally", expand_layout(true, false), {30, 20}, {0, 0, 100, 20}},
      {"expand vertically", expand_layout(false, true), {30, 20}, {0, 0, 30, 50}},
      {"fixed size fills", fixed_size_layout(10, std::nullopt), {30, 20}, {0, 0, 100, 50}},
      {"aspect fills", aspect_layout(2), {30, 20}, {0, 0, 100, 50}},
      {"overlay centred", overlay_layout(true, 4), {30, 20}, {35, 15, 30, 20}},
  };
  for (const ChildFrameCase& c : cases) {
    LayoutFixture f;
    EXPECT_EQ(child_frame(f, c.layout, c.child, 100, 50), c.expected) << c.name;
  }
}

// Children larger than the box, held at their size by a fixed-size wrapper:
// aligned ones start at its edges, a tree cell's is centred and cut to it.
TEST(BuiltinLayouts, ChildrenLargerThanTheBox) {
  const ChildFrameCase cases[] = {
      {"align 8, too wide", align_layout(8), {120, 20}, {0, 30, 120, 20}},
      {"align 8, too high", align_layout(8), {20, 80}, {80, 0, 20, 80}},
      {"tree cell, too high", tree_cell_layout(), {30, 80}, {0, 0, 30, 50}},
  };
  for (const ChildFrameCase& c : cases) {
    LayoutFixture f;
    NodeId parent = f.node(kDetached, c.layout);
    NodeId sized = f.node(parent, fixed_size_layout(c.child.width, c.child.height));
    f.probe(sized, c.child);
    f.place(parent, 100, 50);
    EXPECT_EQ(f.frame(sized), c.expected) << c.name;
  }
}

TEST(BuiltinLayouts, MeasuresOfWrappers) {
  LayoutFixture f;
  auto measured = [&](SharedLayout layout, Size child, Proposal p) {
    NodeId parent = f.node(kDetached, std::move(layout));
    f.probe(parent, child);
    return f.measure(parent, p);
  };
  EXPECT_EQ(measured(fixed_size_layout(80, std::nullopt), {30, 20}, {}), (Size{80, 20}));
  EXPECT_EQ(measured(expand_layout(true, true), {30, 20}, {100, 50}), (Size{100, 50}));
  EXPECT_EQ(measured(expand_layout(true, true), {30, 20}, {}), (Size{30, 20}));
  EXPECT_EQ(measured(padding_layout({1, 2, 3, 4}), {30, 20}, {}), (Size{36, 24}));
  // The child is offered the proposal less the insets.
  EXPECT_EQ(measured(padding_layout({1, 2, 3, 4}), {200, 200}, {100, 50}), (Size{100, 50}));
  // Only the expanding axis takes the proposal; a wider child keeps its width.
  EXPECT_EQ(measured(expand_layout(true, false), {30, 20}, {100, 50}), (Size{100, 20}));
  NodeId expand = f.node(kDetached, expand_layout(true, false));
  f.probe(f.node(expand, fixed_size_layout(150, 20)), {150, 20});
  EXPECT_EQ(f.measure(expand, {100, 50}), (Size{150, 20}));
  // A fixed width is what the child is offered: half as high as wide here.
  NodeId fixed = f.node(kDetached, fixed_size_layout(80, std::nullopt));
  f.node(fixed, aspect_layout(2));
  EXPECT_EQ(f.measure(fixed, {}), (Size{80, 40}));
  EXPECT_EQ(measured(list_cell_layout(kRowInsets, 40), {30, 20}, {}), (Size{54, 40}));
  EXPECT_EQ(measured(scroll_layout({1, 2, 3, 4}, false), {30, 2000}, {100, 50}), (Size{100, 50}));
  EXPECT_EQ(measured(scroll_layout({1, 2, 3, 4}, false), {30, 20}, {}), (Size{36, 24}));
  EXPECT_EQ(measured(cover_layout(std::make_shared<orv::BorrowCell<std::optional<Size>>>()), {30, 20}, {}),
            (Size{0, 0}));
}

// Overlays measure to their largest child, the children of transparent
// groups included, or to their first.
TEST(BuiltinLayouts, OverlaysMeasureTheirChildren) {
  LayoutFixture f;
  NodeId largest = f.node(kDetached, overlay_layout(false, 0));
  f.probe(largest, {30, 50});
  f.probe(largest, {60, 20});
  EXPECT_EQ(f.measure(largest, {}), (Size{60, 50}));
  NodeId first = f.node(kDetached, overlay_layout(true, 0));
  f.probe(first, {30, 20});
  f.probe(first, {60, 50});
  EXPECT_EQ(f.measure(first, {}), (Size{30, 20}));
  NodeId grouped = f.node(kDetached, overlay_layout(false, 0));
  f.probe(f.node(grouped, native_leaf_layout(), traits_with(transparent)), {60, 50});
  EXPECT_EQ(f.measure(grouped, {}), (Size{60, 50}));
}

TEST(BuiltinLayouts, CoverPlacesItsChildrenAtThePiecesSize) {
  LayoutFixture f;
  auto size = std::make_shared<orv::BorrowCell<std::optional<Size>>>();
  NodeId cover = f.node(kDetached, cover_layout(size));
  NodeId child = f.probe(cover, {10, 10});
  f.place(cover, 100, 50);
  EXPECT_FALSE(f.tree->frame(child).has_value());
  *size->borrow_mut() = Size{70, 40};
  f.right_to_left();  // covers are never mirrored
  f.place(cover, 100, 50);
  EXPECT_EQ(f.frame(child), (Rect{0, 0, 70, 40}));
  // Placing while the piece holds the cell is a programming error.
  auto held = size->borrow_mut();
  EXPECT_THROW(f.place(cover, 100, 50), orv::Panic);
}

TEST(BuiltinLayouts, CoverNodesNeverGetANativeFrame) {
  LayoutFixture f;
  NodeId cover = f.node(f.root, cover_layout(std::make_shared<orv::BorrowCell<std::optional<Size>>>()),
                        {}, true, "orv.cover");
  LayoutPass::place_node(*f.tree, cover, {0, 0, 100, 50}, 0, 0, false);
  EXPECT_EQ(f.frames_sent(), 0u);
  EXPECT_EQ(f.frame(cover), (Rect{0, 0, 100, 50}));
}

TEST(BuiltinLayouts, SplitOverridesAndStyles) {
  LayoutFixture f;
  auto overrides = std::make_shared<orv::BorrowCell<SplitLayoutState::SizeOverrides>>();
  SplitLayoutState state = split_layout_state_new(overrides);
  NodeId split = f.node(kDetached, split_layout(state));
  NodeId sidebar = f.probe(split, {1, 1});
  NodeId content = f.probe(split, {1, 1});
  *state.sidebar->borrow_mut() = sidebar;
  struct Case {
    std::uint8_t style;
    double sidebar_width, content_width;
  };
  for (Case c : {Case{1, 1000, 1000}, Case{2, 240, 1000}, Case{0, 240, 759}}) {
    *state.style->borrow_mut() = c.style;
    f.place(split, 1000, 700);
    EXPECT_EQ(f.frame(sidebar).width, c.sidebar_width) << int(c.style);
    EXPECT_EQ(f.frame(content).width, c.content_width) << int(c.style);
  }
  overrides->borrow_mut()->emplace(content, Size{123, 45});
  f.place(split, 1000, 700);
  EXPECT_EQ(f.frame(content), (Rect{0, 0, 123, 45}));
  auto held = overrides->borrow_mut();
  EXPECT_THROW(f.place(split, 1000, 700), orv::Panic);
}

}  // namespace
}  // namespace orv_core::layout

// Layout at its edges: proposals that are infinite, negative or not a
// number, content that changes size behind a layout boundary or while it is
// measured, deep nesting, right-to-left mirroring and scrolling, and
// fractional frames that must still meet once rounded.

#include <limits>

#include "layout/layout_fixture.hpp"

namespace orv_core::layout {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A leaf whose natural size its test changes, clipped like a probe.
class ResizableLayout final : public NodeLayout {
 public:
  explicit ResizableLayout(std::shared_ptr<Size> size) : size_(std::move(size)) {}
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal p) const override {
    ++measures;
    return {p.width ? std::fmin(size_->width, *p.width) : size_->width,
            p.height ? std::fmin(size_->height, *p.height) : size_->height};
  }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
  mutable int measures = 0;

 private:
  std::shared_ptr<Size> size_;
};

// A horizontal stack of a 40-wide child and a spacer, measured 30 high
// with the width `first` and then with `second`; answers the second width.
double spacer_row_width(LayoutFixture& f, std::optional<double> first,
                        std::optional<double> second) {
  NodeId stack = f.node(kDetached, stack_layout({0, StackAlignment::Start, true}));
  f.probe(stack, {40, 10});
  f.node(stack, native_leaf_layout(), traits_with(spacer));
  f.measure(stack, {first, 30});
  return f.measure(stack, {second, 30}).width;
}

// Proposals that share a cache key get the same answer whichever came first:
// an infinite dimension is an absent one, a negative one or one that is not
// a number is 0.
TEST(AwkwardSizes, ProposalsSharingACacheKeyGetOneAnswer) {
  check_numbers({
      {"infinite then absent width", 40,
       [](LayoutFixture& f) { return spacer_row_width(f, kInf, std::nullopt); }},
      {"absent then infinite width", 40,
       [](LayoutFixture& f) { return spacer_row_width(f, std::nullopt, kInf); }},
      {"negative then zero width: a probe clipped to 0", 0,
       [](LayoutFixture& f) {
         NodeId leaf = f.probe(kDetached, {40, 10});
         f.measure(leaf, {-5, std::nullopt});
         return f.measure(leaf, {0, std::nullopt}).width;
       }},
      {"not a number, then zero height", 0,
       [](LayoutFixture& f) {
         NodeId leaf = f.probe(kDetached, {40, 10});
         f.measure(leaf, {std::nullopt, kNaN});
         return f.measure(leaf, {std::nullopt, 0}).height;
       }},
      {"a spacer offered an infinite width takes none of it", 40,
       [](LayoutFixture& f) { return spacer_row_width(f, kInf, kInf); }},
  });
}

// root -> column [horizontal scroll (a layout boundary) -> content, a 10-high
// leaf below it]. The column measures the scroll with an absent height, so
// the scroll is as high as its content.
struct ScrollInColumn {
  std::shared_ptr<Size> content_size = std::make_shared<Size>(Size{100, 20});
  NodeId column, scroll, content, below;
  explicit ScrollInColumn(LayoutFixture& f) {
    column = f.node(f.root, stack_layout({0, StackAlignment::Start, false}));
    scroll = f.node(column, scroll_layout({}, true), traits_with(expand_w), false, "orv.scroll",
                    true);
    content = f.node(scroll, std::make_shared<ResizableLayout>(content_size));
    below = f.probe(column, {50, 10});
    f.tree->layout_if_dirty();
  }
};

TEST(AwkwardSizes, ContentGrowingInsideABoundaryItsParentSizedReachesTheParent) {
  LayoutFixture f;
  ScrollInColumn s(f);
  ASSERT_EQ(f.frame(s.column).height, 30);
  *s.content_size = {100, 45};
  f.tree->invalidate_layout(s.content);
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(s.scroll).height, 45);
  EXPECT_EQ(f.frame(s.below).y, 45);
  EXPECT_EQ(f.frame(s.column).height, 55);
}

// The column sized itself by the scroll's open-height answer; the scroll's
// cache then starts afresh with fixed proposals only (as from a parent that
// offers it both kinds), and the content grows.
TEST(AwkwardSizes, ABoundaryOnceMeasuredOpenStillPassesInvalidationOnOnceItsCacheStartsAfresh) {
  LayoutFixture f;
  ScrollInColumn s(f);
  for (double width : {100, 101, 102, 103}) f.measure(s.scroll, {width, 30});
  *s.content_size = {100, 45};
  f.tree->invalidate_layout(s.content);
  EXPECT_EQ(f.tree->node(s.column)->needs_measure, 1);
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(s.column).height, 55);
}

TEST(AwkwardSizes, ABoundaryOfferedBothDimensionsShieldsWhatHoldsIt) {
  LayoutFixture f;
  NodeId scroll = f.node(f.root, scroll_layout({}, true), {}, false, "orv.scroll", true);
  NodeId content = f.probe(scroll, {100, 20});
  f.tree->layout_if_dirty();
  f.tree->invalidate_layout(content);
  EXPECT_EQ(f.tree->node(scroll)->needs_measure, 1);
  EXPECT_EQ(f.tree->node(f.root)->needs_measure, 0);
}

// Nested containers measure each node a bounded number of times per pass,
// however deep the nesting.
TEST(AwkwardSizes, DeepNestingMeasuresEachLevelABoundedNumberOfTimes) {
  for (int depth : {10, 40, 400}) {
    LayoutFixture f;
    NodeId parent = f.root;
    for (int i = 0; i < depth; ++i) {
      switch (i % 4) {
        case 0: parent = f.node(parent, stack_layout({4, StackAlignment::Center, false})); break;
        case 1: parent = f.node(parent, padding_layout({3, 3, 3, 3})); break;
        case 2: parent = f.node(parent, stack_layout({2, StackAlignment::Baseline, true})); break;
        case 3: parent = f.node(parent, flow_layout({2, 2, 0, false})); break;
      }
      f.probe(parent, {30, 12}, {}, 9);
    }
    NodeId leaf = f.probe(parent, {2000, 900});
    f.tree->layout_if_dirty();
    EXPECT_LE(f.log(leaf).measures, 8) << depth;
    f.log(leaf).measures = 0;
    f.tree->invalidate_layout(leaf);
    f.tree->layout_if_dirty();
    EXPECT_LE(f.log(leaf).measures, 8) << depth;
  }
}

// The frames of a container's children, the container placed in a 200 x 100
// box with a 30 x 20 and a 50 x 40 child, and, for scrolls, the content
// width the mirrored placement ran against.
std::vector<Rect> child_frames(SharedLayout layout, bool rtl, double& mirror_width) {
  LayoutFixture f;
  if (rtl) f.right_to_left();
  NodeId container = f.node(kDetached, std::move(layout));
  NodeId a = f.probe(container, {30, 20});
  NodeId b = f.probe(container, {50, 40}, traits_with(expand_w));
  f.place(container, 200, 100);
  const tree::TreeNode* n = f.tree->node(container);
  mirror_width = n->content_size ? n->content_size->width : 200;
  return {f.frame(a), f.frame(b)};
}

// In right-to-left layout every container places its children as the mirror
// image of the left-to-right placement.
TEST(AwkwardSizes, EveryContainerMirrorsItsChildrenRightToLeft) {
  struct Case {
    const char* name;
    SharedLayout layout;
  };
  const Case cases[] = {
      {"row", stack_layout({10, StackAlignment::Center, true})},
      {"column", stack_layout({10, StackAlignment::End, false})},
      {"wrapping flow", flow_layout({10, 5, 2, false})},
      {"grid", flow_layout({10, 5, 0, true})},
      {"overlay", overlay_layout(false, 2)},
      {"align", align_layout(5)},
      {"padding", padding_layout({1, 7, 3, 2})},
      {"expand", expand_layout(true, false)},
      {"fill", fill_layout()},
      {"first child", first_child_layout()},
      {"list cell", list_cell_layout({4, 16, 4, 6}, 44)},
      {"tree cell", tree_cell_layout()},
      {"vertical scroll", scroll_layout({1, 9, 3, 2}, false)},
      {"horizontal scroll", scroll_layout({1, 9, 3, 2}, true)},
  };
  for (const Case& c : cases) {
    double ltr_width = 0;
    double rtl_width = 0;
    const std::vector<Rect> ltr = child_frames(c.layout, false, ltr_width);
    const std::vector<Rect> rtl = child_frames(c.layout, true, rtl_width);
    ASSERT_EQ(ltr_width, rtl_width) << c.name;
    for (std::size_t i = 0; i < ltr.size(); ++i) {
      const Rect& l = ltr[i];
      const Rect mirrored =
          l.width < 0 ? l : Rect{ltr_width - l.x - l.width, l.y, l.width, l.height};  // unplaced
      EXPECT_EQ(rtl[i], mirrored) << c.name << ", child " << i;
    }
  }
}

// A leaf whose size changes while it is first measured (its font arrived,
// say), which invalidates it there and then; every call answers a larger size.
class ChangesWhileMeasured final : public NodeLayout {
 public:
  Size measure(LayoutCx& cx, std::span<const NodeId>, Proposal) const override {
    if (++calls == 1) cx.tree.invalidate_layout(cx.node);
    return {10.0 * calls, 10.0 * calls};
  }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
  mutable int calls = 0;
};

TEST(AwkwardSizes, ANodeInvalidatedWhileMeasuredIsMeasuredAgainAtTheNextPass) {
  LayoutFixture f;
  auto leaf_layout = std::make_shared<ChangesWhileMeasured>();
  NodeId leaf = f.node(f.root, leaf_layout);
  f.tree->layout_if_dirty();
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(leaf).width, 20);
  f.tree->layout_if_dirty();
  EXPECT_EQ(leaf_layout->calls, 2) << "once measured again, the answer is cached";
}

// Invalidated while a boundary measures it with an open height, the
// content's change reaches the column that sized itself by the boundary.
TEST(AwkwardSizes, ContentInvalidatedWhileABoundaryFirstMeasuresItOpenReachesWhatHoldsIt) {
  LayoutFixture f;
  NodeId column = f.node(f.root, stack_layout({0, StackAlignment::Start, false}));
  NodeId scroll = f.node(column, scroll_layout({}, true), traits_with(expand_w), false, "orv.scroll", true);
  auto content = std::make_shared<ChangesWhileMeasured>();
  f.node(scroll, content);
  f.tree->layout_if_dirty();
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(scroll).height, 20);
  EXPECT_EQ(f.frame(column).height, 20);
}

// A right-to-left horizontal scroll with 400 units of content, placed at the
// given widths in turn; answers how often it was scrolled to its end.
std::size_t scrolls_to_end_at(std::initializer_list<double> widths) {
  LayoutFixture f;
  f.right_to_left();
  NodeId scroll = f.node(kDetached, scroll_layout({}, true), {}, true, "orv.scroll");
  f.probe(scroll, {400, 20});
  for (double w : widths) f.place(scroll, w, 50);
  return f.fake->calls_of("scroll_to").size();
}

TEST(AwkwardSizes, ARightToLeftScrollStartsAtItsEndEachTimeItsContentOutgrowsItAgain) {
  EXPECT_EQ(scrolls_to_end_at({300}), 1u);
  EXPECT_EQ(scrolls_to_end_at({300, 250}), 1u) << "outgrown all along";
  EXPECT_EQ(scrolls_to_end_at({300, 400, 300}), 2u) << "equal to the viewport, the content fits";
  EXPECT_EQ(scrolls_to_end_at({300, 450, 300}), 2u) << "it fitted the wider window";
  EXPECT_EQ(scrolls_to_end_at({500, 300}), 1u);
  EXPECT_EQ(scrolls_to_end_at({300, 0, 300}), 1u) << "with no width it neither fitted nor outgrew";
}

}  // namespace
}  // namespace orv_core::layout

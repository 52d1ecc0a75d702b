// The layout pass: cache keys, measure and baseline caches, invalidation,
// frames sent only on real moves, list row relayout, root resizes, popover
// sizes and the release of removed views.

#include "layout/layout_fixture.hpp"
#include "orv/core/layout/size_hooks.hpp"
#include "orv/core/layout/size_key.hpp"
#include "orv/testing/heap_use.hpp"

namespace orv_core::layout {
namespace {

constexpr double kAllOnes = 18446744073709551615.0;

// root -> a -> boundary -> c -> d -> e: e lies three levels below the boundary.
struct BoundaryChain {
  std::vector<NodeId> nodes;  // a, boundary, c, d, e
  explicit BoundaryChain(LayoutFixture& f) {
    NodeId parent = f.root;
    for (int i = 0; i < 5; ++i) {
      parent = f.node(parent, first_child_layout(), {}, false, "orv.container", i == 1);
      nodes.push_back(parent);
    }
    f.tree->layout_if_dirty();
    f.tree->invalidate_layout(nodes.back());
  }
  int count(LayoutFixture& f, std::uint8_t tree::TreeNode::*flag) const {
    int n = (f.tree->node(f.root)->*flag) ? 1 : 0;
    for (NodeId id : nodes) n += (f.tree->node(id)->*flag) ? 1 : 0;
    return n;
  }
};

// A native leaf placed at x 0 and then at `x`; answers the frames sent.
double frames_after_move(LayoutFixture& f, double x) {
  NodeId leaf = f.probe(f.root, {50, 20}, {}, std::nullopt, true);
  LayoutPass::place_node(*f.tree, leaf, {0, 0, 50, 20}, 0, 0, false);
  LayoutPass::place_node(*f.tree, leaf, {x, 0, 50, 20}, 0, 0, false);
  return static_cast<double>(f.frames_sent());
}

// A list node placed at 300 x 200 and then at (w, h); answers whether its
// rows were laid out again (the bound cells were asked for).
double list_relayout(LayoutFixture& f, double w, double h, bool empty_view) {
  int asked = 0;
  set_layout_hooks({
      .list_has_empty_view = [empty_view](const tree::Tree&, NodeId) { return empty_view; },
      .list_bound_cells = [&asked](const tree::Tree&, NodeId) {
        ++asked;
        return std::vector<std::uint64_t>{1, 2};
      },
  });
  NodeId list = f.node(f.root, native_leaf_layout(), {}, true, "orv.list");
  LayoutPass::place_node(*f.tree, list, {0, 0, 300, 200}, 0, 0, false);
  asked = 0;
  LayoutPass::place_node(*f.tree, list, {0, 0, w, h}, 0, 0, false);
  return asked;
}

// The popover size in a main window of (w, h), and the width the content
// was measured with.
Size popover_in(LayoutFixture& f, double w, double h, double* measured_width = nullptr) {
  f.tree->resize_root(w, h);
  NodeId anchor = f.probe(f.root, {10, 10});
  NodeId content = f.probe(kDetached, {1000, 1000});
  Size s = LayoutPass::popover_size(*f.tree, anchor, content);
  if (measured_width) *measured_width = *f.log(content).proposals.back().width;
  return s;
}

TEST(LayoutPass, EdgeCaseNumbers) {
  check_numbers({
      {"key of 100.04", 1000, [](LayoutFixture&) { return double(size_key(100.04)); }},
      {"key of 99.96", 1000, [](LayoutFixture&) { return double(size_key(99.96)); }},
      {"key of 100.06", 1001, [](LayoutFixture&) { return double(size_key(100.06)); }},
      {"key of 0.05 (half away from zero)", 1, [](LayoutFixture&) { return double(size_key(0.05)); }},
      {"key of a negative", 0, [](LayoutFixture&) { return double(size_key(-3)); }},
      {"key of NaN", 0, [](LayoutFixture&) { return double(size_key(NAN)); }},
      {"key of infinity: as absent", kAllOnes, [](LayoutFixture&) { return double(size_key(INFINITY)); }},
      {"key of 1e300: as absent", kAllOnes, [](LayoutFixture&) { return double(size_key(1e300)); }},
      {"key of absent", kAllOnes, [](LayoutFixture&) { return double(size_key(std::nullopt)); }},
      {"100.04 then 99.96: behaviour calls", 1, [](LayoutFixture& f) {
         NodeId n = f.probe(kDetached, {10, 10});
         f.measure(n, {100.04, std::nullopt});
         f.measure(n, {99.96, std::nullopt});
         return double(f.log(n).measures);
       }},
      {"... then 100.06: behaviour calls", 2, [](LayoutFixture& f) {
         NodeId n = f.probe(kDetached, {10, 10});
         for (double w : {100.04, 99.96, 100.06}) f.measure(n, {w, std::nullopt});
         return double(f.log(n).measures);
       }},
      {"five proposals: cache entries", 1, [](LayoutFixture& f) {
         NodeId n = f.probe(kDetached, {10, 10});
         for (double w : {1, 2, 3, 4, 5}) f.measure(n, {w, std::nullopt});
         return double(f.tree->node(n)->measure_cache.size());
       }},
      {"invalidation below a boundary: nodes needing layout", 6, [](LayoutFixture& f) {
         return double(BoundaryChain(f).count(f, &tree::TreeNode::needs_layout));
       }},
      {"... nodes needing measure (e, d, c and the boundary)", 4, [](LayoutFixture& f) {
         return double(BoundaryChain(f).count(f, &tree::TreeNode::needs_measure));
       }},
      {"moved by 0.2: frames sent", 1, [](LayoutFixture& f) { return frames_after_move(f, 0.2); }},
      {"moved by 0.2: the new frame is stored", 0.2, [](LayoutFixture& f) {
         frames_after_move(f, 0.2);
         return f.frame(f.tree->node(f.root)->children.back()).x;
       }},
      {"moved by 0.2 eight times: frames sent", 5, [](LayoutFixture& f) {
         NodeId leaf = f.probe(f.root, {50, 20}, {}, std::nullopt, true);
         for (int i = 0; i <= 8; ++i) LayoutPass::place_node(*f.tree, leaf, {0, 0, 50 + 0.2 * i, 20}, 0, 0, false);
         return double(f.frames_sent());
       }},
      {"moved by 0.3: frames sent", 2, [](LayoutFixture& f) { return frames_after_move(f, 0.3); }},
      {"moved by NaN: frames sent", 2, [](LayoutFixture& f) { return frames_after_move(f, NAN); }},
      {"list 300 -> 400 wide: rows laid out", 1, [](LayoutFixture& f) { return list_relayout(f, 400, 200, false); }},
      {"list only taller: rows kept", 0, [](LayoutFixture& f) { return list_relayout(f, 300, 400, false); }},
      {"list only taller with an empty view: rows laid out", 1, [](LayoutFixture& f) { return list_relayout(f, 300, 400, true); }},
      {"list resized by 0.2: rows kept", 0, [](LayoutFixture& f) { return list_relayout(f, 300.2, 200.2, true); }},
      {"resize_root to the current size: dirty", 0, [](LayoutFixture& f) {
         f.tree->layout_if_dirty();
         f.tree->resize_root(800, 600);
         return double(f.tree->layout_dirty());
       }},
      {"resize_root with NaN twice: dirty each time", 2, [](LayoutFixture& f) {
         int dirty = 0;
         for (int i = 0; i < 2; ++i) {
           f.tree->layout_if_dirty();
           f.tree->resize_root(NAN, 600);
           dirty += f.tree->layout_dirty();
         }
         return double(dirty);
       }},
      {"popover in 200 x 100: width", 176, [](LayoutFixture& f) { return popover_in(f, 200, 100).width; }},
      {"popover in 200 x 100: height", 76, [](LayoutFixture& f) { return popover_in(f, 200, 100).height; }},
      {"popover in 200 x 100: content measured with", 176, [](LayoutFixture& f) {
         double w = 0;
         popover_in(f, 200, 100, &w);
         return w;
       }},
      {"popover in 2000 x 1000: width", 320, [](LayoutFixture& f) { return popover_in(f, 2000, 1000).width; }},
      {"popover in 10 x 10: at least 1", 1, [](LayoutFixture& f) { return popover_in(f, 10, 10).height; }},
  });
}

TEST(LayoutPass, RemovedViewsAreReleasedAtTheNextPass) {
  LayoutFixture f;
  NodeId leaf = f.probe(f.root, {10, 10}, {}, std::nullopt, true);
  NativeHandle view = *f.tree->native_view(leaf);
  f.tree->layout_if_dirty();
  f.tree->remove_node(leaf);
  EXPECT_TRUE(f.fake->disposed().empty());
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.fake->disposed(), std::vector<NativeHandle>{view});
  // A pass that is not due does nothing at all.
  f.fake->clear_calls();
  f.tree->layout_if_dirty();
  EXPECT_TRUE(f.fake->calls().empty());
}

TEST(LayoutPass, PassMeasuresAndPlacesEveryWindowRoot) {
  LayoutFixture f;
  NodeId stack = f.node(f.root, stack_layout({10, StackAlignment::Start, false}));
  NodeId a = f.probe(stack, {100, 20}, {}, std::nullopt, true);
  NodeId b = f.probe(stack, {100, 30}, {}, std::nullopt, true);
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(a), (Rect{0, 0, 100, 20}));
  EXPECT_EQ(f.frame(b), (Rect{0, 30, 100, 30}));
  EXPECT_EQ(f.frames_sent(), 2u);  // the root's own view is sized by its window
  EXPECT_FALSE(f.tree->node(stack)->needs_layout);

  // A second pass over an unchanged tree costs no backend call and no
  // behaviour call.
  const int measures = f.log(a).measures;
  f.fake->clear_calls();
  f.tree->invalidate_layout(f.root);
  f.tree->layout_if_dirty();
  EXPECT_TRUE(f.fake->calls().empty());
  EXPECT_EQ(f.log(a).measures, measures);
}

TEST(LayoutPass, RelayoutPlacesOnlyTheChangedPath) {
  LayoutFixture f;
  NodeId column = f.node(f.root, stack_layout({0, StackAlignment::Start, false}));
  NodeId row_a = f.node(column, stack_layout({0, StackAlignment::Start, true}));
  NodeId row_b = f.node(column, stack_layout({0, StackAlignment::Start, true}));
  NodeId a1 = f.probe(row_a, {10, 10}, {}, std::nullopt, true);
  NodeId a2 = f.probe(row_a, {10, 10}, {}, std::nullopt, true);
  NodeId b1 = f.probe(row_b, {10, 10}, {}, std::nullopt, true);
  f.tree->layout_if_dirty();
  const int measured = f.log(b1).measures;
  f.tree->invalidate_layout(a1);
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.log(a1).places, 2);
  EXPECT_EQ(f.log(a2).places, 1) << "a sibling at an unchanged frame is not placed again";
  EXPECT_EQ(f.log(b1).places, 1);
  EXPECT_EQ(f.log(b1).measures, measured);

  // A new application direction places everything again, mirrored.
  f.right_to_left();
  f.tree->mark_layout_dirty();
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.log(b1).places, 2);
  // Mirrored at every level: the 20-wide column at the root's right edge.
  EXPECT_EQ(f.frame(a1).x, 790);
  EXPECT_EQ(f.frame(a2).x, 780);
}

TEST(LayoutPass, NonNativeContainersOffsetTheirChildren) {
  LayoutFixture f;
  NodeId pad = f.node(f.root, padding_layout({5, 7, 0, 0}));
  NodeId inner = f.node(pad, padding_layout({3, 2, 0, 0}));
  NodeId leaf = f.probe(inner, {10, 10}, {}, std::nullopt, true);
  f.tree->layout_if_dirty();
  // Frames are in the space of the nearest native view (the root).
  EXPECT_EQ(f.frame(leaf), (Rect{9, 8, 10, 10}));
}

TEST(LayoutPass, BaselinesAreCachedUntilRemeasured) {
  LayoutFixture f;
  NodeId n = f.probe(f.root, {10, 10}, {}, 7);
  // While the node needs measuring the cache is bypassed.
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, n, 10, 10), 7);
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, n, 10, 10), 7);
  EXPECT_EQ(f.log(n).baselines, 2);
  f.measure(n, {});
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, n, 10.04, 10), 7);
  EXPECT_EQ(f.log(n).baselines, 2);
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, n, 20, 10), 7);
  EXPECT_EQ(f.log(n).baselines, 3);
  // Native leaves ask the backend; a negative offset means no baseline.
  f.fake->native_baselines["orv.label"] = 11;
  f.fake->native_baselines["orv.button"] = -1;
  NodeId label = f.node(f.root, native_leaf_layout(), {}, true, "orv.label");
  NodeId button = f.node(f.root, native_leaf_layout(), {}, true, "orv.button");
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, label, 50, 20), 11);
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, button, 50, 20), std::nullopt);
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, kDetached, 50, 20), std::nullopt);
}

// A baseline-aligned row whose first child is a column: the column's
// content changes to one of the same size with another baseline.
TEST(LayoutPass, ChangedContentOfTheSameSizeGivesItsNewBaseline) {
  LayoutFixture f;
  NodeId row = f.node(f.root, stack_layout({0, StackAlignment::Baseline, true}));
  NodeId column = f.node(row, stack_layout({0, StackAlignment::Start, false}));
  NodeId old_text = f.probe(column, {40, 20}, {}, 15);
  f.probe(row, {40, 30}, {}, 20);
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(column).y, 5);

  f.tree->remove_node(old_text);
  f.probe(column, {40, 20}, {}, 5);
  f.tree->layout_if_dirty();
  EXPECT_EQ(LayoutPass::node_baseline(*f.tree, column, 40, 20), 5);
  EXPECT_EQ(f.frame(column).y, 15) << "placed by the baseline its content has now";
}

// The same inside a fixed-size frame, a layout boundary: the frame keeps its
// size, but what wraps it takes its content's new baseline.
TEST(LayoutPass, ABaselineChangedInsideALayoutBoundaryReachesTheRow) {
  LayoutFixture f;
  NodeId row = f.node(f.root, stack_layout({0, StackAlignment::Baseline, true}));
  NodeId wrapper = f.node(row, padding_layout({}));
  NodeId frame = f.node(wrapper, fixed_size_layout(40, 20), {}, false, "orv.container", true);
  NodeId column = f.node(frame, stack_layout({0, StackAlignment::Start, false}));
  NodeId old_text = f.probe(column, {40, 20}, {}, 15);
  f.probe(row, {40, 30}, {}, 20);
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(wrapper).y, 5);

  f.tree->remove_node(old_text);
  f.probe(column, {40, 20}, {}, 5);
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.frame(wrapper).y, 15);
}

TEST(LayoutPass, FrameChangesReachSizeHooksAndCanvases) {
  LayoutFixture f;
  std::vector<std::pair<double, double>> canvas_sizes;
  set_layout_hooks({.canvas_resized = [&](NodeId, double w, double h) { canvas_sizes.push_back({w, h}); }});
  NodeId canvas = f.node(f.root, native_leaf_layout(), {}, true, "orv.canvas");
  std::vector<std::pair<double, double>> hook_sizes;
  layout_attach_node_state(canvas, std::make_shared<const std::function<std::optional<tree::AnyValue>(double, double)>>(
                                       [&](double w, double h) -> std::optional<tree::AnyValue> {
                                         hook_sizes.push_back({w, h});
                                         return tree::AnyValue::of(int{1});
                                       }));
  LayoutPass::place_node(*f.tree, canvas, {0, 0, 40, 30}, 0, 0, false);
  LayoutPass::place_node(*f.tree, canvas, {0, 0, 40.1, 30}, 0, 0, false);  // below the threshold
  EXPECT_EQ(hook_sizes, (std::vector<std::pair<double, double>>{{40, 30}}));
  EXPECT_EQ(canvas_sizes, hook_sizes);
  EXPECT_EQ(f.fake->updates().size(), 1u);
  // Removing the node drops its hook at the next pass.
  f.tree->remove_node(canvas);
  f.tree->layout_if_dirty();
  EXPECT_EQ(size_hook_of(canvas), std::nullopt);
}

// A leaf of a fixed size and baseline that records nothing, so that what a
// pass takes from the heap is the pass's own.
class QuietLeaf final : public NodeLayout {
 public:
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal p) const override {
    ++measures;
    return {p.width ? std::fmin(30.0, *p.width) : 30.0, 12};
  }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
  std::optional<double> baseline(LayoutCx&, std::span<const NodeId>, double, double) const override {
    return 9;
  }
  mutable int measures = 0;
};

// Measuring and placing work from lists kept from one call to the next: once
// they have grown, a pass that measures and places every node again takes
// nothing from the heap.
TEST(LayoutPass, APassOverMeasuredStacksTakesNothingFromTheHeap) {
  LayoutFixture f;
  NodeId column = f.node(f.root, stack_layout({4, StackAlignment::Start, false}));
  const auto leaf = std::make_shared<QuietLeaf>();
  for (int r = 0; r < 3; ++r) {
    NodeId row = f.node(column, stack_layout({2, StackAlignment::Baseline, true}));
    for (int i = 0; i < 4; ++i) {
      LayoutTraits traits;
      traits.expand_width = i == 1 ? 1 : 0;
      traits.spacer = i == 3 ? 1 : 0;
      f.node(row, leaf, traits);
    }
  }
  LayoutTraits remaining;
  remaining.fill_remaining_height = 1;
  f.node(column, leaf, remaining);
  f.tree->layout_if_dirty();
  f.tree->invalidate_all_layout();
  const int measured_before = leaf->measures;
  std::size_t allocations = 0;
  {
    const orv::testing::HeapUse counted;
    f.tree->layout_if_dirty();
    allocations = counted.allocations();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_GE(leaf->measures - measured_before, 10) << "every leaf was measured again";
}

TEST(LayoutPass, InvalidateAllRemeasuresEverything) {
  LayoutFixture f;
  NodeId n = f.probe(f.root, {10, 10});
  f.tree->layout_if_dirty();
  f.tree->invalidate_all_layout();
  EXPECT_TRUE(f.tree->layout_dirty());
  f.tree->layout_if_dirty();
  EXPECT_EQ(f.log(n).measures, 2);
}

}  // namespace
}  // namespace orv_core::layout

namespace orv_core::layout {
namespace {

TEST(LayoutPass, FramesTakeTheNearestAnimationUnlessMotionIsReduced) {
  LayoutFixture f;
  bool reduce = false;
  tree::ShellHooks hooks;
  hooks.reduce_motion = [&] { return reduce; };
  f.tree->set_shell_hooks(std::move(hooks));
  NodeId animated = f.node(f.root, first_child_layout());
  f.tree->set_node_animation(animated, orv_spec::Animation{});
  NodeId leaf = f.probe(animated, {10, 10}, {}, std::nullopt, true);
  const std::string h = std::to_string(*f.tree->native_view(leaf));
  LayoutPass::place_node(*f.tree, leaf, {0, 0, 10, 10}, 0, 0, false);
  reduce = true;
  LayoutPass::place_node(*f.tree, leaf, {5, 0, 10, 10}, 0, 0, false);
  EXPECT_EQ(f.fake->calls_of("set_view_frame"),
            (std::vector<std::string>{"set_view_frame(" + h + ", 0 0 10 10, animated)",
                                      "set_view_frame(" + h + ", 5 0 10 10, still)"}));
}

}  // namespace
}  // namespace orv_core::layout

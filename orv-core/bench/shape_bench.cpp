// The tree at sizes screens reach: one stack 100 to 10,000 leaves wide, and
// a chain of containers 10 to 1,000 deep. For each: the first layout, a
// relayout after one leaf changed size, and removing the whole subtree.
// Per ten times the nodes each should cost about ten times more; the
// relayout of the chain should grow with the depth only.

#include <benchmark/benchmark.h>

#include <memory>

#include <fmt/format.h>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/tree/tree.hpp"
#include "quiet_backend.hpp"

namespace orv_core::layout {
namespace {

using bench::QuietBackend;

// The width is shared with the benchmark, which can change it after the node has taken the layout.
// Writing it tells the tree nothing, so invalidate_layout has to follow.
class ResizableLeaf final : public NodeLayout {
 public:
  explicit ResizableLeaf(std::shared_ptr<double> width) : width_(std::move(width)) {}
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal) const override { return {*width_, 20}; }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}

 private:
  std::shared_ptr<double> width_;
};

enum Shape { kWide, kDeep };

struct ShapedTree {
  // In the wide shape `count` is the number of leaves under `top`. In the deep shape it is the
  // number of containers, `top` included, with one leaf below the last: a count of 10 makes eleven
  // nodes under the main root.
  ShapedTree(Shape shape, std::int64_t count) {
    auto owned = std::make_unique<QuietBackend>();
    NativeHandle root_view = owned->make_root_view();
    tree = std::make_unique<tree::Tree>(std::move(owned), root_view, 1600, 1200);
    const orv_reactive::Scope scope = orv_reactive::Scope::root();
    auto container = [&] {
      return tree->create_node("orv.container", {}, stack_layout({2, StackAlignment::Start, false}), {},
                               false, false, scope);
    };
    auto leaf = [&] {
      // Each call replaces `width`, so it belongs to the newest leaf only. The caller must copy it
      // to `changed_width` before making another leaf.
      width = std::make_shared<double>(10);
      return tree->create_node("orv.label", {}, std::make_shared<ResizableLeaf>(width), {}, true, false,
                               scope);
    };
    top = container();
    tree->append_child(tree->main_root(), top);
    if (shape == kWide) {
      // With 100 leaves the changed one is number 50 counting from 0, which leaves 49 siblings
      // after it to move.
      for (std::int64_t i = 0; i < count; ++i) {
        const NodeId id = leaf();
        tree->append_child(top, id);
        // The middle leaf: widening it moves half the siblings.
        if (i == count / 2) changed = id, changed_width = width;
      }
    } else {
      NodeId parent = top;
      // Starts at 1 because `top` is already the first container of the chain.
      for (std::int64_t i = 1; i < count; ++i) {
        const NodeId id = container();
        tree->append_child(parent, id);
        parent = id;
      }
      changed = leaf();
      changed_width = width;
      tree->append_child(parent, changed);
    }
  }

  std::unique_ptr<tree::Tree> tree;
  NodeId top;
  NodeId changed;
  std::shared_ptr<double> width;
  std::shared_ptr<double> changed_width;
};

// The time covers the backend, the tree and all its nodes, but no layout. Tearing down is paused
// out.
void BM_Build(benchmark::State& state, Shape shape) {
  for (auto _ : state) {
    auto t = std::make_unique<ShapedTree>(shape, state.range(0));
    benchmark::DoNotOptimize(t->top);
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// The constructor never lays the tree out, so the timed call is the first layout. That needs a
// fresh tree for each iteration.
void BM_FirstLayoutOfShape(benchmark::State& state, Shape shape) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<ShapedTree>(shape, state.range(0));
    state.ResumeTiming();
    t->tree->layout_if_dirty();
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

// One tree serves all iterations. The layout before the loop keeps the first, full pass out of the
// timing, and switching between 10 and 14 makes each iteration a real change of size.
void BM_RelayoutOneLeaf(benchmark::State& state, Shape shape) {
  ShapedTree t(shape, state.range(0));
  t.tree->layout_if_dirty();
  for (auto _ : state) {
    *t.changed_width = *t.changed_width == 10 ? 14 : 10;
    // The new width must be written before this, and the layout run after it.
    t.tree->invalidate_layout(t.changed);
    t.tree->layout_if_dirty();
  }
  state.SetComplexityN(state.range(0));
}

void BM_RemoveSubtree(benchmark::State& state, Shape shape) {
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<ShapedTree>(shape, state.range(0));
    // Laid out while the timer is paused, so the removal starts from a tree that has had its
    // layout.
    t->tree->layout_if_dirty();
    state.ResumeTiming();
    // `top` holds the whole shape, so this single call removes everything the constructor added.
    t->tree->remove_node(t->top);
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  // Complexity() in register_all fits the growth curve to this size, so without it there is
  // nothing to fit against.
  state.SetComplexityN(state.range(0));
}

void register_all() {
  using Fn = void (*)(benchmark::State&, Shape);
  const std::pair<const char*, Fn> ops[] = {{"Build", BM_Build},
                                            {"FirstLayout", BM_FirstLayoutOfShape},
                                            {"RelayoutOneLeaf", BM_RelayoutOneLeaf},
                                            {"RemoveSubtree", BM_RemoveSubtree}};
  // Wide shapes run at 100, 1,000 and 10,000, deep ones at 10, 100 and 1,000.
  for (const auto& [name, fn] : ops) {
    benchmark::RegisterBenchmark(fmt::format("BM_Wide{}", name).c_str(), fn, kWide)
        ->RangeMultiplier(10)->Range(100, 10'000)->Unit(benchmark::kMicrosecond)->Complexity();
    benchmark::RegisterBenchmark(fmt::format("BM_Deep{}", name).c_str(), fn, kDeep)
        ->RangeMultiplier(10)->Range(10, 1'000)->Unit(benchmark::kMicrosecond)->Complexity();
  }
}

// The comma expression exists for its side effect: initialising this constant registers the
// benchmarks before main runs them.
const bool registered = (register_all(), true);

}  // namespace
}  // namespace orv_core::layout

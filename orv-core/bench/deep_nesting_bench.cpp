// Layout of deeply nested stacks at depth 10, 20 and 40: each stack holds a
// text-like leaf and the next stack, in a window too small for the content,
// so every level measures its nested stack twice (whole, then shrunk to what
// is left). The cost should grow with the depth, not with 2^depth.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/tree/tree.hpp"
#include "quiet_backend.hpp"

namespace orv_core::layout {
namespace {

using bench::QuietBackend;

// Wraps like a text: 400 units of text broken to the proposed width, 20 per
// line.
class WrappingLeaf final : public NodeLayout {
 public:
  explicit WrappingLeaf(std::shared_ptr<double> length) : length_(std::move(length)) {}
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal p) const override {
    ++measures;
    const double width = p.width ? std::fmin(*length_, std::fmax(*p.width, 40.0)) : *length_;
    return {width, 20 * std::ceil(*length_ / width)};
  }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
  static inline std::int64_t measures = 0;

 private:
  std::shared_ptr<double> length_;
};

struct NestedStacks {
  NestedStacks(int depth, bool alternate) {
    auto owned = std::make_unique<QuietBackend>();
    NativeHandle root_view = owned->make_root_view();
    tree = std::make_unique<tree::Tree>(std::move(owned), root_view, 300, 200);
    const orv_reactive::Scope scope = orv_reactive::Scope::root();
    NodeId parent = tree->main_root();
    for (int level = 0; level < depth; ++level) {
      const bool horizontal = alternate && level % 2 == 1;
      NodeId stack = tree->create_node("orv.container", {}, stack_layout({4, StackAlignment::Start, horizontal}),
                                       {}, false, false, scope);
      tree->append_child(parent, stack);
      auto length = std::make_shared<double>(400);
      NodeId leaf = tree->create_node("orv.label", {}, std::make_shared<WrappingLeaf>(length), {},
                                      true, false, scope);
      tree->append_child(stack, leaf);
      deepest_leaf = leaf;
      deepest_length = length;
      parent = stack;
    }
  }

  std::unique_ptr<tree::Tree> tree;
  NodeId deepest_leaf;
  std::shared_ptr<double> deepest_length;
};

void first_layout(benchmark::State& state, bool alternate) {
  const int depth = static_cast<int>(state.range(0));
  WrappingLeaf::measures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<NestedStacks>(depth, alternate);
    state.ResumeTiming();
    t->tree->layout_if_dirty();
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  state.counters["leaf_measures"] =
      static_cast<double>(WrappingLeaf::measures) / static_cast<double>(state.iterations());
}

void relayout_deepest(benchmark::State& state, bool alternate) {
  NestedStacks t(static_cast<int>(state.range(0)), alternate);
  t.tree->layout_if_dirty();
  WrappingLeaf::measures = 0;
  for (auto _ : state) {
    *t.deepest_length = *t.deepest_length == 400 ? 480 : 400;
    t.tree->invalidate_layout(t.deepest_leaf);
    t.tree->layout_if_dirty();
  }
  state.counters["leaf_measures"] =
      static_cast<double>(WrappingLeaf::measures) / static_cast<double>(state.iterations());
}

void BM_DeepColumnsFirstLayout(benchmark::State& state) { first_layout(state, false); }
void BM_DeepRowsAndColumnsFirstLayout(benchmark::State& state) { first_layout(state, true); }
void BM_DeepColumnsRelayout(benchmark::State& state) { relayout_deepest(state, false); }
void BM_DeepRowsAndColumnsRelayout(benchmark::State& state) { relayout_deepest(state, true); }

BENCHMARK(BM_DeepColumnsFirstLayout)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepRowsAndColumnsFirstLayout)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepColumnsRelayout)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepRowsAndColumnsRelayout)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv_core::layout

// Layout of deeply nested stacks at depth 10, 20 and 40: each stack holds a
// text-like leaf and the next stack. `to_depth_10` is the time against depth
// 10, laid out as many times in the same run; `leaf_measures` counts the
// leaves' measures per layout.
//
// Columns alone grow with the depth. Rows and columns alternating, in a
// window too small for the content, grow with its square. Their content
// overflows, so each stack is placed at a frame other than the proposal it
// was measured with, and placing derives its children's sizes anew for that
// frame: its nested stack is offered a width or height no measure asked
// for and, as its content overflows that too, offers its own nested stack a
// new one, and so on down, for as long as the content overflows (the wider
// the deeper the tree). Each level starts one such run, and every proposal
// of it is a distinct one whose answer the layout uses, so no measure cache
// can take them away. In a window that holds the content, the nested
// stack's content fits the new proposal, the run stops at the next level,
// and the alternating stacks grow with the depth again.

#include <benchmark/benchmark.h>

#include <chrono>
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

template <class F>
double seconds_of(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Shape {
  bool alternate = false;  // rows between the columns
  bool roomy = false;      // a window that holds the content
};

struct NestedStacks {
  NestedStacks(int depth, Shape shape) {
    auto owned = std::make_unique<QuietBackend>();
    NativeHandle root_view = owned->make_root_view();
    const double width = shape.roomy ? 100'000 : 300;
    const double height = shape.roomy ? 100'000 : 200;
    tree = std::make_unique<tree::Tree>(std::move(owned), root_view, width, height);
    const orv_reactive::Scope scope = orv_reactive::Scope::root();
    NodeId parent = tree->main_root();
    for (int level = 0; level < depth; ++level) {
      const bool horizontal = shape.alternate && level % 2 == 1;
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

  // Seconds for one layout after the deepest leaf's text changed length.
  double relayout_deepest() {
    *deepest_length = *deepest_length == 400 ? 480 : 400;
    tree->invalidate_layout(deepest_leaf);
    return seconds_of([this] { tree->layout_if_dirty(); });
  }

  std::unique_ptr<tree::Tree> tree;
  NodeId deepest_leaf;
  std::shared_ptr<double> deepest_length;
};

constexpr int kBaselineDepth = 10;

// Seconds for the first layout of a new tree, built and dropped untimed.
double first_layout_of(int depth, Shape shape) {
  NestedStacks t(depth, shape);
  return seconds_of([&t] { t.tree->layout_if_dirty(); });
}

void report(benchmark::State& state, std::int64_t leaf_measures, double seconds, double baseline_seconds) {
  const auto layouts = static_cast<double>(state.iterations());
  state.counters["leaf_measures"] = static_cast<double>(leaf_measures) / layouts;
  state.counters["to_depth_10"] = seconds / baseline_seconds;
}

void first_layout(benchmark::State& state, Shape shape) {
  const int depth = static_cast<int>(state.range(0));
  WrappingLeaf::measures = 0;
  double seconds = 0;
  for (auto _ : state) {
    const double s = first_layout_of(depth, shape);
    state.SetIterationTime(s);
    seconds += s;
  }
  const std::int64_t leaf_measures = WrappingLeaf::measures;
  double baseline = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    baseline += first_layout_of(kBaselineDepth, shape);
  report(state, leaf_measures, seconds, baseline);
}

void relayout_deepest(benchmark::State& state, Shape shape) {
  NestedStacks t(static_cast<int>(state.range(0)), shape);
  t.tree->layout_if_dirty();
  WrappingLeaf::measures = 0;
  double seconds = 0;
  for (auto _ : state) {
    const double s = t.relayout_deepest();
    state.SetIterationTime(s);
    seconds += s;
  }
  const std::int64_t leaf_measures = WrappingLeaf::measures;
  NestedStacks baseline_tree(kBaselineDepth, shape);
  baseline_tree.tree->layout_if_dirty();
  double baseline = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    baseline += baseline_tree.relayout_deepest();
  report(state, leaf_measures, seconds, baseline);
}

constexpr Shape kColumns{};
constexpr Shape kRowsAndColumns{.alternate = true};
constexpr Shape kRoomyRowsAndColumns{.alternate = true, .roomy = true};

void BM_DeepColumnsFirstLayout(benchmark::State& state) { first_layout(state, kColumns); }
void BM_DeepRowsAndColumnsFirstLayout(benchmark::State& state) { first_layout(state, kRowsAndColumns); }
void BM_DeepRoomyRowsAndColumnsFirstLayout(benchmark::State& state) {
  first_layout(state, kRoomyRowsAndColumns);
}
void BM_DeepColumnsRelayout(benchmark::State& state) { relayout_deepest(state, kColumns); }
void BM_DeepRowsAndColumnsRelayout(benchmark::State& state) { relayout_deepest(state, kRowsAndColumns); }
void BM_DeepRoomyRowsAndColumnsRelayout(benchmark::State& state) {
  relayout_deepest(state, kRoomyRowsAndColumns);
}

void depths(benchmark::internal::Benchmark* b) {
  b->Arg(10)->Arg(20)->Arg(40)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DeepColumnsFirstLayout)->Apply(depths);
BENCHMARK(BM_DeepRowsAndColumnsFirstLayout)->Apply(depths);
BENCHMARK(BM_DeepRoomyRowsAndColumnsFirstLayout)->Apply(depths);
BENCHMARK(BM_DeepColumnsRelayout)->Apply(depths);
BENCHMARK(BM_DeepRowsAndColumnsRelayout)->Apply(depths);
BENCHMARK(BM_DeepRoomyRowsAndColumnsRelayout)->Apply(depths);

}  // namespace
}  // namespace orv_core::layout

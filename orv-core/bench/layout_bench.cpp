// The layout pass over native leaves in nested stacks, ten children per
// stack, rows and columns alternating: 100, 1,000 and 10,000 leaves. The
// first layout grows with the tree; a relayout after one leaf changed size
// must grow with the changed path (and the siblings it moves) instead.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_core::layout {
namespace {

// Native views and frames cost nothing here, so the numbers are the pass's own.
class FrameCountingBackend final : public orv::testing::FakeBackend {
 public:
  NativeHandle create_view(std::string_view, const tree::AnyValue&, std::uint64_t) override {
    return ++next_;
  }
  void attach_native(NativeHandle, NativeHandle, std::size_t) override {}
  void set_view_frame(NativeHandle, Rect, const Animation&) override { ++frames; }
  std::size_t frames = 0;

 private:
  NativeHandle next_ = 1'000'000;
};

// A leaf whose natural width a benchmark can change.
class MeasureCountingLeaf final : public NodeLayout {
 public:
  explicit MeasureCountingLeaf(std::shared_ptr<double> width) : width_(std::move(width)) {}
  Size measure(LayoutCx&, std::span<const NodeId>, Proposal) const override {
    ++measures;
    return {*width_, 20};
  }
  void place(LayoutCx&, std::span<const NodeId>, Rect) const override {}
  static inline std::int64_t measures = 0;

 private:
  std::shared_ptr<double> width_;
};

struct StackTree {
  explicit StackTree(int levels) : levels(levels) {
    auto owned = std::make_unique<FrameCountingBackend>();
    backend = owned.get();
    NativeHandle root_view = backend->make_root_view();
    tree = std::make_unique<tree::Tree>(std::move(owned), root_view, 1600, 1200);
    // A window root lays out its first child only.
    NodeId top = tree->create_node("orv.container", {}, stack_layout({2, StackAlignment::Start, false}),
                                   {}, false, false, orv_reactive::Scope::root());
    tree->append_child(tree->main_root(), top);
    build(top, 1);
  }

  void build(NodeId parent, int depth) {
    const orv_reactive::Scope scope = orv_reactive::Scope::root();
    for (int i = 0; i < 10; ++i) {
      NodeId id;
      if (depth == levels) {
        auto width = std::make_shared<double>(10);
        id = tree->create_node("orv.label", {}, std::make_shared<MeasureCountingLeaf>(width), {}, true,
                               false, scope);
        // The last leaf: widening it moves no sibling at any level, so
        // only its path has new frames.
        changed_leaf = id;
        changed_width = width;
      } else {
        StackState state{2, StackAlignment::Start, depth % 2 == 1};  // rows under columns
        id = tree->create_node("orv.container", {}, stack_layout(state), {}, false, false, scope);
      }
      tree->append_child(parent, id);
      if (depth < levels) build(id, depth + 1);
    }
  }

  int levels;
  FrameCountingBackend* backend = nullptr;
  std::unique_ptr<tree::Tree> tree;
  NodeId changed_leaf;
  std::shared_ptr<double> changed_width;
};

void BM_FirstLayout(benchmark::State& state) {
  const auto leaves = static_cast<std::int64_t>(std::pow(10, state.range(0)));
  MeasureCountingLeaf::measures = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto t = std::make_unique<StackTree>(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    t->tree->layout_if_dirty();
    benchmark::DoNotOptimize(t->backend->frames);
    state.PauseTiming();
    t.reset();  // tearing the tree down is not the pass's cost
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * leaves);
  // The measure caches keep this near the number of distinct proposals.
  state.counters["leaf_measures_per_leaf"] =
      static_cast<double>(MeasureCountingLeaf::measures) / static_cast<double>(state.iterations() * leaves);
}
BENCHMARK(BM_FirstLayout)->DenseRange(2, 4)->Unit(benchmark::kMicrosecond);

void BM_RelayoutAfterOneLeafResized(benchmark::State& state) {
  StackTree t(static_cast<int>(state.range(0)));
  t.tree->layout_if_dirty();
  double width = 10;
  std::size_t frames_before = t.backend->frames;
  for (auto _ : state) {
    width = width == 10 ? 14 : 10;
    *t.changed_width = width;
    t.tree->invalidate_layout(t.changed_leaf);
    t.tree->layout_if_dirty();
  }
  state.counters["frames_per_relayout"] = benchmark::Counter(
      static_cast<double>(t.backend->frames - frames_before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RelayoutAfterOneLeafResized)->DenseRange(2, 4)->Unit(benchmark::kMicrosecond);

void BM_InvalidateAllLayout(benchmark::State& state) {
  StackTree t(4);
  t.tree->layout_if_dirty();
  for (auto _ : state) {
    t.tree->invalidate_all_layout();
    t.tree->layout_if_dirty();
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_InvalidateAllLayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv_core::layout

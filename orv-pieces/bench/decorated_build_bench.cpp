// What decorating costs at build: 1,000 labels given three modifiers
// (padding, expand, id) against 1,000 bare labels, in time and in
// allocations per label ("allocs_per_label"). Each modifier should cost its
// wrapper's box and its decorator, and each decorated build one cell and
// one boxed inner piece, besides the nodes the decorators add.

#include <benchmark/benchmark.h>

#include <thread>

#include "alloc_counter.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/reactive.hpp"

namespace {

constexpr int kDecoratedLabels = 1'000;

template <class Build>
void build_labels(benchmark::State& state, Build build) {
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    std::size_t allocated = 0;
    for (auto _ : state) {
      const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
      const orv_pieces::NodeId stack =
          orv_pieces::build_native_node(h.root_ctx(), "orv.container",
                                        orv_core::tree::AnyValue::of(orv_core::tree::ContainerProps{}));
      const std::size_t before = bench::allocations();
      orv_reactive::with_scope(scope, [&] {
        for (int i = 0; i < kDecoratedLabels; ++i) build({stack});
      });
      allocated += bench::allocations() - before;
      state.PauseTiming();
      scope.dispose();
      orv_core::shell::tree_remove(stack);
      state.ResumeTiming();
    }
    state.counters["allocs_per_label"] =
        static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * kDecoratedLabels);
  }).join();
}

void BM_BareLabels(benchmark::State& state) {
  build_labels(state, [](orv_pieces::BuildCtx ctx) {
    orv_pieces::leaves::LabelPiece("Paris").build(ctx);
  });
}

void BM_LabelsWithThreeModifiers(benchmark::State& state) {
  build_labels(state, [](orv_pieces::BuildCtx ctx) {
    orv_pieces::dress(orv_pieces::leaves::LabelPiece("Paris")).padding(12).expand(2).id("city").build(ctx);
  });
}

BENCHMARK(BM_BareLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsWithThreeModifiers)->Unit(benchmark::kMillisecond);

}  // namespace

// What the catalogue's pieces cost over the nodes they make: building and
// disposing 1,000 labels and 1,000 buttons (each with a click action)
// against direct tree calls creating the same nodes with the same props
// and removing them. The ratio of the two is the pieces' own overhead:
// reading sources, props records, handler and effect bookkeeping.

#include <benchmark/benchmark.h>

#include <thread>

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/reactive.hpp"

namespace {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
constexpr int kEach = 1'000;

template <class Build>
void build_and_dispose(benchmark::State& state, Build build) {
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    for (auto _ : state) {
      const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
      const orv_pieces::NodeId stack = orv_pieces::build_native_node(
          h.root_ctx(), "orv.container", tree::AnyValue::of(tree::ContainerProps{}));
      orv_reactive::with_scope(scope, [&] {
        for (int i = 0; i < kEach; ++i) build(orv_pieces::BuildCtx{stack});
      });
      scope.dispose();
      shell::tree_remove(stack);
    }
    state.SetItemsProcessed(state.iterations() * kEach * 2);
  }).join();
}

void BM_DirectTreeCalls(benchmark::State& state) {
  build_and_dispose(state, [](orv_pieces::BuildCtx ctx) {
    tree::LabelProps label;
    label.text = "Paris";
    orv_pieces::build_native_node(ctx, "orv.label", tree::AnyValue::of(std::move(label)));
    tree::ButtonProps button;
    button.title = "Go";
    orv_pieces::build_native_node(ctx, "orv.button", tree::AnyValue::of(std::move(button)));
  });
}

void BM_LabelAndButtonPieces(benchmark::State& state) {
  build_and_dispose(state, [](orv_pieces::BuildCtx ctx) {
    orv_pieces::leaves::LabelPiece("Paris").build(ctx);
    orv_pieces::leaves::ButtonPiece("Go").on_click([] {}).build(ctx);
  });
}

BENCHMARK(BM_DirectTreeCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelAndButtonPieces)->Unit(benchmark::kMillisecond);

}  // namespace

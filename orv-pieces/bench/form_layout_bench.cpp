// The first layout of a form whose rows share one label column, until it
// settles, for 100 and 4,000 rows: labels that grow row by row, so that
// every row widens the column, against the same rows with the widest label
// first, where the first row settles the column. Both report ns per row
// ("ns_per_row"), which should neither grow with the rows nor depend much
// on the order.

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/forms/form_row_layout.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace {

namespace forms = orv_pieces::forms;
namespace layout = orv_core::layout;
using orv_pieces::NodeId;

constexpr double kRowWidth = 400;

// A row side by side: a label from 80 to 120 wide (by `share`, 0 to 1) and
// a 100-wide control, which fits beside the widest column.
void build_row(NodeId stack, const std::shared_ptr<forms::FormContext>& form, double share) {
  layout::LayoutTraits expands;
  expands.expand_width = 1;
  const NodeId row = orv_pieces::build_layout_node(
      {stack},
      std::make_shared<forms::FormRowLayout>(
          false, false, 0, std::make_shared<forms::FormRowState>(forms::FormRowState::LabelFirst), form),
      expands);
  orv_pieces::build_layout_node({row}, layout::fixed_size_layout(80 + 40 * share, 20));
  orv_pieces::build_layout_node({row}, layout::fixed_size_layout(100, 20));
}

void lay_out_form(benchmark::State& state, bool widest_first) {
  const auto rows = static_cast<int>(state.range(0));
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    for (auto _ : state) {
      state.PauseTiming();
      auto form = std::make_shared<forms::FormContext>();
      const NodeId stack = orv_pieces::build_layout_node(
          h.root_ctx(), layout::stack_layout({0, layout::StackAlignment::Start, false}));
      for (int i = 0; i < rows; ++i) {
        const double share = static_cast<double>(i) / (rows - 1);
        build_row(stack, form, widest_first ? 1 - share : share);
      }
      state.ResumeTiming();
      orv_pieces::testing::PieceHarness::lay_out(kRowWidth, 600);
      // And the pass a widened column may have asked for.
      orv_core::shell::tree_layout_if_dirty();
      state.PauseTiming();
      if (form->label_width != 120) state.SkipWithError("the column is not the widest label");
      orv_core::shell::tree_remove_and_layout(stack);
      state.ResumeTiming();
    }
    state.counters["ns_per_row"] =
        benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }).join();
}

void BM_FormLabelsWideningRowByRow(benchmark::State& state) { lay_out_form(state, false); }
void BM_FormWidestLabelFirst(benchmark::State& state) { lay_out_form(state, true); }

BENCHMARK(BM_FormLabelsWideningRowByRow)->Arg(100)->Arg(4'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormWidestLabelFirst)->Arg(100)->Arg(4'000)->Unit(benchmark::kMicrosecond);

}  // namespace

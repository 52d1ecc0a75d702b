// A form whose rows share one label column.
//
// Its first layout, until it settles, for 100 and 4,000 rows: labels that
// grow row by row, so that every row widens the column, against the same
// rows with the widest label first, where the first row settles the column.
// Both report ns per row ("ns_per_row"), which should neither grow with the
// rows nor depend much on the order.
//
// Its removal once laid out, for 100, 4,000 and 16,000 rows, every row
// beside the column: the whole form at once, and its rows one by one while
// the form stays, each row in a holder of its own (as a list's rows are in
// their cells) so that no removal searches the row's siblings. Each against
// the same rows outside any form, which is the tree's own share: leaving
// the form should add to it a cost per row that does not grow with the rows.

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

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
NodeId build_row(NodeId parent, const std::shared_ptr<forms::FormContext>& form, double share) {
  layout::LayoutTraits expands;
  expands.expand_width = 1;
  const NodeId row = orv_pieces::build_layout_node(
      {parent},
      std::make_shared<forms::FormRowLayout>(
          false, false, 0, std::make_shared<forms::FormRowState>(forms::FormRowState::LabelFirst), form),
      expands);
  orv_pieces::build_layout_node({row}, layout::fixed_size_layout(80 + 40 * share, 20));
  orv_pieces::build_layout_node({row}, layout::fixed_size_layout(100, 20));
  return row;
}

// A stack of `count` rows of `form`; with `in_holders`, each row in a
// holder node of its own. Answers the stack and the rows.
struct Form {
  NodeId stack;
  std::vector<NodeId> rows;
};
Form build_form(orv_pieces::testing::PieceHarness& h, const std::shared_ptr<forms::FormContext>& form,
                int count, bool widest_first, bool in_holders = false) {
  Form built{orv_pieces::build_layout_node(h.root_ctx(),
                                           layout::stack_layout({0, layout::StackAlignment::Start, false})),
             {}};
  built.rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double share = static_cast<double>(i) / (count - 1);
    const NodeId parent =
        in_holders ? orv_pieces::build_layout_node({built.stack}, layout::fill_layout()) : built.stack;
    built.rows.push_back(build_row(parent, form, widest_first ? 1 - share : share));
  }
  return built;
}

void count_rows(benchmark::State& state, int rows) {
  state.counters["ns_per_row"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void lay_out_form(benchmark::State& state, bool widest_first) {
  const auto rows = static_cast<int>(state.range(0));
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    for (auto _ : state) {
      state.PauseTiming();
      auto form = std::make_shared<forms::FormContext>();
      const NodeId stack = build_form(h, form, rows, widest_first).stack;
      state.ResumeTiming();
      orv_pieces::testing::PieceHarness::lay_out(kRowWidth, 600);
      // And the pass a widened column may have asked for.
      orv_core::shell::tree_layout_if_dirty();
      state.PauseTiming();
      if (form->label_width != 120) state.SkipWithError("the column is not the widest label");
      orv_core::shell::tree_remove_and_layout(stack);
      state.ResumeTiming();
    }
    count_rows(state, rows);
  }).join();
}

// The widest label first: every row joins the column the first row set, so
// every row is among the form's rows when it goes. Without `in_form`, the
// same rows outside any form, each its own column: the tree's share.
void remove_form(benchmark::State& state, bool one_by_one, bool in_form) {
  const auto rows = static_cast<int>(state.range(0));
  std::thread([&] {
    orv_pieces::testing::PieceHarness h;
    for (auto _ : state) {
      state.PauseTiming();
      auto form = in_form ? std::make_shared<forms::FormContext>() : nullptr;
      const Form built = build_form(h, form, rows, true, one_by_one);
      orv_pieces::testing::PieceHarness::lay_out(kRowWidth, 600);
      if (form && form->rows.size() != built.rows.size()) state.SkipWithError("a row is not beside the column");
      state.ResumeTiming();
      if (one_by_one) {
        for (NodeId row : built.rows) orv_core::shell::tree_remove(row);
      } else {
        orv_core::shell::tree_remove(built.stack);
      }
      state.PauseTiming();
      if (form && !form->rows.empty()) state.SkipWithError("a removed row is still among the form's rows");
      if (one_by_one) orv_core::shell::tree_remove(built.stack);
      orv_core::shell::tree_layout_if_dirty();
      state.ResumeTiming();
    }
    count_rows(state, rows);
  }).join();
}

void BM_FormLabelsWideningRowByRow(benchmark::State& state) { lay_out_form(state, false); }
void BM_FormWidestLabelFirst(benchmark::State& state) { lay_out_form(state, true); }
void BM_FormRemoved(benchmark::State& state) { remove_form(state, false, true); }
void BM_RowsOutsideAFormRemoved(benchmark::State& state) { remove_form(state, false, false); }
void BM_FormRowsRemovedOneByOne(benchmark::State& state) { remove_form(state, true, true); }
void BM_RowsOutsideAFormRemovedOneByOne(benchmark::State& state) { remove_form(state, true, false); }

BENCHMARK(BM_FormLabelsWideningRowByRow)->Arg(100)->Arg(4'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormWidestLabelFirst)->Arg(100)->Arg(4'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormRemoved)->Arg(100)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowsOutsideAFormRemoved)->Arg(100)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormRowsRemovedOneByOne)->Arg(100)->Arg(4'000)->Arg(16'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowsOutsideAFormRemovedOneByOne)
    ->Arg(100)
    ->Arg(4'000)
    ->Arg(16'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

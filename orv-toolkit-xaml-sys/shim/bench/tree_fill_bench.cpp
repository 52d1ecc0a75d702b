// Filling a tree view through the shim the way the backend's tree flush
// does: a clear, one add per node parent first, the end of the update, then
// the realised query for every node. Flat trees (one folder's entries) and
// deep ones (a chain of nested folders, every level expanded) of 1,000 and
// 10,000 nodes, against the baseline of adding as many labels to a plain
// container. Filling should cost about what the baseline costs per row, so
// the ratio of a tree to its baseline should not grow with the row count.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "orv/xaml_sys/shim_testing.hpp"
#include "orv_xaml.h"

namespace {

namespace t = orv_toolkit_xaml_sys::shim::testing;

void ignore_expanded(uint64_t, uint64_t, int32_t) {}
void ignore_selection(uint64_t, const uint64_t*, int32_t) {}
void ignore_relayout(ElementHandle*) {}

void fill(benchmark::State& state, bool deep) {
  t::reset();
  const auto rows = uint64_t(state.range(0));
  for (auto _ : state) {
    ElementHandle* tree =
        orv_xaml_tree_new(1, 36, 16, 1, 0, ignore_expanded, ignore_selection, ignore_relayout);
    orv_xaml_tree_clear(tree);
    for (uint64_t id = 1; id <= rows; ++id) {
      const std::string title = "row " + std::to_string(id);
      const bool has_parent = deep && id > 1;
      orv_xaml_tree_add_node(tree, id, has_parent ? id - 1 : 0, has_parent ? 1 : 0, title.c_str(), 0, 0, 1);
    }
    orv_xaml_tree_end_update(tree);
    int32_t realised = 0;
    double width = 0;
    for (uint64_t id = 1; id <= rows; ++id) realised += orv_xaml_tree_is_realized(tree, id, &width);
    benchmark::DoNotOptimize(realised);
    orv_xaml_tree_free(tree);
    orv_xaml_destroy_element(tree);
    t::reset();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FillFlatTree(benchmark::State& state) { fill(state, false); }
void BM_FillDeepTree(benchmark::State& state) { fill(state, true); }

// The baseline: as many labels added to one container.
void BM_FillPlainRows(benchmark::State& state) {
  t::reset();
  const auto rows = uint64_t(state.range(0));
  for (auto _ : state) {
    ElementHandle* panel = orv_xaml_container_new();
    for (uint64_t id = 1; id <= rows; ++id) {
      const std::string title = "row " + std::to_string(id);
      ElementHandle* label = orv_xaml_label_new(title.c_str(), 0);
      orv_xaml_add_child(panel, label);
      orv_xaml_destroy_element(label);
    }
    orv_xaml_destroy_element(panel);
    t::reset();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FillPlainRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFlatTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillDeepTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Filling a tree view through the shim the way the backend's tree flush
// does: a clear, one add per node parent first, the end of the update, then
// the realised query for every node. Flat trees (one folder's entries) and
// deep ones (a chain of nested folders, every level expanded) of 1,000 and
// 10,000 nodes, against the baseline of adding as many labels to a plain
// container. Filling should cost about what the baseline costs per row, so
// the ratio of a tree to its baseline should not grow with the row count.
//
// Then what follows a fill in a folder tree (eight entries per folder): the
// backend expanding every node one update at a time (an "expand all", or an
// expansion state restored), collapsing every node deepest first, and a
// clear and refill of the whole tree. Each update is followed by one
// realised pass, as the backend's coalesced flush does; each case should
// also keep its ratio to the baseline as the tree grows.
//
// Last, a user's tap in a tree of multiple selection whose every node the
// backend selected: the tap changes the selection, whose check finds the id
// of every selected node. Per tap it should cost about what the baseline
// costs per row times the row count, not its square.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orv/ui/test_control.hpp"
#include "orv/ui/window.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "orv_xaml.h"

namespace {

namespace t = orv_toolkit_xaml_sys::shim::testing;

void ignore_expanded(uint64_t, uint64_t, int32_t) {}
void ignore_selection(uint64_t, const uint64_t*, int32_t) {}
void ignore_relayout(ElementHandle*) {}

// An empty tree of 36-pixel rows indented 16, selecting one node at a time.
ElementHandle* empty_tree() {
  ElementHandle* tree = orv_xaml_tree_new(1, 36, 16, 1, 0, ignore_expanded, ignore_selection, ignore_relayout);
  orv_xaml_tree_clear(tree);
  return tree;
}

// The realised query for every node, as the backend's flush asks it.
int32_t realised_pass(ElementHandle* tree, uint64_t rows) {
  int32_t realised = 0;
  double width = 0;
  for (uint64_t id = 1; id <= rows; ++id) realised += orv_xaml_tree_is_realized(tree, id, &width);
  return realised;
}

// Rows per second over all iterations.
void count_rows(benchmark::State& state, uint64_t rows) {
  state.counters["rows_per_second"] =
      benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void fill(benchmark::State& state, bool deep) {
  t::reset();
  const auto rows = uint64_t(state.range(0));
  for (auto _ : state) {
    ElementHandle* tree = empty_tree();
    for (uint64_t id = 1; id <= rows; ++id) {
      const std::string title = "row " + std::to_string(id);
      const bool has_parent = deep && id > 1;
      orv_xaml_tree_add_node(tree, id, has_parent ? id - 1 : 0, has_parent ? 1 : 0, title.c_str(), 0, 0, 1);
    }
    orv_xaml_tree_end_update(tree);
    benchmark::DoNotOptimize(realised_pass(tree, rows));
    orv_xaml_tree_free(tree);
    orv_xaml_destroy_element(tree);
    t::reset();
  }
  count_rows(state, rows);
}

constexpr uint64_t kFolderEntries = 8;

// Adds nodes 1..rows, each under node (id - 2) / 8 + 1, so every node is a
// folder of up to eight entries.
void add_folders(ElementHandle* tree, uint64_t rows, bool expanded) {
  for (uint64_t id = 1; id <= rows; ++id) {
    const std::string title = "row " + std::to_string(id);
    const uint64_t parent = id > 1 ? (id - 2) / kFolderEntries + 1 : 0;
    orv_xaml_tree_add_node(tree, id, parent, id > 1 ? 1 : 0, title.c_str(), 0, 0, expanded ? 1 : 0);
  }
}

enum class After { expand_all, collapse_all, refill };

void change(benchmark::State& state, After after) {
  t::reset();
  const auto rows = uint64_t(state.range(0));
  for (auto _ : state) {
    ElementHandle* tree = empty_tree();
    add_folders(tree, rows, after != After::expand_all);
    orv_xaml_tree_end_update(tree);
    int32_t realised = realised_pass(tree, rows);
    switch (after) {
      case After::expand_all:
        for (uint64_t id = 1; id <= rows; ++id) orv_xaml_tree_expand(tree, id, 1);
        break;
      case After::collapse_all:
        for (uint64_t id = rows; id >= 1; --id) orv_xaml_tree_expand(tree, id, 0);
        break;
      case After::refill:
        orv_xaml_tree_clear(tree);
        add_folders(tree, rows, true);
        orv_xaml_tree_end_update(tree);
        break;
    }
    realised += realised_pass(tree, rows);
    benchmark::DoNotOptimize(realised);
    orv_xaml_tree_free(tree);
    orv_xaml_destroy_element(tree);
    t::reset();
  }
  count_rows(state, rows);
}

void BM_TapInLargeSelection(benchmark::State& state) {
  setenv("ORV_DISPLAY_DRIVER", "headless", 1);
  t::reset();
  const auto rows = uint64_t(state.range(0));
  OrvHostWindow* main = orv_xaml_window_new("Orv Travel", 1040, 860, 320, 400, nullptr);
  ElementHandle* root = orv_xaml_window_root(main);
  ElementHandle* tree = orv_xaml_tree_new(1, 36, 16, 1, 1, ignore_expanded, ignore_selection, ignore_relayout);
  orv_xaml_set_geometry(tree, 0, 0, 400, 800);
  orv_xaml_add_child(root, tree);
  orv_xaml_tree_clear(tree);
  std::vector<uint64_t> ids;
  for (uint64_t id = 1; id <= rows; ++id) {
    const std::string title = "row " + std::to_string(id);
    orv_xaml_tree_add_node(tree, id, 0, 0, title.c_str(), 0, 0, 0);
    ids.push_back(id);
  }
  orv_xaml_tree_end_update(tree);
  orv_xaml_tree_select(tree, ids.data(), int32_t(ids.size()));
  double width = 0;
  orv_xaml_tree_is_realized(tree, 1, &width);
  orv_ui::Window& window = *t::window_of(main);
  t::loop().advance(std::chrono::milliseconds(0));
  window.update_layout();
  ElementHandle* host = orv_xaml_tree_content_host(tree, 1);
  orv_ui::Element* e = t::element_of(host);
  const orv_ui::Point at = e->transform_to_window().apply({e->actual_size().width / 2, 10});
  orv_xaml_destroy_element(host);
  for (auto _ : state) {
    orv_ui::test_control::click_at(window, at);
    t::loop().advance(std::chrono::milliseconds(0));
  }
  orv_xaml_tree_free(tree);
  orv_xaml_destroy_element(tree);
  orv_xaml_destroy_element(root);
  t::reset();
}

void BM_FillFlatTree(benchmark::State& state) { fill(state, false); }
void BM_FillDeepTree(benchmark::State& state) { fill(state, true); }
void BM_ExpandAllTree(benchmark::State& state) { change(state, After::expand_all); }
void BM_CollapseAllTree(benchmark::State& state) { change(state, After::collapse_all); }
void BM_RefillTree(benchmark::State& state) { change(state, After::refill); }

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
  count_rows(state, rows);
}

BENCHMARK(BM_FillPlainRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFlatTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillDeepTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAllTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseAllTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillTree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TapInLargeSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The toolbar diff on bars of n items: a relabel (updates only) and a
// reversal (the most moves), against sorting n id strings.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "orv/core/toolbar/toolbar_sync.hpp"

namespace {

using orv_core::toolbar::ToolbarItem;
using orv_core::toolbar::ToolbarItems;

// The ids are distinct and the labels all equal. Actions start at 1, so no item has action 0.
ToolbarItems bar(std::int64_t n) {
  ToolbarItems items(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    items[i].id = "item-" + std::to_string(i);
    items[i].label = "Item";
    items[i].action = static_cast<std::uint64_t>(i + 1);
  }
  return items;
}

// The ids and their order stay the same, so the bars differ in nothing but labels. Both are built
// before the loop.
void BM_ToolbarDiffRelabel(benchmark::State& state) {
  const ToolbarItems old_bar = bar(state.range(0));
  ToolbarItems new_bar = old_bar;
  for (ToolbarItem& item : new_bar) item.label = "Renamed";
  for (auto _ : state) benchmark::DoNotOptimize(orv_core::toolbar::diff_toolbar(old_bar, new_bar));
}
BENCHMARK(BM_ToolbarDiffRelabel)->Arg(10)->Arg(100)->Arg(1000);

void BM_ToolbarDiffReversed(benchmark::State& state) {
  const ToolbarItems old_bar = bar(state.range(0));
  ToolbarItems new_bar = old_bar;
  // No item is added, removed or altered; only positions differ.
  std::ranges::reverse(new_bar);
  for (auto _ : state) benchmark::DoNotOptimize(orv_core::toolbar::diff_toolbar(old_bar, new_bar));
}
BENCHMARK(BM_ToolbarDiffReversed)->Arg(10)->Arg(100)->Arg(1000);

void BM_SortIds(benchmark::State& state) {
  const ToolbarItems items = bar(state.range(0));
  for (auto _ : state) {
    // Filled afresh each time, because sorting in place would hand the next iteration sorted
    // input. The copying is part of the baseline. Ids sort as text, so "item-10" comes before
    // "item-2" and the larger bars do not start in order.
    std::vector<std::string> ids;
    for (const ToolbarItem& item : items) ids.push_back(item.id);
    std::ranges::sort(ids);
    benchmark::DoNotOptimize(ids);
  }
}
BENCHMARK(BM_SortIds)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

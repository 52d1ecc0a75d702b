// Label collision queries over a grid of placed label boxes: boxes of label
// size beside boxes so large (up to infinite) that a scan of every cell they
// cover would never end. The large ones visit only the occupied cells.

#include <benchmark/benchmark.h>

#include <limits>
#include <random>

#include "orv/piece_map/symbol/collision_grid.hpp"

namespace {

using orv_piece_map::symbol::CollisionGrid;
using orv_piece_map::view::ScreenRect;

CollisionGrid placed_labels() {
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> at(0, 2048), size(10, 80);
  CollisionGrid grid({0, 0, 2048, 2048});
  for (int i = 0; i < 2000; ++i) grid.insert({at(rng), at(rng), size(rng), 14});
  return grid;
}

std::vector<ScreenRect> queries(bool huge) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> at(-100, 2148), size(10, 80);
  std::vector<ScreenRect> out;
  for (int i = 0; i < 1000; ++i) {
    ScreenRect box{at(rng), at(rng), size(rng), 14};
    // Far away and vast: the query's cells are mostly empty space.
    if (huge) box = {1e6 + box.x, -1e15, i % 2 ? std::numeric_limits<double>::infinity() : 1e15, 2e15};
    out.push_back(box);
  }
  return out;
}

void run(benchmark::State& state, bool huge) {
  const CollisionGrid grid = placed_labels();
  const auto boxes = queries(huge);
  for (auto _ : state)
    for (const ScreenRect& box : boxes) benchmark::DoNotOptimize(grid.collides(box));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(boxes.size()));
}

void BM_CollidesLabelBoxes(benchmark::State& state) { run(state, false); }
void BM_CollidesHugeBoxes(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_CollidesLabelBoxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollidesHugeBoxes)->Unit(benchmark::kMicrosecond);

}  // namespace

// Spaced labels along a zigzag line of `n` segments, every turn too sharp for
// a label: each anchor's window is tested and none is placed. The walk along
// the line stays linear in its segments (the "BigO" row).

#include <benchmark/benchmark.h>

#include <numbers>

#include "orv/piece_map/symbol/label_anchors.hpp"

namespace {

using orv_piece_map::symbol::Line;
using orv_piece_map::symbol::line_anchors;

Line zigzag(std::int64_t segments) {
  Line line;
  for (std::int64_t i = 0; i <= segments; ++i) line.push_back({(i % 2) * 400.0, 256.0 + (i % 7)});
  return line;
}

void BM_LineAnchorsAlongAZigzag(benchmark::State& state) {
  const Line line = zigzag(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(line_anchors(line, 250, 100, std::numbers::pi / 4));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LineAnchorsAlongAZigzag)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

}  // namespace

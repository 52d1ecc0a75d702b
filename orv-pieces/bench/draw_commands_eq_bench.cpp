// Comparing two equal canvas lists of 50,000 items, as a canvas does on
// every redraw of an unchanged map, against a byte comparison of buffers
// as large as the two lists' item arrays: the comparison should run at
// memory speed.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "orv/spec/drawing/draw_item.hpp"

namespace {

using orv_spec::DrawItem;
using orv_spec::Shape;
constexpr std::size_t kItems = 50'000;

std::vector<DrawItem> map_like_items() {
  std::vector<DrawItem> items;
  items.reserve(kItems);
  for (std::size_t i = 0; i < kItems; ++i) {
    const double x = static_cast<double>(i % 500), y = static_cast<double>(i / 500);
    if (i % 2 == 0) {
      items.push_back(DrawItem::Fill{Shape::Rect{x, y, 4, 4}, orv_spec::Paint(orv_spec::Rgba{0.2, 0.4, 0.6, 1})});
    } else {
      orv_spec::StrokeStyle style;
      style.width = 1.5;
      items.push_back(DrawItem::Stroke{Shape::Line{x, y, x + 3, y + 2}, style,
                                       orv_spec::Paint(orv_spec::Rgba{0, 0, 0, 1})});
    }
  }
  return items;
}

void BM_DrawCommandsEq(benchmark::State& state) {
  const std::vector<DrawItem> a = map_like_items(), b = map_like_items();
  for (auto _ : state) benchmark::DoNotOptimize(orv_spec::draw_commands_eq(a, b));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * kItems * sizeof(DrawItem)));
}

void BM_MemcmpOfEqualSize(benchmark::State& state) {
  const std::vector<unsigned char> a(kItems * sizeof(DrawItem), 7), b(kItems * sizeof(DrawItem), 7);
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(2 * a.size()));
}

BENCHMARK(BM_DrawCommandsEq)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcmpOfEqualSize)->Unit(benchmark::kMicrosecond);

}  // namespace

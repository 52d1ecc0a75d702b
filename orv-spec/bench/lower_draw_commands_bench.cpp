// Lowering a map-frame-sized drawing list: polygons, paths, text, instanced
// markers, gradients and clips in equal shares.

#include <benchmark/benchmark.h>

#include <cmath>

#include "orv/spec/drawing/draw_commands.hpp"

namespace {

using namespace orv_spec;

// Item i is of kind i % 6, and each turn pushes one item, so the list ends at exactly `count`:
// 10000 items give kinds 0 to 3 1667 each and kinds 4 and 5 1666.
std::vector<DrawItem> mixed_items(std::size_t count) {
  std::vector<DrawItem> items;
  items.reserve(count);
  for (std::size_t i = 0; items.size() < count; ++i) {
    // Shifts the geometry from item to item (i = 3 starts at 1.11), so polygons and paths differ
    // in their coordinates and have to be formatted anew.
    double base = static_cast<double>(i) * 0.37;
    std::vector<Point> ring;
    // The last angle is 19 * 0.3 = 5.7, short of a full turn, so no point repeats the first.
    for (int k = 0; k < 20; ++k) ring.push_back({base + std::cos(k * 0.3) * 12.125, base + std::sin(k * 0.3) * 7.5});
    Shape::Path path{{PathElement::move_to(base, base), PathElement::line_to(base + 10.25, base),
                      PathElement::cubic_to(base, 1, 2, base, 3.333333, 4), PathElement::close()},
                     false};
    switch (i % 6) {
      case 0: items.push_back(DrawItem::Fill{Shape::Polygon{ring}, Rgba{0.2, 0.4, 0.6, 1}}); break;
      case 1:
        items.push_back(DrawItem::Stroke{path, StrokeStyle{.dashes = {4, 2}, .width = 1.5},
                                         ColorRef::role(ThemeRole::Link)});
        break;
      case 2:
        items.push_back(DrawItem::Text{.text = "Street name", .family = "DejaVu Sans", .weight = 4,
                                       .x = base, .y = base, .size = 12, .color = {0, 0, 0, 1}});
        break;
      case 3:
        // Five offsets, one more than the four pairs an InstanceOffsets record holds, so a second
        // record is needed.
        items.push_back(DrawItem::Instanced{Shape::Ellipse{0, 0, 6, 6}, {{base, 1}, {2, base}, {3, 3}, {4, 4}, {5, 5}},
                                            std::nullopt, Rgba{1, 0, 0, 1}});
        break;
      case 4:
        items.push_back(DrawItem::Fill{Shape::Rect{base, base, 40, 20},
                                       LinearGradient{{{0, Rgba{1, 1, 1, 1}}, {1, Rgba{0, 0, 0, 1}}}, {0, 0}, {0, 1}}});
        break;
      default: items.push_back(DrawItem::Clip{path}); break;
    }
  }
  return items;
}

void BM_LowerDrawCommands(benchmark::State& state) {
  // Built before the timed loop, so only the lowering is measured.
  auto items = mixed_items(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // `out` lives for one iteration, so allocating and freeing its buffers is part of the time.
    DrawCommands out = lower_draw_commands(items);
    benchmark::DoNotOptimize(out.commands.data());
    benchmark::DoNotOptimize(out.strings.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LowerDrawCommands)->Arg(10000)->Unit(benchmark::kMillisecond);

// The floor: copying the same number of 72-byte records.
void BM_CopyRecords(benchmark::State& state) {
  // One record of nine doubles per item: 10000 * 9 * 8 bytes = 720000 bytes.
  std::vector<double> source(static_cast<std::size_t>(state.range(0)) * kCommandFields, 1.0);
  for (auto _ : state) {
    std::vector<double> copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyRecords)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

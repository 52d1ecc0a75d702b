// Drawing one dense raster tile (the UI thread records it), beside a walk
// over the same matching features and points that evaluates nothing and
// draws nothing: the floor that projection, styling and item building add to.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "orv/piece_map/render/raster_tile.hpp"
#include "support/draw_fixtures.hpp"

namespace {

using namespace orv_piece_map::testing;
namespace render = orv_piece_map::render;

struct Fixture {
  std::shared_ptr<const orv_piece_map::style::MapStyle> style = parsed_fixture_style(dense_city_layers());
  render::SharedTile tile = decoded_fixture(dense_city_features(), {14, 0, 0});
  Fixture() {
    // The decode job warms the filters before a tile is drawn.
    tile->warm_filters(style->layers, "s");
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void BM_RenderRasterTile(benchmark::State& state) {
  const Fixture& f = fixture();
  std::size_t items = 0;
  for (auto _ : state) {
    render::TileDrawing drawing = render::render_raster_tile(f.style, {14, 0, 0}, 14, {{"s", f.tile}}, nullptr);
    items = drawing.items.size();
    benchmark::DoNotOptimize(drawing);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_RenderRasterTile)->Unit(benchmark::kMillisecond);

// The same layers' matching features and every point, mapped to the screen.
void BM_WalkFeatures(benchmark::State& state) {
  const Fixture& f = fixture();
  const auto& layers = f.style->layers;
  const auto& tile_layer = f.tile->layers()[0];
  const double scale = 512.0 / tile_layer.extent;
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
      if (!layers[i].source) continue;
      for (std::size_t index : *f.tile->matching_features(i, layers[i], tile_layer))
        for (const auto& p : tile_layer.features[index].geometry.points()) sum += p.x * scale + p.y * scale;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WalkFeatures)->Unit(benchmark::kMillisecond);

// The dense tile's style over a tile that also holds a great many small
// layers of other names, as a hostile server may send: each style layer
// still finds its own source layer at once.
void BM_RenderRasterTileAmongManyLayers(benchmark::State& state) {
  const Fixture& f = fixture();
  std::vector<orv_piece_map::mvt::TileLayer> layers = f.tile->layers();
  for (int i = 0; i < state.range(0); ++i) layers.push_back({.name = "other " + std::to_string(i)});
  const auto tile = std::make_shared<const render::DecodedTile>(f.tile->id(), std::move(layers));
  tile->warm_filters(f.style->layers, "s");
  for (auto _ : state) {
    render::TileDrawing drawing = render::render_raster_tile(f.style, {14, 0, 0}, 14, {{"s", tile}}, nullptr);
    benchmark::DoNotOptimize(drawing);
  }
}
BENCHMARK(BM_RenderRasterTileAmongManyLayers)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

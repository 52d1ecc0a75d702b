// Drawing one dense raster tile (the UI thread records it), beside a walk
// over the same matching features and points that evaluates nothing and
// draws nothing: the floor that projection, styling and item building add to.

#include <benchmark/benchmark.h>

#include <random>

#include "orv/piece_map/render/raster_tile.hpp"
#include "support/draw_fixtures.hpp"

namespace {

using namespace orv_piece_map::testing;
namespace render = orv_piece_map::render;

// A city tile at a street zoom: many small buildings, streets, some parks
// and points of interest.
std::vector<FixtureFeature> dense_features() {
  std::mt19937 rng(124);
  std::uniform_int_distribution<std::int32_t> at(0, 511), step(-12, 12), size(3, 14);
  std::vector<FixtureFeature> out;
  for (int i = 0; i < 3000; ++i) {
    const std::int32_t x = at(rng), y = at(rng), w = size(rng), h = size(rng);
    out.push_back({"building", 3, {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}}});
  }
  for (int i = 0; i < 1500; ++i) {
    std::vector<std::pair<std::int32_t, std::int32_t>> line{{at(rng), at(rng)}};
    for (int p = 0; p < 11; ++p) line.emplace_back(line.back().first + step(rng), line.back().second + step(rng));
    out.push_back({i % 3 ? "street" : "path", 2, {line}});
  }
  for (int i = 0; i < 60; ++i) {
    std::vector<std::pair<std::int32_t, std::int32_t>> ring;
    const std::int32_t cx = at(rng), cy = at(rng);
    for (int p = 0; p < 40; ++p)
      ring.emplace_back(cx + static_cast<std::int32_t>(30 * std::cos(p * 0.157)),
                        cy + static_cast<std::int32_t>(30 * std::sin(p * 0.157)));
    out.push_back({"park", 3, {ring}});
  }
  for (int i = 0; i < 500; ++i) out.push_back({"poi", 1, {{{at(rng), at(rng)}}}});
  return out;
}

const std::string kLayers = R"(
  {"id": "bg", "type": "background", "paint": {"background-color": "#f8f4f0"}},
  {"id": "park", "type": "fill", "source": "s", "source-layer": "shapes", "filter": ["==", ["get", "kind"], "park"],
   "paint": {"fill-color": "#d8e8c8", "fill-opacity": ["interpolate", ["linear"], ["zoom"], 10, 0.5, 16, 1]}},
  {"id": "building", "type": "fill", "source": "s", "source-layer": "shapes",
   "filter": ["==", ["get", "kind"], "building"],
   "paint": {"fill-color": "#dfdbd7", "fill-outline-color": "#cfcac5"}},
  {"id": "path", "type": "line", "source": "s", "source-layer": "shapes", "filter": ["==", ["get", "kind"], "path"],
   "paint": {"line-color": "#cba", "line-width": 1, "line-dasharray": [2, 1]}},
  {"id": "street", "type": "line", "source": "s", "source-layer": "shapes",
   "filter": ["==", ["get", "kind"], "street"], "layout": {"line-join": "round", "line-cap": "round"},
   "paint": {"line-color": "#fff", "line-width": ["interpolate", ["exponential", 1.2], ["zoom"], 12, 1, 18, 8]}},
  {"id": "poi", "type": "circle", "source": "s", "source-layer": "shapes", "filter": ["==", ["get", "kind"], "poi"],
   "paint": {"circle-radius": 3, "circle-color": "#c66", "circle-stroke-width": 1, "circle-stroke-color": "#fff"}})";

struct Fixture {
  std::shared_ptr<const orv_piece_map::style::MapStyle> style = parsed_fixture_style(kLayers);
  render::SharedTile tile = decoded_fixture(dense_features(), {14, 0, 0});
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

}  // namespace

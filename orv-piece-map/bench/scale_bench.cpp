// How the map's cost grows with its data: a tile of 1,000 to 100,000
// features (decoded, then drawn by the dense city layers) and a style of 10
// to 1,000 layers (parsed, then its filters evaluated and a small tile drawn
// with every layer). Each should cost about ten times more per ten times
// the features or layers.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <iterator>
#include <random>

#include "orv/json/parse.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "support/draw_fixtures.hpp"

namespace {

using namespace orv_piece_map::testing;
namespace render = orv_piece_map::render;
namespace style = orv_piece_map::style;
namespace mvt = orv_piece_map::mvt;

// `count` features shaped like the dense city tile's: buildings, streets,
// parks and points in the same proportions.
std::vector<FixtureFeature> city_features(std::size_t count) {
  const std::vector<FixtureFeature> city = dense_city_features();
  std::vector<FixtureFeature> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(city[i % city.size()]);
  return out;
}

void BM_DecodeTileFeatures(benchmark::State& state) {
  const Bytes tile = fixture_tile(city_features(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    auto decoded = mvt::decode_tile(tile);
    if (!decoded) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tile.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeTileFeatures)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DrawTileFeatures(benchmark::State& state) {
  const auto layers = parsed_fixture_style(dense_city_layers());
  const render::SharedTile tile = decoded_fixture(city_features(static_cast<std::size_t>(state.range(0))), {14, 0, 0});
  tile->warm_filters(layers->layers, "s");
  for (auto _ : state) {
    render::TileDrawing drawing = render::render_raster_tile(layers, {14, 0, 0}, 14, {{"s", tile}}, nullptr);
    benchmark::DoNotOptimize(drawing);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DrawTileFeatures)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond)->Complexity();

// `count` layers cycling through the fill, line and circle shapes of a
// published style, each with a filter and zoom-dependent paint.
std::string many_layers(std::size_t count) {
  constexpr const char* kKinds[] = {"building", "street", "path", "park", "poi"};
  std::string text = R"({"id": "bg", "type": "background", "paint": {"background-color": "#f8f4f0"}})";
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const char* kind = kKinds[i % 5];
    const char* type = i % 5 == 4 ? "circle" : i % 5 == 1 || i % 5 == 2 ? "line" : "fill";
    fmt::format_to(std::back_inserter(text),
                   R"(, {{"id": "{0}-{1}", "type": "{2}", "source": "s", "source-layer": "shapes", "minzoom": {3},)"
                   R"( "filter": ["all", ["==", ["get", "kind"], "{0}"], [">=", ["zoom"], {3}]],)"
                   R"( "paint": {{"{2}-color": ["interpolate", ["linear"], ["zoom"], 10, "#{4:06x}", 16, "#{5:06x}"],)"
                   R"( "{2}-opacity": ["step", ["zoom"], 0.5, 12, 1]}}}})",
                   kind, i, type, i % 8, (i * 7919) & 0xFFFFFF, (i * 104729) & 0xFFFFFF);
  }
  return text;
}

void BM_ParseStyleLayers(benchmark::State& state) {
  const std::string text = fixture_style(many_layers(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    auto parsed = style::parse_style(orv_json::parse(text).value());
    if (!parsed) state.SkipWithError(parsed.error().to_string().c_str());
    benchmark::DoNotOptimize(parsed);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseStyleLayers)->RangeMultiplier(10)->Range(10, 1'000)->Unit(benchmark::kMillisecond)->Complexity();

// Every layer's filter over a small tile, then the drawing of it.
void BM_EvaluateAndDrawStyleLayers(benchmark::State& state) {
  const auto layers = parsed_fixture_style(many_layers(static_cast<std::size_t>(state.range(0))));
  const std::vector<FixtureFeature> features = city_features(200);
  for (auto _ : state) {
    state.PauseTiming();
    const render::SharedTile tile = decoded_fixture(features, {14, 0, 0});
    state.ResumeTiming();
    tile->warm_filters(layers->layers, "s");
    render::TileDrawing drawing = render::render_raster_tile(layers, {14, 0, 0}, 14, {{"s", tile}}, nullptr);
    benchmark::DoNotOptimize(drawing);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvaluateAndDrawStyleLayers)->RangeMultiplier(10)->Range(10, 1'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

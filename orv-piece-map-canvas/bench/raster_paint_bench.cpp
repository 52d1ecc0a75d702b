// A dense raster tile recorded and painted into pixels the way a raster
// painting task does, through the WinUI backend over the real shim on the
// headless driver, at 1x and 2x. "of_fallback" is the time per tile as a
// share of the 150 ms mean at which the view falls back to 1x. Also each
// of the tile's layers painted alone over its background, beside the
// background alone: where the painting time goes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "support/draw_fixtures.hpp"

namespace {

using namespace orv_piece_map::testing;
namespace render = orv_piece_map::render;

constexpr double kFallbackSeconds = 0.150;

struct Fixture {
  std::shared_ptr<const orv_piece_map::style::MapStyle> style = parsed_fixture_style(dense_city_layers());
  render::SharedTile tile = decoded_fixture(dense_city_features(), {14, 0, 0});
  orv_toolkit_winui::WinuiBackend backend{{}};
  Fixture() {
    // The decode job warms the filters before a tile is drawn.
    tile->warm_filters(style->layers, "s");
    setenv("ORV_DISPLAY_DRIVER", "headless", 1);
    setenv("FONTCONFIG_FILE", ORV_UI_FONTS_CONF, 1);
    orv_toolkit_xaml_sys::shim::testing::reset();
    orv_toolkit_winui::set_event_sink([](auto, auto) {});
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Arg: the scale painted at.
void BM_DenseRasterRecordedAndPainted(benchmark::State& state) {
  Fixture& f = fixture();
  const double scale = static_cast<double>(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    render::TileDrawing drawing = render::render_raster_tile(f.style, {14, 0, 0}, 14, {{"s", f.tile}}, nullptr);
    f.backend.render_drawing(1, 1, std::move(drawing.items), drawing.width, drawing.height, scale);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.backend.release_image(1);
  }
  state.counters["of_fallback"] = benchmark::Counter(seconds / kFallbackSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DenseRasterRecordedAndPainted)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The painting alone, as the view times it against the fallback.
void BM_DenseRasterPainted(benchmark::State& state) {
  Fixture& f = fixture();
  const double scale = static_cast<double>(state.range(0));
  const render::TileDrawing drawing = render::render_raster_tile(f.style, {14, 0, 0}, 14, {{"s", f.tile}}, nullptr);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<orv_spec::DrawItem> items = drawing.items;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    f.backend.render_drawing(1, 1, std::move(items), drawing.width, drawing.height, scale);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.backend.release_image(1);
  }
  state.counters["items"] = static_cast<double>(drawing.items.size());
  state.counters["of_fallback"] = benchmark::Counter(seconds / kFallbackSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DenseRasterPainted)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Arg: the style layer painted over the background (0: the background
// alone), at 2x.
void BM_DenseRasterLayerPainted(benchmark::State& state) {
  Fixture& f = fixture();
  auto style = std::make_shared<orv_piece_map::style::MapStyle>(
      orv_piece_map::style::parse_style(orv_json::parse(fixture_style(dense_city_layers())).value()).value());
  std::vector<orv_piece_map::style::StyleLayer> layers;
  layers.push_back(std::move(style->layers[0]));
  if (state.range(0) > 0) layers.push_back(std::move(style->layers[static_cast<std::size_t>(state.range(0))]));
  style->layers = std::move(layers);
  const auto tile = std::make_shared<const render::DecodedTile>(f.tile->id(), f.tile->layers());
  tile->warm_filters(style->layers, "s");
  const render::TileDrawing drawing = render::render_raster_tile(style, {14, 0, 0}, 14, {{"s", tile}}, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<orv_spec::DrawItem> items = drawing.items;
    state.ResumeTiming();
    f.backend.render_drawing(1, 1, std::move(items), drawing.width, drawing.height, 2);
    f.backend.release_image(1);
  }
  state.SetLabel(style->layers.back().id);
  state.counters["items"] = static_cast<double>(drawing.items.size());
}
BENCHMARK(BM_DenseRasterLayerPainted)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

// Fuzz entry for what a downloaded style makes the map draw: the style is
// read, one small tile of points, lines and polygons is drawn through it as
// a raster tile at a few zooms, and every symbol layer is laid out over the
// tile. Widths, dashes, radii, text sizes and offsets all come from the
// style, so besides "never crash", drawing and layout must stay bounded:
// no hang on a huge or tiny number, and at most the per-feature anchor cap
// of labels.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "orv/piece_map/symbol/symbol_layout.hpp"
#include "support/draw_fixtures.hpp"

namespace {

using orv_fuzz::bytes_of;

using namespace orv_piece_map;
using testing::FixtureFeature;

std::vector<FixtureFeature> fixture_features() {
  return {
      {"poi", 1, {{{100, 100}}, {{400, 20}}}},
      {"street", 2, {{{0, 0}, {511, 511}}, {{-20, 300}, {200, 310}, {220, 600}}}},
      {"park", 3, {{{50, 50}, {300, 50}, {300, 300}, {50, 300}}, {{100, 100}, {100, 200}, {200, 200}, {200, 100}}}},
      {"", 2, {{{256, 0}, {256, 512}}}},
  };
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of(testing::fixture_style(testing::dense_city_layers())),
      bytes_of(testing::fixture_style(R"~(
  {"id": "dash", "type": "line", "source": "s", "source-layer": "shapes",
   "paint": {"line-width": ["interpolate", ["exponential", 2], ["zoom"], 0, 1, 14, 40], "line-dasharray": [0.5, 2],
             "line-offset": 3, "line-gap-width": 2}, "layout": {"line-cap": "square", "line-join": "miter", "line-miter-limit": 4}},
  {"id": "dots", "type": "circle", "source": "s", "source-layer": "shapes",
   "paint": {"circle-radius": 6, "circle-stroke-width": 2, "circle-stroke-color": "#fff"}},
  {"id": "parks", "type": "fill", "source": "s", "source-layer": "shapes", "filter": ["==", "kind", "park"],
   "paint": {"fill-pattern": "pin", "fill-outline-color": "#080"}},
  {"id": "names", "type": "symbol", "source": "s", "source-layer": "shapes", "layout": {
     "text-field": "{kind}", "text-size": 14, "text-max-width": 4, "symbol-placement": "line", "symbol-spacing": 50,
     "icon-image": "pin", "icon-size": 1.5, "text-offset": [0, 1], "text-anchor": "bottom-right"}})~")),
      bytes_of(testing::fixture_style(R"~(
  {"id": "labels", "type": "symbol", "source": "s", "source-layer": "shapes", "layout": {
     "text-field": ["format", ["upcase", ["get", "kind"]], {"font-scale": 0.8}], "text-line-height": 1.4,
     "text-letter-spacing": 0.1, "text-transform": "lowercase", "symbol-placement": "line-center",
     "text-font": ["Noto Sans Bold"], "text-padding": 4, "icon-anchor": "top"},
   "paint": {"text-halo-width": 2, "text-halo-color": "#fff"}})~")),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto features = fixture_features();
  static const std::vector<std::pair<camera::TileId, double>> views = {{{0, 0, 0}, 0}, {{3, 4, 2}, 3.6}, {{14, 9000, 6000}, 14}};
  static const auto sprite = [] {
    auto sheet = std::make_shared<render::SpriteSheet>();
    sheet->index.insert("pin", {1, 2, 32, 16, 2});
    return std::shared_ptr<const render::SpriteSheet>(sheet);
  }();
  static const expression::ImageNames images = {"pin"};
  static const render::TextMeasurer measurer = render::estimate_metrics;

  const auto document = orv_json::parse_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  auto parsed = style::parse_style(*document);
  if (!parsed) return 0;
  const auto map_style = std::make_shared<const style::MapStyle>(std::move(*parsed));
  for (const auto& [id, zoom] : views) {
    const render::SharedTile tile = testing::decoded_fixture(features, id);
    (void)render::render_raster_tile(map_style, id, zoom, {{"s", tile}}, sprite);
    const mvt::TileLayer& tile_layer = tile->layers()[0];
    for (std::size_t i = 0; i < map_style->layers.size(); ++i) {
      const style::StyleLayer& layer = map_style->layers[i];
      if (!layer.kind.get<style::SymbolProperties>()) continue;
      const auto labels = symbol::build_symbol_instances(
          {*tile, i, layer, tile_layer, 1.0, zoom, measurer, sprite.get(), &images});
      if (labels.size() > tile_layer.features.size() * symbol::kMaxAnchorsPerFeature)
        orv_fuzz::fail("symbol layout placed more labels than its anchors per feature allow", layer.id);
    }
  }
  return 0;
}

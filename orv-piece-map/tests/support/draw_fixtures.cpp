/*
 * Builds encoded tiles and style JSON from short descriptions, then runs both through the map's
 * own decoder and parser, so drawing tests start from the types the renderer takes. The dense city
 * pair is tied together only by the kind strings: a feature whose kind matches no filter in the
 * layer text is drawn by no layer. Its features come from one random generator passed through
 * every loop, so an extra draw anywhere changes what follows.
 */
#include "support/draw_fixtures.hpp"

#include <cmath>
#include <random>

#include "orv/json/parse.hpp"

namespace orv_piece_map::testing {

Bytes fixture_tile(const std::vector<FixtureFeature>& features) {
  LayerSpec layer;
  layer.name = "shapes";
  layer.extent = 512;
  layer.keys = {"kind"};
  for (const FixtureFeature& f : features) {
    std::vector<std::uint32_t> geometry;
    // The cursor carries on from part to part and returns to 0, 0 for each feature, because tile
    // geometry stores every point as a step from the one before.
    std::int32_t x = 0, y = 0;
    for (const auto& part : f.parts) {
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (i == 0) geometry.push_back(command(1, 1));
        // The count covers the rest of the part: a ring of four corners gives one move, a line
        // command for three points, then a close. Rings therefore leave out the repeated first
        // corner.
        if (i == 1) geometry.push_back(command(2, static_cast<std::uint32_t>(part.size() - 1)));
        geometry.push_back(zigzag32(part[i].first - x));
        geometry.push_back(zigzag32(part[i].second - y));
        x = part[i].first, y = part[i].second;
      }
      if (f.type == 3) geometry.push_back(command(7, 1));
    }
    // Taken before the push, so it is the index of the value about to be added. Equal kinds are
    // not shared: the third feature has tags {0, 2} whatever its kind.
    const auto value = static_cast<std::uint32_t>(layer.values.size());
    layer.values.push_back(string_value(f.kind));
    layer.features.push_back(feature_message(f.id, {0, value}, f.type, geometry));
  }
  return tile_message({layer_message(layer)});
}

std::string fixture_style(const std::string& layers) {
  return R"({"version": 8, "sources": {"s": {"type": "vector"}}, "layers": [)" + layers + "]}";
}

render::SharedTile decoded_fixture(const std::vector<FixtureFeature>& features, camera::TileId id) {
  return std::make_shared<const render::DecodedTile>(id, mvt::decode_tile(fixture_tile(features)).value());
}

std::shared_ptr<const style::MapStyle> parsed_fixture_style(const std::string& layers) {
  return std::make_shared<const style::MapStyle>(style::parse_style(orv_json::parse(fixture_style(layers)).value()).value());
}

std::vector<FixtureFeature> dense_city_features() {
  std::mt19937 rng(124);
  std::uniform_int_distribution<std::int32_t> at(0, 511), step(-12, 12), size(3, 14);
  std::vector<FixtureFeature> out;
  for (int i = 0; i < 3000; ++i) {
    const std::int32_t x = at(rng), y = at(rng), w = size(rng), h = size(rng);
    // Corners run clockwise with y pointing down, the direction of an outer ring. A building may
    // reach past the extent, up to 511 + 14 = 525.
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
    // Forty steps of 0.157 make 6.28, just about a full turn. The last point stays one step short
    // and the close command joins it to the first.
    for (int p = 0; p < 40; ++p)
      ring.emplace_back(cx + static_cast<std::int32_t>(30 * std::cos(p * 0.157)),
                        cy + static_cast<std::int32_t>(30 * std::sin(p * 0.157)));
    out.push_back({"park", 3, {ring}});
  }
  for (int i = 0; i < 500; ++i) out.push_back({"poi", 1, {{{at(rng), at(rng)}}}});
  return out;
}

std::string dense_city_layers() {
  return R"(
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
}

}  // namespace orv_piece_map::testing

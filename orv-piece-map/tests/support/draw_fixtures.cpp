#include "support/draw_fixtures.hpp"

#include "orv/json/parse.hpp"

namespace orv_piece_map::testing {

Bytes fixture_tile(const std::vector<FixtureFeature>& features) {
  LayerSpec layer;
  layer.name = "shapes";
  layer.extent = 512;
  layer.keys = {"kind"};
  for (const FixtureFeature& f : features) {
    std::vector<std::uint32_t> geometry;
    std::int32_t x = 0, y = 0;
    for (const auto& part : f.parts) {
      for (std::size_t i = 0; i < part.size(); ++i) {
        if (i == 0) geometry.push_back(command(1, 1));
        if (i == 1) geometry.push_back(command(2, static_cast<std::uint32_t>(part.size() - 1)));
        geometry.push_back(zigzag32(part[i].first - x));
        geometry.push_back(zigzag32(part[i].second - y));
        x = part[i].first, y = part[i].second;
      }
      if (f.type == 3) geometry.push_back(command(7, 1));
    }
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

}  // namespace orv_piece_map::testing

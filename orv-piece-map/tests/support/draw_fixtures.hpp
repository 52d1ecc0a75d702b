#pragma once
// Test support for the drawing tests: small vector tiles of named features
// in pixel-sized tile units (extent 512), and styles over one source "s".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "orv/piece_map/render/decoded_tile.hpp"
#include "orv/piece_map/style/style.hpp"
#include "support/proto_writer.hpp"

namespace orv_piece_map::testing {

struct FixtureFeature {
  std::string kind;  // the feature's "kind" property, which the styles filter on
  int type = 1;      // 1 point, 2 line string, 3 polygon
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> parts;
  std::optional<std::uint64_t> id = std::nullopt;
};

// One layer "shapes" of extent 512 holding the features in order.
Bytes fixture_tile(const std::vector<FixtureFeature>& features);
// A version 8 style with the vector source "s" and these layers (JSON
// objects joined by commas).
std::string fixture_style(const std::string& layers);

// The same, decoded and parsed.
render::SharedTile decoded_fixture(const std::vector<FixtureFeature>& features, camera::TileId id = {0, 0, 0});
std::shared_ptr<const style::MapStyle> parsed_fixture_style(const std::string& layers);

// A city tile at a street zoom, for the benchmarks: many small buildings,
// streets and paths, some parks and points of interest; and the layers of
// a style that draws them all.
std::vector<FixtureFeature> dense_city_features();
std::string dense_city_layers();

}  // namespace orv_piece_map::testing

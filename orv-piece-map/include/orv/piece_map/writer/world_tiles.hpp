#pragma once
// Cuts a world topology into vector tiles: land and water (the rest of each
// tile) as polygons, the borders between countries as lines, and one label
// point per country, clipped to each tile with a buffer and simplified for
// its zoom. Tiles are cut from their parent's clipped geometry, so each zoom
// costs about one pass over the data.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "orv/piece_map/writer/proto_writer.hpp"
#include "orv/piece_map/writer/topojson.hpp"

namespace orv_piece_map::writer {

inline constexpr std::uint32_t kWorldTileExtent = 4096;
inline constexpr std::uint32_t kWorldTileBuffer = 64;
// The tile layers, in drawing order.
inline constexpr std::array<std::string_view, 4> kWorldLayers = {"water", "land", "boundaries", "country_labels"};

// The deepest zoom cut: each zoom has four times the tiles of the one above.
inline constexpr std::uint8_t kMaxWorldTileZoom = 8;

struct WorldTileOptions {
  std::uint8_t max_zoom = 6;  // tiles are made for every zoom 0..max_zoom
  std::string land_object = "land";
  std::string countries_object = "countries";
};

struct BuiltTile {
  std::uint8_t z = 0;
  std::uint32_t x = 0, y = 0;
  Bytes mvt;  // uncompressed
};

// Every tile of every zoom (none is empty: each has land or water), ordered
// by zoom, then x, then y. Fails when an object is missing or max_zoom is
// above kMaxWorldTileZoom.
std::expected<std::vector<BuiltTile>, std::string> build_world_tiles(const Topology& topology,
                                                                     const WorldTileOptions& options);

// The archive metadata JSON of these tiles: name, attribution, zooms and
// the vector_layers list with each layer's fields. Fails when the
// attribution is not UTF-8, as JSON text cannot hold it.
std::expected<std::string, std::string> world_tile_metadata(const WorldTileOptions& options,
                                                            std::string_view attribution);

}  // namespace orv_piece_map::writer

#pragma once
// A decoded vector tile: layers of features with properties and geometry in
// tile units.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orv/piece_map/expression/value.hpp"
#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::mvt {

using expression::ExprValue;

enum class GeometryType : std::uint8_t { Unknown = 0, Point = 1, LineString = 2, Polygon = 3 };

struct TilePoint {
  double x = 0, y = 0;
  friend bool operator==(const TilePoint&, const TilePoint&) = default;
};

struct TileFeature {
  std::optional<ExprValue> id;  // a Number when the feature has an id
  std::map<std::string, ExprValue, std::less<>> properties;  // by key bytes
  GeometryType type = GeometryType::Unknown;
  // One point per part for points, a line string per part for lines, a ring per part for polygons.
  std::vector<std::vector<TilePoint>> parts;
};

struct TileLayer {
  std::string name;
  std::vector<TileFeature> features;
  std::uint32_t version = 1;
  std::uint32_t extent = 4096;  // never 0
};

// Decodes a whole tile; the first failure ends it with
// MapError::Invalid("mvt: <message>") and no partial tile.
std::expected<std::vector<TileLayer>, MapError> decode_tile(std::span<const std::uint8_t> bytes);

}  // namespace orv_piece_map::mvt

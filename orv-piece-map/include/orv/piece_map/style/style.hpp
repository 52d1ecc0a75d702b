#pragma once
// A GL style document of version 8, read from its JSON value: the name, the
// sprite's base URL, the named sources and the ordered layers. A parsed
// style never changes; the map shares it read-only between threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/piece_map/map_error.hpp"
#include "orv/piece_map/style/layer.hpp"

namespace orv_piece_map::style {

struct StyleSource {
  struct Vector {
    std::vector<std::string> tiles;
    std::optional<std::string> url;
    std::optional<std::array<double, 4>> bounds;  // west, south, east, north
    std::optional<std::uint8_t> minzoom, maxzoom;  // clamped to 0..30
    std::optional<std::string> scheme;
    std::optional<std::string> attribution;
  };
  // Any other "type", kept as written ("" when missing); nothing else is read.
  struct Other {
    std::string type;
  };

  std::variant<Vector, Other> kind;

  const Vector* vector() const { return std::get_if<Vector>(&kind); }
  const Other* other() const { return std::get_if<Other>(&kind); }
};

struct MapStyle {
  std::optional<std::string> name;
  std::optional<std::string> sprite;
  std::map<std::string, StyleSource, std::less<>> sources;  // byte order of names
  std::vector<StyleLayer> layers;                           // document order
};

// Fails with the first of "style is not an object", "style version must be
// 8" (only the unsigned integer 8 is accepted), "source {name} is not an
// object" (in name order), or the first layer's error. Fields of the wrong
// kind are no error: they stay unset or empty. The expressions of all layers
// share `expression_steps` parse steps; the one that runs out fails with
// "Expression is too complex.", as an expression past its own budget does.
std::expected<MapStyle, MapError> parse_style(
    const orv_json::Value& document,
    std::size_t expression_steps = expression::DocumentParseBudget::kDefaultSteps);

// The first item of a sprite array that is an object whose "id" is "default".
const orv_json::Value* default_sprite_entry(const orv_json::Array& entries);

}  // namespace orv_piece_map::style

/*
 * Reads a style document into a MapStyle, checking the version first and then taking the name,
 * sprite, sources and layers. Name, sprite and vector source fields of the wrong type are left out
 * without an error. A source that is not an object, too many layers or a layer that does not parse
 * ends the whole read, and no partial style is returned.
 */
#include "orv/piece_map/style/style.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <fmt/format.h>

namespace orv_piece_map::style {

namespace {

using orv_json::Value;

// Far past the few hundred layers of the largest real styles. A symbol
// layer reads into some twenty kilobytes of properties from a few bytes of
// text, so without a bound a downloaded style of a few megabytes would take
// gigabytes.
constexpr std::size_t kMaxLayers = 10000;

std::optional<std::string> string_of(const Value* v) {
  if (v && v->is_string()) return *v->as_string();
  return std::nullopt;
}

// Clamped in double before the cast, so huge and non-finite values are safe.
std::optional<std::uint8_t> source_zoom(const Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  const double z = std::clamp(*v->as_double(), 0.0, 30.0);
  // A NaN fails both comparisons of the clamp and comes through it, so it is caught before the
  // cast. The cast drops the fraction: 14.9 gives 14, and 45 gives 30.
  return std::isnan(z) ? std::uint8_t{0} : static_cast<std::uint8_t>(z);
}

std::optional<std::string> sprite_of(const Value* sprite) {
  if (!sprite) return std::nullopt;
  if (sprite->is_string()) return *sprite->as_string();
  const orv_json::Array* entries = sprite->as_array();
  if (!entries || entries->empty()) return std::nullopt;
  // An array of sprites yields one URL: that of the default entry, or of the first entry when none
  // is the default. If the chosen entry has no text under "url", no other entry is tried.
  const Value* entry = default_sprite_entry(*entries);
  return string_of((entry ? *entry : entries->front()).find("url"));
}

StyleSource::Vector vector_source(const Value& json) {
  StyleSource::Vector source;
  if (const auto* tiles = json.find("tiles"); tiles && tiles->is_array()) {
    for (const Value& t : *tiles->as_array()) {
      if (t.is_string()) source.tiles.push_back(*t.as_string());
    }
  }
  source.url = string_of(json.find("url"));
  if (const auto* bounds = json.find("bounds"); bounds && bounds->is_array()) {
    std::vector<double> numbers;
    for (const Value& b : *bounds->as_array()) {
      if (b.is_number()) numbers.push_back(*b.as_double());
    }
    // Entries that are not numbers were skipped above, so [1, 2, 3] gives no bounds.
    if (numbers.size() == 4) source.bounds = std::array{numbers[0], numbers[1], numbers[2], numbers[3]};
  }
  source.minzoom = source_zoom(json.find("minzoom"));
  source.maxzoom = source_zoom(json.find("maxzoom"));
  source.scheme = string_of(json.find("scheme"));
  source.attribution = string_of(json.find("attribution"));
  return source;
}

}  // namespace

// The result points into `entries` and is good only as long as that array stays unchanged. The
// first match wins; null means that no entry has the id.
const Value* default_sprite_entry(const orv_json::Array& entries) {
  const auto it = std::ranges::find_if(entries, [](const Value& e) {
    const Value* id = e.find("id");
    return id && *id == Value("default");
  });
  return it == entries.end() ? nullptr : &*it;
}

std::expected<MapStyle, MapError> parse_style(const Value& document, std::size_t expression_steps) {
  // A named object, so it lives until the return and spans the parse_layer calls below; a
  // temporary would end on this line.
  const expression::DocumentParseBudget budget(expression_steps);
  if (!document.is_object()) return std::unexpected(MapError::invalid("style is not an object"));
  const Value* version = document.find("version");
  if (!version || version->number_kind() != orv_json::NumberKind::NonNegative || version->as_u64() != 8u) {
    return std::unexpected(MapError::invalid("style version must be 8"));
  }
  MapStyle style;
  style.name = string_of(document.find("name"));
  style.sprite = sprite_of(document.find("sprite"));

  if (const auto* sources = document.find("sources"); sources && sources->is_object()) {
    for (const auto& [name, json] : *sources->as_object()) {
      if (!json.is_object()) return std::unexpected(MapError::invalid("source " + std::string(name) + " is not an object"));
      const Value* type = json.find("type");
      if (type && *type == Value("vector")) {
        style.sources.emplace(name, StyleSource{vector_source(json)});
      } else {
        // A missing or non-text type is kept as an empty string.
        style.sources.emplace(name, StyleSource{StyleSource::Other{string_of(type).value_or("")}});
      }
    }
  }

  if (const auto* layers = document.find("layers"); layers && layers->is_array()) {
    // Tested before the reserve and the parsing, so an oversized list costs neither. Exactly
    // kMaxLayers layers still pass.
    if (layers->as_array()->size() > kMaxLayers)
      return std::unexpected(MapError::invalid(fmt::format("style has more than {} layers", kMaxLayers)));
    style.layers.reserve(layers->as_array()->size());
    for (const Value& json : *layers->as_array()) {
      auto layer = parse_layer(json);
      if (!layer) return std::unexpected(std::move(layer.error()));
      style.layers.push_back(std::move(*layer));
    }
  }
  return style;
}

}  // namespace orv_piece_map::style

#pragma once
// Vector tiles served by URL templates ("https://t/{z}/{x}/{y}.pbf"), given
// by the style's source record or by the TileJSON document it names.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/http/client/client.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map_canvas/source/tile_source.hpp"

namespace orv_piece_map_canvas::source {

using orv_part_http::client::HttpClient;

// What a TileJSON document gives, and what is merged from it and the
// style's record before the source is built.
struct SourceFields {
  std::vector<std::string> tiles;
  std::optional<Bounds> bounds;
  std::optional<std::uint8_t> minzoom, maxzoom;  // 0..30
  std::optional<std::string> scheme;
  std::optional<std::string> attribution;
  friend bool operator==(const SourceFields&, const SourceFields&) = default;
};
using TileJson = SourceFields;

// Errors read "invalid: TileJSON: {}" with "not JSON: {}", "not an object",
// "no tiles array", "tile template not a string" or "tiles array is empty".
std::expected<TileJson, MapError> parse_tilejson(std::string_view text);

class TemplateSource final : public TileSource {
 public:
  TemplateSource(SourceFields fields, HttpClient client);

  std::uint8_t min_zoom() const override { return min_zoom_; }
  std::uint8_t max_zoom() const override { return max_zoom_; }
  std::optional<Bounds> bounds() const override { return bounds_; }
  std::optional<std::string> attribution() const override { return attribution_; }
  Async<TileFetch> fetch(TileId tile) const override;

  const std::vector<std::string>& tiles() const { return tiles_; }
  bool tms() const { return tms_; }
  const HttpClient& client() const { return client_; }

 private:
  std::optional<Bounds> bounds_;
  std::vector<std::string> tiles_;
  std::optional<std::string> attribution_;
  HttpClient client_;
  bool tms_ = false;
  std::uint8_t min_zoom_ = 0;
  std::uint8_t max_zoom_ = 14;
};

// Zooms default to 0..14; the scheme "tms" (exactly) counts rows from the
// south. No templates: "invalid: vector source: no tile templates".
std::expected<std::shared_ptr<TemplateSource>, MapError> build_template_source(HttpClient client,
                                                                               SourceFields fields);

// The template at (x + y) mod count with "{z}", "{x}", "{-y}" and "{y}"
// replaced in that order; nothing is percent-encoded.
std::string expand_tile_url(const TemplateSource& source, TileId tile);

// Tiles outside the zoom range cost no request; 200 is the tile (gunzipped
// when it starts 1F 8B), 204 and 404 are no tile, anything else fails.
Async<TileFetch> fetch_template_tile(std::shared_ptr<const TemplateSource> source, TileId tile);

// The style's fields when they are its tiles, else those of the TileJSON
// document its "url" names, with the style's fields winning.
Async<std::expected<std::shared_ptr<TemplateSource>, MapError>> open_vector_source(
    HttpClient client, orv_piece_map::style::StyleSource record);

}  // namespace orv_piece_map_canvas::source

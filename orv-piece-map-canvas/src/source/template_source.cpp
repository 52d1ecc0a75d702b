/*
 * Opens vector sources whose tiles are named by URL templates, and fetches their tiles.
 * open_vector_source takes the templates from the style record or from a downloaded TileJSON
 * document, lets the record's other fields override the document's, and has build_template_source
 * make the source. A fetch then picks and fills in a template, sends the request and unpacks a
 * gzipped body. A tile that does not exist is an empty result, not an error.
 */
#include "orv/piece_map_canvas/source/template_source.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "orv/json/parse.hpp"
#include "orv/piece_map/source/gzip.hpp"
#include "orv/piece_map/source/tilejson_templates.hpp"
#include "orv/piece_map_canvas/source/http_get.hpp"

namespace orv_piece_map_canvas::source {
namespace {

MapError tilejson_error(const std::string& message) { return MapError::invalid("TileJSON: " + message); }

// Limits first and then cuts the fraction: 14.7 gives 14, 99 gives 30 and -1 gives 0. A missing
// value or one that is not a number gives none, which leaves the default to the source.
std::optional<std::uint8_t> zoom_of(const orv_json::Value* value) {
  if (!value || !value->is_number()) return std::nullopt;
  return static_cast<std::uint8_t>(std::trunc(std::clamp(value->as_double().value_or(0.0), 0.0, 30.0)));
}

std::optional<std::string> text_of(const orv_json::Value* value) {
  if (const orv_json::String* text = value ? value->as_string() : nullptr) return std::string(*text);
  return std::nullopt;
}

std::optional<Bounds> bounds_of(const orv_json::Value* value) {
  const orv_json::Array* items = value ? value->as_array() : nullptr;
  if (!items) return std::nullopt;
  std::vector<double> numbers;
  // Items that are not numbers are skipped before counting, so four numbers and a string still
  // give bounds, while three numbers give none.
  for (const orv_json::Value& item : *items)
    if (item.is_number()) numbers.push_back(item.as_double().value_or(0.0));
  if (numbers.size() != 4) return std::nullopt;
  return Bounds{numbers[0], numbers[1], numbers[2], numbers[3]};
}

struct Placeholder {
  std::string_view name;
  std::uint32_t value;
};

// Every placeholder is written out in one pass over the template: replacing
// in place moves the rest of the URL each time, quadratic work for a template
// made of many. Numbers hold no braces, so one pass gives what replacing the
// placeholders one after another would.
std::string expand(std::string_view rest, std::span<const Placeholder> placeholders) {
  std::string url;
  url.reserve(rest.size());
  // With z = 3, "/{z}/{s}" becomes "/3/{s}": an unknown name has only its brace copied, and the
  // scan goes on right behind it.
  for (std::size_t open; (open = rest.find('{')) != std::string_view::npos;) {
    url.append(rest.substr(0, open));
    rest.remove_prefix(open);
    const auto found =
        std::ranges::find_if(placeholders, [&](const Placeholder& p) { return rest.starts_with(p.name); });
    if (found == placeholders.end()) {
      url += '{';
      rest.remove_prefix(1);
    } else {
      url += std::to_string(found->value);
      rest.remove_prefix(found->name.size());
    }
  }
  return url.append(rest);
}

}  // namespace

// Only a usable tiles array is required. A zoom, bounds, scheme or attribution of the wrong type
// is treated as absent and does not fail the document.
std::expected<TileJson, MapError> parse_tilejson(std::string_view text) {
  auto document = orv_json::parse_lossy(text);
  if (!document) return std::unexpected(tilejson_error("not JSON: " + document.error().message));
  if (!document->is_object()) return std::unexpected(tilejson_error("not an object"));
  const orv_json::Value* tiles = document->find("tiles");
  if (!tiles || !tiles->is_array()) return std::unexpected(tilejson_error("no tiles array"));
  auto templates = orv_piece_map::source::tilejson_tile_templates(*tiles->as_array());
  if (!templates) return std::unexpected(templates.error());
  if (templates->empty()) return std::unexpected(tilejson_error("tiles array is empty"));
  TileJson out;
  out.tiles = std::move(*templates);
  out.bounds = bounds_of(document->find("bounds"));
  out.minzoom = zoom_of(document->find("minzoom"));
  out.maxzoom = zoom_of(document->find("maxzoom"));
  out.scheme = text_of(document->find("scheme"));
  out.attribution = text_of(document->find("attribution"));
  return out;
}

// Without zooms in the fields the source covers 0 to 14. Only the exact scheme "tms" turns the
// rows round; any other, or none, leaves them as they are.
TemplateSource::TemplateSource(SourceFields fields, HttpClient client)
    : bounds_(fields.bounds),
      tiles_(std::move(fields.tiles)),
      attribution_(std::move(fields.attribution)),
      client_(std::move(client)),
      tms_(fields.scheme == "tms"),
      min_zoom_(fields.minzoom.value_or(0)),
      max_zoom_(fields.maxzoom.value_or(14)) {}

// shared_from_this needs a source owned by a shared pointer, as build_template_source makes it.
// The coroutine holds that pointer, so the source outlives a request under way.
Async<TileFetch> TemplateSource::fetch(TileId tile) const {
  return fetch_template_tile(std::static_pointer_cast<const TemplateSource>(shared_from_this()), tile);
}

std::expected<std::shared_ptr<TemplateSource>, MapError> build_template_source(HttpClient client,
                                                                               SourceFields fields) {
  // expand_tile_url takes a remainder by the number of templates, so a source without any must not
  // come into being.
  if (fields.tiles.empty()) return std::unexpected(MapError::invalid("vector source: no tile templates"));
  return std::make_shared<TemplateSource>(std::move(fields), std::move(client));
}

std::string expand_tile_url(const TemplateSource& source, TileId tile) {
  const auto& templates = source.tiles();
  // Spreads neighbouring tiles over the templates while a given tile keeps the same one: with
  // three templates, x = 5 and y = 3 give 8 % 3 = 2. The 64-bit sum cannot wrap.
  const std::uint64_t index = (std::uint64_t{tile.x} + tile.y) % templates.size();
  // Unsigned 32-bit arithmetic, as tile numbers are; zooms above 31 wrap like it.
  const std::uint32_t rows = tile.z >= 32 ? 0u : static_cast<std::uint32_t>(std::uint64_t{1} << tile.z);
  // Counts the rows from the other edge: at zoom 3 there are 8 rows, so row 2 becomes 8 - 1 - 2 =
  // 5.
  const std::uint32_t flipped = rows - 1u - tile.y;
  // "{-y}" is the flipped row under either scheme, while "{y}" is flipped only for a tms source.
  const Placeholder placeholders[] = {
      {"{z}", tile.z}, {"{x}", tile.x}, {"{-y}", flipped}, {"{y}", source.tms() ? flipped : tile.y}};
  return expand(templates[index], placeholders);
}

Async<TileFetch> fetch_template_tile(std::shared_ptr<const TemplateSource> source, TileId tile) {
  // A range whose minimum is above its maximum serves its maximum only, the
  // zoom the frame asks such a source for.
  const std::uint8_t max = source->max_zoom();
  // With minimum 10 and maximum 5 the lower limit becomes 5, so only zoom 5 passes. Tiles outside
  // the range end here without a request.
  if (tile.z < std::min(source->min_zoom(), max) || tile.z > max) co_return std::nullopt;
  const std::string url = expand_tile_url(*source, tile);
  auto response_future = map_http_get(HttpRequest::get(url), source->client());
  auto response = co_await std::move(response_future);
  if (!response) co_return std::unexpected(response.error());
  // These two statuses mean that there is no such tile; every other status except 200 is an error.
  if (response->status == 204 || response->status == 404) co_return std::nullopt;
  if (response->status != 200) co_return std::unexpected(status_error(url, response->status));
  // Compression is recognised from the body itself, not from a header, so a plain body is returned
  // unchanged.
  if (!orv_piece_map::source::looks_gzipped(response->body)) co_return std::move(response->body);
  auto expanded = orv_piece_map::source::read_gzip_member(response->body);
  if (!expanded) co_return std::unexpected(expanded.error());
  co_return std::move(*expanded);
}

Async<std::expected<std::shared_ptr<TemplateSource>, MapError>> open_vector_source(
    HttpClient client, orv_piece_map::style::StyleSource record) {
  // Points into the record, which is a parameter kept by the coroutine and so stays valid across
  // the wait below.
  const auto* vector = record.vector();
  if (!vector) co_return std::unexpected(MapError::unsupported("source is not a vector source"));
  SourceFields fields;
  // Templates in the record make the download unnecessary, even if it has a URL too.
  if (!vector->tiles.empty()) {
    fields.tiles = vector->tiles;
  } else if (!vector->url) {
    co_return std::unexpected(MapError::invalid("vector source: neither tiles nor url"));
  } else {
    auto response_future = map_http_get(HttpRequest::get(*vector->url), client);
    auto response = co_await std::move(response_future);
    if (!response) co_return std::unexpected(response.error());
    if (response->status != 200) co_return std::unexpected(status_error(*vector->url, response->status));
    auto tilejson = parse_tilejson(response->text());
    if (!tilejson) co_return std::unexpected(tilejson.error());
    fields = std::move(*tilejson);
  }
  // Field by field the record wins over the TileJSON: a document's maxzoom of 14 and a record's of
  // 12 give 12. A field the record leaves out keeps the document's value.
  if (vector->minzoom) fields.minzoom = vector->minzoom;
  if (vector->maxzoom) fields.maxzoom = vector->maxzoom;
  if (vector->bounds) fields.bounds = Bounds{(*vector->bounds)[0], (*vector->bounds)[1], (*vector->bounds)[2],
                                             (*vector->bounds)[3]};
  if (vector->scheme) fields.scheme = vector->scheme;
  if (vector->attribution) fields.attribution = vector->attribution;
  co_return build_template_source(std::move(client), std::move(fields));
}

}  // namespace orv_piece_map_canvas::source

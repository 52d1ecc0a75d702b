// Fuzz entry for the TileJSON document a vector source names and the tile
// URLs its templates expand to: the document comes from a tile server, and
// every URL is expanded on the UI thread for every tile asked for.
// Properties:
//   - a document that reads has templates, and zooms within 0..30;
//   - a URL is its template with "{z}", "{x}", "{-y}" and "{y}" replaced one
//     after another, for tiles at the edges of the numbers too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/piece_map_canvas/source/template_source.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;
namespace source = orv_piece_map_canvas::source;

// Every `name` in `text` replaced by `value`, left to right; built anew, as
// replacing in place is quadratic in a template of many placeholders.
void replace_all(std::string& text, std::string_view name, std::uint32_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(name, from)) != std::string::npos; from = at + name.size())
    out.append(text, from, at - from).append(digits);
  text = out.append(text, from);
}

std::string replaced_in_order(std::string url, const source::TemplateSource& tiles, source::TileId tile) {
  const std::uint32_t rows = tile.z >= 32 ? 0u : std::uint32_t(std::uint64_t{1} << tile.z);
  const std::uint32_t flipped = rows - 1u - tile.y;
  replace_all(url, "{z}", tile.z);
  replace_all(url, "{x}", tile.x);
  replace_all(url, "{-y}", flipped);
  replace_all(url, "{y}", tiles.tms() ? flipped : tile.y);
  return url;
}

constexpr source::TileId kTiles[] = {
    {0, 0, 0}, {3, 1, 2}, {14, 8190, 5461}, {31, 0xFFFFFFFFu, 0}, {32, 7, 0xFFFFFFFFu}, {255, 1, 1},
};

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of(R"({"tilejson": "3.0.0", "tiles": ["https://a.example/{z}/{x}/{y}.pbf", "https://b.example/{z}/{x}/{-y}"],
                   "minzoom": 2, "maxzoom": 16, "bounds": [-180, -85, 180, 85], "attribution": "© Example"})"),
      bytes_of(R"({"tiles": ["{{z}}/{-{y}}/{x/{/{y}{y}{-y}"], "scheme": "tms", "maxzoom": 99.5})"),
      bytes_of(R"({"tiles": ["t/{z}{x}{-y}{y}{z}{x}{-y}{y}"], "minzoom": -3, "scheme": "xyz"})"),
      bytes_of(R"({"tiles": []})"),
      bytes_of(R"({"tiles": ["a", 5]})"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = source::parse_tilejson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) {
    if (!document.error().to_string().starts_with("invalid: TileJSON: ")) fail("a refusal of another kind", document.error().to_string());
    return 0;
  }
  if (document->tiles.empty()) fail("a document without templates reads");
  if (document->minzoom.value_or(0) > 30 || document->maxzoom.value_or(0) > 30) fail("a zoom beyond 30");
  static const source::HttpClient client;
  const auto tiles = source::build_template_source(client, *document);
  if (!tiles) fail("a document that reads builds no source", tiles.error().to_string());
  for (const source::TileId tile : kTiles) {
    const std::string& chosen = document->tiles[(std::uint64_t{tile.x} + tile.y) % document->tiles.size()];
    const std::string url = source::expand_tile_url(**tiles, tile);
    if (url != replaced_in_order(chosen, **tiles, tile)) fail("a URL is not its template with each placeholder replaced", url);
  }
  return 0;
}

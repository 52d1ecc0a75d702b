// Fuzz entry for a TileJSON document's tile URL templates: every item of
// "tiles" comes back in order, or the read fails with its one message
// because some item is not a string.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/source/tilejson_templates.hpp"

namespace {

using orv_fuzz::bytes_of;

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of(R"({"tilejson": "3.0.0", "name": "base", "minzoom": 0, "maxzoom": 14,
                   "tiles": ["https://a.example/{z}/{x}/{y}.pbf?key=k", "https://b.example/{z}/{x}/{y}.pbf"],
                   "vector_layers": [{"id": "water", "fields": {}}], "attribution": "© Example"})"),
      bytes_of(R"({"tiles": ["https://a.example/{z}/{x}/{y}", 5, null]})"),
      bytes_of(R"({"tiles": []})"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = orv_json::parse_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  const orv_json::Value* tiles = document->find("tiles");
  if (!tiles || !tiles->is_array()) return 0;
  const orv_json::Array& items = *tiles->as_array();
  const auto templates = orv_piece_map::source::tilejson_tile_templates(items);
  const bool all_strings = std::ranges::all_of(items, [](const orv_json::Value& v) { return v.is_string(); });
  if (!templates) {
    if (all_strings || templates.error().to_string() != "invalid: TileJSON: tile template not a string")
      orv_fuzz::fail("only a list with other values than strings is refused", templates.error().to_string());
    return 0;
  }
  if (!all_strings || templates->size() != items.size()) orv_fuzz::fail("the templates are not the list's strings");
  for (std::size_t i = 0; i < items.size(); ++i)
    if ((*templates)[i] != *items[i].as_string()) orv_fuzz::fail("a template differs from its string", (*templates)[i]);
  return 0;
}

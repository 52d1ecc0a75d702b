// Fuzz entry for the sprite index a style server sends with its sheet. A
// value that is not an object is refused with the one message; otherwise the
// index keeps at most one image per member, and every image it hands out can
// be drawn: finite position, finite positive size and pixel ratio.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/render/sprite.hpp"

namespace {

using orv_fuzz::bytes_of;

bool drawable(const orv_piece_map::render::SpriteImage& image) {
  const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  return std::isfinite(image.x) && std::isfinite(image.y) && positive(image.width) && positive(image.height) &&
         positive(image.pixel_ratio);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of(R"({"park": {"x": 0, "y": 0, "width": 21, "height": 21, "pixelRatio": 1},
                   "airport_11": {"x": 21, "y": 0, "width": 17, "height": 17, "pixelRatio": 2, "sdf": false},
                   "wide": {"x": 1e3, "y": 2.5, "width": 300, "height": 8}})"),
      bytes_of(R"({"zero": {"x": 0, "y": 0, "width": 0, "height": 4, "pixelRatio": 0},
                   "text": {"x": "0", "y": 0, "width": 1, "height": 1}, "list": [1, 2]})"),
      bytes_of(R"([{"x": 0}])"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = orv_json::parse_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document) return 0;
  const auto index = orv_piece_map::render::parse_sprite_index(*document);
  if (!index) {
    if (document->is_object() || index.error().to_string() != "invalid: sprite index is not an object")
      orv_fuzz::fail("only a document that is not an object is refused", index.error().to_string());
    return 0;
  }
  if (index->size() > document->as_object()->size()) orv_fuzz::fail("the index holds more images than the document names");
  for (const auto& [name, image] : index->images()) {
    const auto found = index->get(name);
    if (found ? !drawable(*found) || *found != image : drawable(image))
      orv_fuzz::fail("looking an image up by name disagrees with the listing", name);
  }
  return 0;
}

/*
 * Reads a sprite index from JSON and looks images up by name. Parsing asks only that the numbers
 * are present; their values are checked in get, so an entry with an unusable size is stored but
 * reported as missing.
 */
#include "orv/piece_map/render/sprite.hpp"

#include <cmath>

#include "orv/json/object.hpp"

namespace orv_piece_map::render {
namespace {

std::optional<double> number_of(const orv_json::Value& entry, std::string_view key) {
  const orv_json::Value* value = entry.find(key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->as_double();
}

// The finite test is needed as well, since infinity is greater than zero.
bool positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::optional<SpriteImage> SpriteIndex::get(std::string_view name) const {
  const auto found = images_.find(std::string(name));
  if (found == images_.end()) return std::nullopt;
  const SpriteImage& image = found->second;
  if (!std::isfinite(image.x) || !std::isfinite(image.y) || !positive(image.width) || !positive(image.height) ||
      !positive(image.pixel_ratio))
    return std::nullopt;
  return image;
}

std::expected<SpriteIndex, orv_piece_map::MapError> parse_sprite_index(const orv_json::Value& document) {
  const orv_json::Object* members = document.as_object();
  if (!members) return std::unexpected(orv_piece_map::MapError::invalid("sprite index is not an object"));
  SpriteIndex index;
  for (const auto& [name, entry] : *members) {
    // A malformed entry is skipped, so it does not cost the caller the other images.
    if (!entry.is_object()) continue;
    const auto x = number_of(entry, "x"), y = number_of(entry, "y");
    const auto width = number_of(entry, "width"), height = number_of(entry, "height");
    if (!x || !y || !width || !height) continue;
    // A missing or non-numeric pixelRatio counts as 1, but a stored 0 is kept and then refused by
    // get.
    index.insert(std::string(name), {*x, *y, *width, *height, number_of(entry, "pixelRatio").value_or(1.0)});
  }
  return index;
}

}  // namespace orv_piece_map::render

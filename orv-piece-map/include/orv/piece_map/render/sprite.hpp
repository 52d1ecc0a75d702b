#pragma once
// A style's sprite: one sheet image holding its icons and fill patterns,
// and the index saying where each named image lies on it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "orv/core/image/image.hpp"
#include "orv/json/value.hpp"
#include "orv/piece_map/map_error.hpp"

namespace orv_piece_map::render {

struct SpriteImage {
  double x = 0, y = 0, width = 0, height = 0;  // on the sheet, in sheet pixels
  double pixel_ratio = 1.0;                     // sheet pixels per canvas pixel
  friend bool operator==(const SpriteImage&, const SpriteImage&) = default;
};

class SpriteIndex {
 public:
  void insert(std::string name, SpriteImage image) {
    names_.insert(name);
    images_.insert_or_assign(std::move(name), image);
  }
  // The image of that exact name. An image whose size or ratio is not a
  // finite positive number (or whose position is not finite) cannot be drawn
  // and is not found: icon and pattern sizes are divided by the ratio.
  std::optional<SpriteImage> get(std::string_view name) const;
  std::size_t size() const { return images_.size(); }
  const std::unordered_map<std::string, SpriteImage>& images() const { return images_; }
  // The names of images(), kept with them so that each frame's expressions
  // need not gather them again.
  const std::unordered_set<std::string>& names() const { return names_; }

 private:
  std::unordered_map<std::string, SpriteImage> images_;
  std::unordered_set<std::string> names_;
};

// Members whose entry is not an object with numeric "x", "y", "width" and
// "height" are skipped; "pixelRatio" defaults to 1. A value that is not an
// object fails with "invalid: sprite index is not an object".
std::expected<SpriteIndex, orv_piece_map::MapError> parse_sprite_index(const orv_json::Value& document);

struct SpriteSheet {
  SpriteIndex index;
  std::optional<orv_core::image::Image> image;  // absent until the sheet image is decoded
};

}  // namespace orv_piece_map::render

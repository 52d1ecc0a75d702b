#pragma once
// A laid-out label candidate: its text block and icon, measured and offset,
// at one anchor in tile units. Instances do not depend on where the tile is
// on screen, so a tile keeps them from frame to frame.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/spec/font/font_weight.hpp"

namespace orv_piece_map::symbol {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct TextLabel {
  std::vector<std::string> lines;  // top to bottom
  orv_spec::FontStyle font;
  double size = 1;  // pixels, at least 1
  Rgba color, halo_color;
  double halo_width = 0;  // in [0, size / 4]
  double line_height = 0;  // between line centres
  double block_width = 0, block_height = 0;
  std::array<double, 2> offset{};  // centre of the block from the anchor, before rotation
  double padding = 0;
  bool line_aligned = false;  // turns with the anchor's angle
};

struct IconLabel {
  std::array<double, 4> source{};  // x, y, width, height on the sprite sheet
  std::array<double, 2> size{};    // displayed, pixels
  std::array<double, 2> offset{};  // centre from the anchor, before rotation
  double rotation = 0;             // radians
  double opacity = 1;              // as evaluated; clamped when drawn
  double padding = 0;
  bool line_aligned = false;
};

struct SymbolInstance {
  std::optional<double> sort_key;
  std::optional<TextLabel> text;
  std::optional<IconLabel> icon;
  std::array<double, 2> anchor{};  // tile units of the decoded layer
  double angle = 0;                // radians; 0 except on lines
  bool text_allow_overlap = false, text_ignore_placement = false, text_optional = false;
  bool icon_allow_overlap = false, icon_ignore_placement = false, icon_optional = false;
};

using SharedSymbols = std::shared_ptr<const std::vector<SymbolInstance>>;

// The cache key's zoom: a layout per quarter zoom level.
std::uint32_t symbol_zoom_key(double zoom);

}  // namespace orv_piece_map::symbol

#pragma once
// The painter of the map style: appends the items of the selected style
// layers, over the placed tiles, to a drawing list.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/render/decoded_tile.hpp"
#include "orv/piece_map/render/place_tiles.hpp"
#include "orv/piece_map/render/sprite.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map/symbol/collision_grid.hpp"
#include "orv/spec/drawing/draw_item.hpp"
#include "orv/spec/font/font_weight.hpp"
#include "orv/spec/font/text_metrics.hpp"

namespace orv_piece_map::render {

using SharedMapStyle = std::shared_ptr<const style::MapStyle>;
using TextMeasurer = std::function<orv_spec::TextMetrics(std::string_view text, double size,
                                                          const orv_spec::FontStyle& font)>;

enum class LayerPass : std::uint8_t {
  All = 0,         // every kind, symbol layers included
  Tiles = 1,       // everything but symbol layers: a raster tile
  Background = 2,  // background layers only: the frame's background
  Labels = 3,      // symbol layers only: the label layer
};

// The label steps that run inside a drawing: `place` sees the symbol layers
// topmost first and claims room in the grid; `draw` then draws what was
// placed for a layer, in style order, and says whether it drew anything.
struct SymbolPhase {
  std::function<void(std::size_t index, const style::StyleLayer& layer, symbol::CollisionGrid& grid,
                     Stats& stats)>
      place;
  std::function<bool(std::size_t index, orv_spec::DrawList& list)> draw;
};

struct LayerDrawContext {
  SharedMapStyle style;
  camera::Camera camera;
  std::vector<PlacedTile> tiles;  // in drawing order
  TextMeasurer measurer;
  std::shared_ptr<const SpriteSheet> sprite;  // none: no icons and no fill patterns
  LayerPass pass = LayerPass::All;
  SymbolPhase symbols;  // unset: symbol layers draw nothing
};

// Every dashed line keeps its own copy of the dash list, so a style with a
// long one would cost that length for every line drawn. One drawing keeps
// at most this many dashes of long lists in all; the lines past it are
// drawn solid. Real styles, with a few dashes a line, stay far below it.
inline constexpr std::size_t kMaxDashesPerDrawing = std::size_t{1} << 20;
// A list this short costs no more than the stroke that carries it, and is
// not counted: a layer with a long list cannot leave the others solid.
inline constexpr std::size_t kMaxShortDashList = 16;

Stats draw_style_layers(orv_spec::DrawList& list, const LayerDrawContext& context);

// Whether the pass draws the layer at the camera zoom: its kind, visibility
// and minzoom ≤ zoom < maxzoom (a NaN fails).
bool layer_passes(const style::StyleLayer& layer, LayerPass pass, double zoom);

// The estimating measurer raster tiles are drawn with.
orv_spec::TextMetrics estimate_metrics(std::string_view text, double size, const orv_spec::FontStyle& font);

}  // namespace orv_piece_map::render

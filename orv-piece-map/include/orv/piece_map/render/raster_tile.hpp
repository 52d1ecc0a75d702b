#pragma once
// One raster tile of the map as drawing items: a camera looking at the
// tile's square, the given decoded tiles placed around it, and the tile pass
// of the layer drawing.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orv/piece_map/render/layer_drawing.hpp"

namespace orv_piece_map::render {

struct TileDrawing {
  std::vector<orv_spec::DrawItem> items;
  double width = 0, height = 0;  // a square of 512 · 2^(zoom − z) pixels
};

// The caller chooses the tiles: no ancestors are looked up and nothing is
// sorted here. Texts are measured by estimate.
TileDrawing render_raster_tile(const SharedMapStyle& style, const camera::TileId& tile, double zoom,
                               const std::vector<std::pair<std::string, SharedTile>>& tiles,
                               std::shared_ptr<const SpriteSheet> sprite);

}  // namespace orv_piece_map::render

#pragma once
// Which decoded tiles are drawn where: each wanted tile of the camera's
// cover, or its nearest loaded ancestor clipped to the wanted square.

#include <functional>
#include <string>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/view/projection.hpp"
#include "orv/piece_map/render/decoded_tile.hpp"

namespace orv_piece_map::render {

using orv_piece_map::view::ScreenRect;

struct PlacedTile {
  std::string source;
  std::vector<ScreenRect> clips;  // never empty
  SharedTile tile;
  double origin_x = 0, origin_y = 0;  // screen position of the tile's top-left corner
  double size = 0;                    // edge length in pixels
};

using TileLookup = std::function<SharedTile(const TileId&)>;

// One placed tile per distinct (found tile, position); an ancestor standing
// in for several wanted tiles is placed once with one clip per wanted tile.
// Sorted by zoom, coarsest first (stable).
std::vector<PlacedTile> place_tiles(const orv_piece_map::camera::Camera& camera, const std::string& source,
                                    const std::vector<orv_piece_map::camera::CoverEntry>& wanted,
                                    const TileLookup& lookup);

}  // namespace orv_piece_map::render

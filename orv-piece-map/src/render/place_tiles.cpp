/*
 * Picks a loaded tile for each wanted one, falling back to the nearest loaded ancestor, and works
 * out where it lies on the screen. The tile is placed at its own full square, while the clip is
 * the square of the wanted tile, so an ancestor shows only in the gap it fills.
 */
#include "orv/piece_map/render/place_tiles.hpp"

#include <algorithm>
#include <cmath>

#include "orv/piece_map/geo/geography.hpp"

namespace orv_piece_map::render {
namespace {

// The screen square of tile (x + 2^z × wrap, y) of zoom z.
struct Square {
  double x = 0, y = 0, edge = 0;
};

}  // namespace

std::vector<PlacedTile> place_tiles(const orv_piece_map::camera::Camera& camera, const std::string& source,
                                    const std::vector<orv_piece_map::camera::CoverEntry>& wanted,
                                    const TileLookup& lookup) {
  const auto centre = orv_piece_map::lonlat_to_world(camera.lon, camera.lat);
  const double scale = std::exp2(camera.zoom);
  const auto square = [&](std::uint8_t z, std::uint32_t x, std::uint32_t y, std::int32_t wrap) {
    const double tiles = std::exp2(z);
    const double world = orv_piece_map::kWorldSize / tiles;
    // The sum is done in doubles, so a negative wrap works: at zoom 1, x = 1 with wrap -1 gives
    // column -1, just left of the main world.
    return Square{((x + tiles * wrap) * world - centre.x) * scale + camera.width / 2,
                  (y * world - centre.y) * scale + camera.height / 2, world * scale};
  };

  std::vector<PlacedTile> placed;
  for (const auto& [want, wrap] : wanted) {
    TileId id = want;
    SharedTile found = lookup(id);
    while (!found && id.z > 0) {
      // Halving both indices gives the parent: 3/5/2 becomes 2/2/1.
      id = TileId{static_cast<std::uint8_t>(id.z - 1), id.x / 2, id.y / 2};
      found = lookup(id);
    }
    if (!found) continue;
    const Square at = square(id.z, id.x, id.y, wrap);
    const Square clip = square(want.z, want.x, want.y, wrap);
    const ScreenRect rect{clip.x, clip.y, clip.edge, clip.edge};
    auto same = std::find_if(placed.begin(), placed.end(), [&](const PlacedTile& p) {
      // Exact comparison works because equal ids and wraps go through the same arithmetic. Two
      // wanted tiles with one ancestor thus share a placement with two clips.
      return p.tile->id() == found->id() && p.origin_x == at.x && p.origin_y == at.y && p.size == at.edge;
    });
    if (same != placed.end()) {
      same->clips.push_back(rect);
    } else {
      placed.push_back({source, {rect}, std::move(found), at.x, at.y, at.edge});
    }
  }
  // Coarser tiles come first so finer ones follow them; the stable sort keeps the wanted order
  // within a zoom.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const PlacedTile& a, const PlacedTile& b) { return a.tile->id().z < b.tile->id().z; });
  return placed;
}

}  // namespace orv_piece_map::render

/*
 * Draws one map tile as a picture of its own. It sets up a square camera centred on the tile,
 * places the given decoded tiles relative to that centre and runs the style's layers over them.
 * The recorded items are returned with the picture's size.
 */
#include "orv/piece_map/render/raster_tile.hpp"

#include <cmath>

#include "orv/piece_map/geo/geography.hpp"

namespace orv_piece_map::render {

TileDrawing render_raster_tile(const SharedMapStyle& style, const camera::TileId& tile, double zoom,
                               const std::vector<std::pair<std::string, SharedTile>>& tiles,
                               std::shared_ptr<const SpriteSheet> sprite) {
  // The edge is kWorldSize when zoom equals the tile's own zoom and doubles with each zoom step
  // above it.
  const double px = kWorldSize * std::exp2(zoom - tile.z);
  const auto world_size = [](std::uint8_t z) { return kWorldSize / std::exp2(z); };
  const double s = world_size(tile.z);
  const LonLat centre_raw = world_to_lonlat((tile.x + 0.5) * s, (tile.y + 0.5) * s);
  const LonLat centre = normalize_lonlat(centre_raw.lon, centre_raw.lat);
  LayerDrawContext context;
  context.style = style;
  context.camera.lon = centre.lon;
  context.camera.lat = centre.lat;
  context.camera.width = context.camera.height = px;
  context.camera.zoom = clamp_zoom(zoom);
  context.measurer = estimate_metrics;
  context.sprite = std::move(sprite);
  context.pass = LayerPass::Tiles;
  // The centre is projected back from the camera's own lon and lat, so tiles are placed about the
  // same point the camera looks at.
  const WorldPoint c = lonlat_to_world(centre.lon, centre.lat);
  const double k = std::exp2(context.camera.zoom);
  context.tiles.reserve(tiles.size());
  for (const auto& [source, decoded] : tiles) {
    if (!decoded) continue;
    const camera::TileId id = decoded->id();
    const double ts = world_size(id.z);
    // With the zoom unclamped, the tile itself lands at 0, 0 with edge px. A parent has edge 2 *
    // px and starts at 0 for an even tile index, or at -px for an odd one.
    context.tiles.push_back({source, {{0, 0, px, px}}, decoded, (id.x * ts - c.x) * k + px / 2,
                             (id.y * ts - c.y) * k + px / 2, ts * k});
  }
  // Room for about an item per feature of every layer drawn: growing the
  // list moves every item recorded so far.
  std::size_t features = 0;
  for (const PlacedTile& placed : context.tiles)
    for (const mvt::TileLayer& layer : placed.tile->layers()) features += layer.features.size();
  orv_spec::DrawList list;
  list.reserve(features + 16);
  draw_style_layers(list, context);
  return {list.take(), px, px};
}

}  // namespace orv_piece_map::render

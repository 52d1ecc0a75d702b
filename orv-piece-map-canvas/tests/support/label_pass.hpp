#pragma once
// The label pass over the square that a tile's raster covers, the tile
// standing for the source its style layers read: what labels draw where the
// raster tile is painted, for tests that bound or compare it.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map/render/layer_drawing.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map_canvas/view/symbol_placement.hpp"

namespace orv_piece_map_canvas::testing {

struct LabelPass {
  std::vector<orv_spec::DrawItem> items;
  double side = 0;  // of the square, in pixels
};

inline LabelPass label_pass(const std::shared_ptr<const orv_piece_map::style::MapStyle>& style,
                            const std::string& source, const orv_piece_map::render::SharedTile& tile, double zoom,
                            const std::shared_ptr<const orv_piece_map::render::SpriteSheet>& sheet) {
  const orv_piece_map::camera::TileId id = tile->id();
  const double side = 512 * std::exp2(zoom - id.z);
  const double s = orv_piece_map::kWorldSize / std::exp2(id.z);
  const auto centre = orv_piece_map::world_to_lonlat((id.x + 0.5) * s, (id.y + 0.5) * s);
  orv_piece_map::render::LayerDrawContext context;
  context.style = style;
  context.camera.lon = centre.lon, context.camera.lat = centre.lat, context.camera.zoom = zoom;
  context.camera.width = context.camera.height = side;
  context.tiles = {{source, {{0, 0, side, side}}, tile, 0, 0, side}};
  context.measurer = orv_piece_map::render::estimate_metrics;
  context.sprite = sheet;
  context.pass = orv_piece_map::render::LayerPass::Labels;
  context.symbols = view::symbol_phase(context);
  orv_spec::DrawList list;
  orv_piece_map::render::draw_style_layers(list, context);
  return {list.take(), side};
}

}  // namespace orv_piece_map_canvas::testing

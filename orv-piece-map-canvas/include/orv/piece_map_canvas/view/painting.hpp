#pragma once
// The two painting tasks: the label layer collected by a frame, and one
// raster tile recorded from its source tiles. Both hand their items to the
// canvas bitmap service and apply the bitmap only while the view is alive
// and of the generation they were spawned at.

#include <chrono>
#include <memory>

#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"

namespace orv_piece_map_canvas::view {

// What a frame hands the label task: the label items copied in full and
// the camera and content they were collected for.
struct LabelJob {
  std::vector<orv_spec::DrawItem> items;
  double collection_ms = 0;
  std::chrono::steady_clock::time_point started;  // before the collection
  std::uint64_t frame = 0;
  Stats stats;
  Camera camera;
  std::uint64_t content = 0;
  std::uint64_t tiles = 0;  // placed tiles
};

Async<TaskEnd> label_paint_task(std::shared_ptr<MapView> view, LabelJob job, std::uint64_t generation);
Async<TaskEnd> raster_paint_task(std::shared_ptr<MapView> view, TileId tile, SourceTiles tiles, SharedStyle style,
                                 std::shared_ptr<const orv_piece_map::render::SpriteSheet> sprite, double density,
                                 std::uint64_t generation);

// Paint times at 2x decide once whether rasters are painted at 1x: six
// samples whose mean is above 150 ms switch for good and drop every raster.
// Answers whether this sample switched.
bool note_paint_time(MapViewInner& in, double ms);

}  // namespace orv_piece_map_canvas::view

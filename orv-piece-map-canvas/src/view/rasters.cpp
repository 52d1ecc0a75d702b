// The raster grid of the frame: painted tiles are blitted, ancestors or
// children stand in for missing ones, and one painting job at a time is
// pumped from the queue, nearest to the view centre first.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"
#include "orv/piece_map_canvas/view/painting.hpp"

namespace orv_piece_map_canvas::view {
namespace {

namespace frame = orv_core::frame;
using orv_spec::DrawList;

constexpr std::size_t kRasterCacheBound = 32;
constexpr std::uint32_t kAncestorLevels = 4;
constexpr std::uint64_t kPumpWaitDraws = 3;

bool same_sources(const std::vector<std::pair<std::string, TileId>>& painted, const SourceTiles& found) {
  return std::ranges::equal(painted, found, [](const auto& p, const auto& f) {
    return p.first == f.first && f.second && p.second == f.second->id();
  });
}

bool paints_patterns(const orv_piece_map::style::MapStyle& style) {
  return std::ranges::any_of(style.layers, [](const orv_piece_map::style::StyleLayer& layer) {
    const auto* fill = layer.kind.get<orv_piece_map::style::FillProperties>();
    return fill && fill->fill_pattern.is_non_default();
  });
}

bool has_sheet_image(const std::shared_ptr<const orv_piece_map::render::SpriteSheet>& sprite) {
  return sprite && sprite->image;
}

struct Square {
  double x = 0, y = 0, size = 0;
};

// The display tile's square before the map's rotation.
Square square_of(const Camera& camera, const orv_piece_map::camera::CoverEntry& entry) {
  const double side = 512.0 / std::exp2(entry.tile.z);
  const double k = std::exp2(camera.zoom);
  const auto centre = orv_piece_map::lonlat_to_world(camera.lon, camera.lat);
  const double origin_x = (entry.tile.x + entry.wrap * std::exp2(entry.tile.z)) * side;
  return {(origin_x - centre.x) * k + camera.width / 2, (entry.tile.y * side - centre.y) * k + camera.height / 2,
          side * k};
}

// Scaled parts of an ancestor, or else the quarters of the children.
std::size_t draw_fallback(MapViewInner& in, DrawList& list, TileId tile, const Square& sq) {
  for (std::uint32_t j = 1; j <= kAncestorLevels && j <= tile.z; ++j) {
    const TileId up{static_cast<std::uint8_t>(tile.z - j), tile.x >> j, tile.y >> j};
    const auto entry = in.rasters.find(up);
    if (entry == in.rasters.end() || !entry->second.image) continue;
    entry->second.last_used = in.frame_count;
    const auto& info = entry->second.image->info();
    const double part = std::exp2(j);
    const double w = info.pixel_width / part, h = info.pixel_height / part;
    list.image_source_rect(entry->second.image->id(),
                           {w * (tile.x - (up.x << j)), h * (tile.y - (up.y << j)), w, h},
                           {sq.x, sq.y, sq.size, sq.size});
    return 1;
  }
  if (tile.z >= 22) return 0;
  std::size_t blits = 0;
  const double half = sq.size / 2;
  for (std::uint32_t i = 0; i < 4; ++i) {
    const TileId child{static_cast<std::uint8_t>(tile.z + 1), tile.x * 2 + (i & 1), tile.y * 2 + (i >> 1)};
    const auto entry = in.rasters.find(child);
    if (entry == in.rasters.end() || !entry->second.image) continue;
    entry->second.last_used = in.frame_count;
    list.image(entry->second.image->id(), {sq.x + half * (i & 1), sq.y + half * (i >> 1), half, half});
    ++blits;
  }
  return blits;
}

struct Request {
  double distance = 0;
  RasterRequest request;
};

// Drops the least recently used rasters beyond the bound, never a visible
// or painting one, nor one this frame drew as a stand-in: its image would be
// released before the frame that shows it is painted, leaving a gap.
void evict_rasters(MapViewInner& in, const std::unordered_set<TileId>& visible) {
  if (in.rasters.size() <= kRasterCacheBound) return;
  std::vector<std::pair<std::uint64_t, TileId>> candidates;
  for (const auto& [tile, entry] : in.rasters)
    if (!entry.painting && !visible.contains(tile) && entry.last_used != in.frame_count)
      candidates.emplace_back(entry.last_used, tile);
  std::ranges::stable_sort(candidates, {}, &std::pair<std::uint64_t, TileId>::first);
  for (const auto& [used, tile] : candidates) {
    if (in.rasters.size() <= kRasterCacheBound) break;
    in.rasters.erase(tile);
  }
}

}  // namespace

std::size_t MapView::draw_rasters(MapViewInner& in, DrawList& list, const Camera& camera,
                                  const std::vector<DisplayTile>& tiles) {
  std::size_t blits = 0;
  std::unordered_set<TileId> visible;
  std::vector<Request> requests;
  for (const DisplayTile& display : tiles) {
    const TileId tile = display.cover.tile;
    const Square sq = square_of(camera, display.cover);
    // A world shown more than once wraps the same tile: it is painted once
    // and blitted at every copy.
    const bool first_copy = visible.insert(tile).second;
    const auto entry = in.rasters.find(tile);
    // A raster that lacks the patterns of a sheet arrived since is no
    // longer exact: it is painted again, as for new source tiles.
    const bool exact = entry != in.rasters.end() && same_sources(entry->second.source_tiles, display.tiles) &&
                       !(entry->second.awaits_sprite && has_sheet_image(in.sprite));
    if (exact) {
      entry->second.last_used = in.frame_count;
      if (entry->second.image) {
        // Turned tiles overlap by half a pixel so no seam shows between them.
        const double grow = camera.bearing != 0 ? 0.5 : 0.0;
        list.image(entry->second.image->id(), {sq.x - grow, sq.y - grow, sq.size + 2 * grow, sq.size + 2 * grow});
        ++blits;
        continue;
      }
    } else if (first_copy && !display.tiles.empty() && (entry == in.rasters.end() || !entry->second.painting)) {
      const double dx = sq.x + sq.size / 2 - camera.width / 2, dy = sq.y + sq.size / 2 - camera.height / 2;
      requests.push_back({dx * dx + dy * dy, {tile, display.tiles}});
    }
    blits += draw_fallback(in, list, tile, sq);
  }
  std::ranges::stable_sort(requests, {}, &Request::distance);
  in.raster_queue.clear();
  for (Request& r : requests) in.raster_queue.push_back(std::move(r.request));
  // A raster whose painting failed is asked again once it comes back into view.
  std::erase_if(in.rasters, [&](const auto& entry) {
    return !entry.second.image && !entry.second.painting && !visible.contains(entry.first);
  });
  evict_rasters(in, visible);
  return blits;
}

void MapView::schedule_pump(const std::shared_ptr<MapView>& view) {
  bool held = false;
  std::uint64_t frame = 0;
  {
    const auto in = view->inner.borrow();
    if (in->raster_queue.empty() || in->raster_jobs != 0) return;
    held = in->pump_tick.has_value();
    frame = in->frame_count;
    if (held && frame < in->pump_tick->frame + kPumpWaitDraws) return;
  }
  if (held) {
    // Without ticks the pump still runs within a few draws.
    take_slot(view->inner.borrow_mut()->pump_tick).reset();
    pump_rasters(view);
    return;
  }
  auto tick = frame::frame_subscribe(view->node.to_word(), [weak = std::weak_ptr<MapView>(view)](const frame::FrameTick&) {
    if (const auto v = weak.lock()) {
      take_slot(v->inner.borrow_mut()->pump_tick).reset();
      pump_rasters(v);
    }
    return true;
  });
  view->inner.borrow_mut()->pump_tick.emplace(PumpTick{std::move(tick), frame});
}

void MapView::pump_rasters(const std::shared_ptr<MapView>& view) {
  while (true) {
    RasterRequest request;
    SharedStyle style;
    std::shared_ptr<const orv_piece_map::render::SpriteSheet> sprite;
    double density = 2.0;
    {
      auto in = view->inner.borrow_mut();
      if (in->raster_jobs != 0 || in->raster_queue.empty()) return;
      request = std::move(in->raster_queue.front());
      in->raster_queue.erase(in->raster_queue.begin());
      ++in->raster_jobs;
      RasterEntry entry;
      for (const auto& [name, tile] : request.tiles) entry.source_tiles.emplace_back(name, tile->id());
      entry.painting = true;
      entry.last_used = in->frame_count;
      in->rasters.insert_or_assign(request.raster, std::move(entry));
      style = in->style;
      sprite = in->sprite;
      density = in->resolution;
      if (style && !has_sheet_image(sprite) && paints_patterns(*style))
        in->rasters.at(request.raster).awaits_sprite = true;
      if (!style) {
        // Nothing can paint it: no entry is left painting for ever.
        --in->raster_jobs;
        in->rasters.erase(request.raster);
        continue;
      }
    }
    spawn_view_task(*view, raster_paint_task(view, request.raster, std::move(request.tiles), std::move(style),
                                             std::move(sprite), density, view->generation));
  }
}

}  // namespace orv_piece_map_canvas::view

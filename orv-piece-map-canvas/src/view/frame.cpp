#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include <fmt/format.h>

#include "orv/base/log.hpp"
#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/text/text_measure_cache.hpp"
#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/render/layer_drawing.hpp"
#include "orv/piece_map/render/overlays.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"
#include "orv/piece_map_canvas/view/painting.hpp"
#include "orv/piece_map_canvas/view/symbol_placement.hpp"
#include "orv/reactive/runtime.hpp"
#include "work_time.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::camera::CoverEntry;
using orv_piece_map::render::LayerDrawContext;
using orv_piece_map::render::LayerPass;
using orv_piece_map::render::PlacedTile;
using orv_spec::DrawList;
using orv_spec::Shape;
namespace frame = orv_core::frame;

constexpr double kTileZoomEpsilon = 0.001;
constexpr std::size_t kTileCacheBound = 256;
// Beside the count: a source's tiles may each decode to hundreds of MiB, so
// 256 of them could take many GiB. The offline world map's 256 largest
// tiles take about 120 MiB decoded, so its cache never reaches this.
constexpr std::size_t kTileCacheBytes = std::size_t{256} << 20;
// A backstop against a camera or source whose cover would flood the cache.
constexpr std::size_t kCoverCap = 4096;
constexpr std::uint64_t kLabelThrottle = 6;
constexpr orv_spec::Rgba kBlank{0.93, 0.93, 0.92, 1.0};
constexpr orv_spec::Rgba kLoadingInk{0.4, 0.4, 0.4, 1.0};

std::uint8_t tile_zoom(double zoom) {
  const double t = std::floor(zoom + kTileZoomEpsilon);
  return static_cast<std::uint8_t>(std::isfinite(t) ? std::clamp(t, 0.0, 22.0) : 0.0);
}

// The zoom a source is fetched at for tile zoom t, or none while t is below
// its range: tiles of a finer zoom than the display would flood the cache
// and could never be shown. An inverted range counts as its max only.
std::optional<std::uint8_t> source_zoom(const source::TileSource& source, std::uint8_t t) {
  const std::uint8_t max = source.max_zoom();
  const std::uint8_t min = std::min(source.min_zoom(), max);
  if (t < min) return std::nullopt;
  return std::min(t, max);
}

std::vector<CoverEntry> capped_cover(const Camera& camera, std::uint8_t z) {
  return camera.tile_cover(z, kCoverCap);
}

struct FrameWork {
  // Every tile the frame asks for or draws, an ancestor standing in for a
  // tile on its way included: eviction spares them.
  std::unordered_set<TileKey, TileKeyHash> kept;
  std::vector<TileKey> fetches;
  std::vector<PlacedTile> placed;
  std::vector<DisplayTile> display;
  // The tasks of pending tiles the cache let go, to be cancelled.
  std::vector<std::uint64_t> dropped;
};

// Which tiles each source needs, asking for the missing ones, and where the
// decoded ones are placed.
void fetch_step(MapViewInner& in, const Camera& camera, FrameWork& work) {
  const std::uint8_t t = tile_zoom(camera.zoom);
  for (const auto& [name, source] : in.sources) {
    const auto z = source_zoom(*source, t);
    if (!z) continue;
    const auto cover = capped_cover(camera, *z);
    for (const CoverEntry& entry : cover) {
      TileKey key{name, entry.tile};
      if (in.tiles.try_emplace(key, TileSlot::pending()).second) work.fetches.push_back(key);
      work.kept.insert(std::move(key));
    }
    auto placed = orv_piece_map::render::place_tiles(camera, name, cover, [&](const TileId& tile) -> SharedTile {
      const auto slot = in.tiles.find(TileKey{name, tile});
      if (slot == in.tiles.end() || slot->second.state != TileSlot::State::Loaded) return nullptr;
      work.kept.insert(slot->first);
      return slot->second.tile;
    });
    std::ranges::move(placed, std::back_inserter(work.placed));
  }
}

// For each display tile, the nearest loaded tile of every source at or
// above it.
void display_step(const MapViewInner& in, const Camera& camera, FrameWork& work) {
  const std::uint8_t t = tile_zoom(camera.zoom);
  for (const CoverEntry& entry : capped_cover(camera, t)) {
    DisplayTile display{entry, {}};
    for (const auto& [name, source] : in.sources) {
      if (!source_zoom(*source, t)) continue;
      TileId tile = entry.tile;
      const std::uint8_t max = source->max_zoom();
      if (tile.z > max) tile = {max, tile.x >> (tile.z - max), tile.y >> (tile.z - max)};
      while (true) {
        const auto slot = in.tiles.find(TileKey{name, tile});
        if (slot != in.tiles.end() && slot->second.state == TileSlot::State::Loaded) {
          display.tiles.emplace_back(name, slot->second.tile);
          work.kept.insert(slot->first);
          break;
        }
        if (tile.z == 0) break;
        tile = {static_cast<std::uint8_t>(tile.z - 1), tile.x >> 1, tile.y >> 1};
      }
    }
    work.display.push_back(std::move(display));
  }
}

std::size_t tile_bytes(const TileSlot& slot) { return slot.tile ? slot.tile->bytes() : 0; }

// Drops the tiles farthest in zoom first, never a kept one, until the cache
// is within both its count and its bytes. Pending tiles go last, and only
// while the count is over: on a network slower than the pans, fetches of
// tiles long out of view would pile up without end. Their tasks are noted
// for cancelling.
void evict_tiles(MapViewInner& in, double zoom, FrameWork& work) {
  std::size_t bytes = 0;
  for (const auto& [key, slot] : in.tiles) bytes += tile_bytes(slot);
  const auto over = [&] { return in.tiles.size() > kTileCacheBound || bytes > kTileCacheBytes; };
  if (!over()) return;
  const double level = std::trunc(zoom);
  std::vector<std::pair<double, TileKey>> candidates, waiting;
  for (const auto& [key, slot] : in.tiles) {
    if (work.kept.contains(key)) continue;
    if (slot.state != TileSlot::State::Pending) candidates.emplace_back(std::abs(key.tile.z - level), key);
    else if (slot.task != 0) waiting.emplace_back(std::abs(key.tile.z - level), key);
  }
  std::ranges::stable_sort(candidates, std::greater<>(), &std::pair<double, TileKey>::first);
  for (const auto& [distance, key] : candidates) {
    if (!over()) break;
    const auto slot = in.tiles.find(key);
    bytes -= std::min(bytes, tile_bytes(slot->second));
    in.tiles.erase(slot);
  }
  std::ranges::stable_sort(waiting, std::greater<>(), &std::pair<double, TileKey>::first);
  for (const auto& [distance, key] : waiting) {
    if (in.tiles.size() <= kTileCacheBound) break;
    const auto slot = in.tiles.find(key);
    work.dropped.push_back(slot->second.task);
    in.tiles.erase(slot);
  }
}

void rotate_about_centre(DrawList& list, double bearing, double width, double height) {
  const double r = -bearing * std::numbers::pi / 180.0;
  const double c = std::cos(r), s = std::sin(r), w = width / 2, h = height / 2;
  list.transform(c, s, -s, c, w - c * w + s * h, h - s * w - c * h);
}

// Whether the label image still matches the camera closely enough; it is
// drawn either way, moved, scaled and turned onto the current camera, in
// the viewport it was painted for.
bool draw_label_image(const MapViewInner& in, DrawList& list, const Camera& camera) {
  if (!in.label_image) return false;
  const Camera& then = in.label_camera;
  // The copy of the painted centre nearest the view: a camera that crossed
  // the antimeridian still shows the labels where they were.
  auto painted = orv_piece_map::lonlat_to_world(then.lon, then.lat);
  const double dx = painted.x - orv_piece_map::lonlat_to_world(camera.lon, camera.lat).x;
  if (std::abs(dx) > orv_piece_map::kWorldSize / 2) painted.x -= std::copysign(orv_piece_map::kWorldSize, dx);
  const auto p = camera.world_to_screen(painted);
  const double turn = orv_piece_map::camera::normalize_bearing(then.bearing - camera.bearing);
  const bool current = std::abs(then.zoom - camera.zoom) <= 0.01 &&
                       std::hypot(p.x - camera.width / 2, p.y - camera.height / 2) <=
                           std::min(camera.width, camera.height) / 4 &&
                       std::abs(turn) <= 0.5 && then.width == camera.width && then.height == camera.height &&
                       in.label_content == in.content_generation;
  const double k = std::exp2(camera.zoom - then.zoom);
  const double r = (then.bearing - camera.bearing) * std::numbers::pi / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  const double w0 = then.width, h0 = then.height;
  list.save();
  list.transform(k * c, k * s, -k * s, k * c, p.x - k * (c * w0 / 2 - s * h0 / 2), p.y - k * (s * w0 / 2 + c * h0 / 2));
  list.image(in.label_image->id(), {0, 0, w0, h0});
  list.restore();
  return current;
}

// Labels are measured as the backend will paint them, so that their boxes
// collide and their anchors shift by the text's real width.
orv_spec::TextMetrics native_metrics(std::string_view text, double size, const orv_spec::FontStyle& font) {
  orv_core::text::TextFont native;
  native.family = font.family;
  native.style = font.italic ? 1 : 0;
  native.weight = font.weight;
  return orv_core::text::measure_text_cached(text, size, native);
}

void write_bitmaps(const MapView& view, std::uint64_t blits) {
  auto stats = view.options.stats.get_untracked();
  if (stats.bitmaps == blits) return;
  stats.bitmaps = blits;
  view.options.stats.set(stats);
}

void start_label_job(const std::shared_ptr<MapView>& view, const Camera& camera, const SharedStyle& style,
                     const std::shared_ptr<const orv_piece_map::render::SpriteSheet>& sprite,
                     const std::vector<PlacedTile>& placed, std::uint64_t blits) {
  LabelJob job;
  job.started = work_now();
  DrawList labels;
  LayerDrawContext context{style, camera, placed, native_metrics, sprite, LayerPass::Labels, {}};
  context.symbols = symbol_phase(context);
  job.stats = orv_piece_map::render::draw_style_layers(labels, context);
  job.items = labels.take();
  job.collection_ms = ms_since(job.started);
  job.camera = camera;
  {
    auto in = view->inner.borrow_mut();
    in->label_job_running = true;
    in->label_job_frame = in->frame_count;
    in->label_job_tiles = placed.size();
    job.frame = in->frame_count;
    job.content = in->content_generation;
    job.tiles = placed.size();
  }
  auto stats = job.stats;
  stats.bitmaps = blits;
  if (view->options.stats.get_untracked() != stats) view->options.stats.set(stats);
  spawn_view_task(*view, label_paint_task(view, std::move(job), view->generation));
}

// Whether the failed label job was painted for this very view: its drawing
// would be the same and fail again.
bool failed_for(const std::optional<LabelAttempt>& failed, const Camera& camera, std::uint64_t content,
                std::size_t tiles) {
  if (!failed || failed->content != content || tiles > failed->tiles) return false;
  const Camera& c = failed->camera;
  return c.lon == camera.lon && c.lat == camera.lat && c.zoom == camera.zoom && c.bearing == camera.bearing &&
         c.width == camera.width && c.height == camera.height;
}

// Starts a label job when the labels are stale and none runs: at once when
// more tiles are placed or there is no image, else after a few draws.
void decide_labels(const std::shared_ptr<MapView>& view, bool current, const Camera& camera, const SharedStyle& style,
                   const std::shared_ptr<const orv_piece_map::render::SpriteSheet>& sprite,
                   const std::vector<PlacedTile>& placed, std::uint64_t blits) {
  if (current) return;
  bool start = false, tick = false;
  {
    const auto in = view->inner.borrow();
    if (in->label_job_running || failed_for(in->failed_labels, camera, in->content_generation, placed.size())) return;
    const std::uint64_t since = in->frame_count >= in->label_job_frame ? in->frame_count - in->label_job_frame : 0;
    start = placed.size() > in->label_job_tiles || !in->label_image || since >= kLabelThrottle;
    tick = !start && !in->label_tick;
  }
  if (start) {
    start_label_job(view, camera, style, sprite, placed, blits);
  } else if (tick) {
    auto subscription = frame::frame_subscribe(view->node.to_word(), [weak = std::weak_ptr<MapView>(view)](const frame::FrameTick&) {
      if (const auto v = weak.lock()) {
        take_slot(v->inner.borrow_mut()->label_tick).reset();
        v->repaint.notify();
      }
      return true;
    });
    view->inner.borrow_mut()->label_tick.emplace(std::move(subscription));
  }
}

void write_summary(const MapView& view, std::uint64_t blits, bool complete) {
  FrameSummary summary{view.options.stats.get_untracked(), complete};
  summary.stats.bitmaps = blits;
  if (view.options.frame_summary.get_untracked() != summary) view.options.frame_summary.set(summary);
}

}  // namespace

void MapView::draw_frame(const std::shared_ptr<MapView>& view, DrawList& list, double width, double height) {
  view->repaint.track();
  const auto& state = view->options.state;
  if (!(width > 0) || !(height > 0)) {
    {
      auto in = view->inner.borrow_mut();
      in->viewport_width = width;
      in->viewport_height = height;
    }
    write_bitmaps(*view, 0);
    return;
  }
  const auto centre = state.center.get();
  const Camera camera = Camera::make(centre.lon, centre.lat, state.zoom.get(), state.bearing.get(), width, height);
  const auto markers = state.markers.get();

  SharedStyle style;
  std::shared_ptr<const orv_piece_map::render::SpriteSheet> sprite;
  FrameWork work;
  {
    auto in = view->inner.borrow_mut();
    in->viewport_width = width;
    in->viewport_height = height;
    ++in->frame_count;
    style = in->style;
    if (style) {
      sprite = in->sprite;
      fetch_step(*in, camera, work);
      display_step(*in, camera, work);
      evict_tiles(*in, camera.zoom, work);
      in->placed_tiles = work.placed;
    }
  }
  // A fit that waited for the canvas to have a size is flown now.
  if (const auto request = state.camera_request.get_untracked();
      request && request->seq != view->inner.borrow()->motion.applied_request)
    orv_reactive::untrack([&] { view->apply_camera_request(); });
  if (!style) {
    orv_piece_map::render::fill(list, Shape::Rect{0, 0, width, height}, kBlank);
    write_summary(*view, 0, false);
    return;
  }

  // A fetch let go is cancelled with its request, and counts as ended.
  for (const std::uint64_t task : work.dropped) orv_core::shell::cancel_task(task);
  if (!work.fetches.empty() || !work.dropped.empty()) {
    const std::uint64_t pending = view->options.pending_tiles.get_untracked();
    view->options.pending_tiles.set(pending - std::min<std::uint64_t>(pending, work.dropped.size()) +
                                    work.fetches.size());
    for (const TileKey& key : work.fetches) view->fetch_tile(key);
  }

  const WorkInstant t0 = work_now();
  orv_piece_map::render::filter_time() = {};
  list.save();
  list.clip(Shape::Rect{0, 0, width, height});
  orv_piece_map::render::draw_style_layers(
      list, LayerDrawContext{style, camera, {}, orv_piece_map::render::estimate_metrics, nullptr, LayerPass::Background, {}});
  list.save();
  if (camera.bearing != 0) rotate_about_centre(list, camera.bearing, width, height);
  std::size_t blits = 0;
  {
    auto in = view->inner.borrow_mut();
    blits = draw_rasters(*in, list, camera, work.display);
  }
  list.restore();
  schedule_pump(view);
  bool labels_current = false;
  {
    const auto in = view->inner.borrow();
    labels_current = draw_label_image(*in, list, camera);
  }
  orv_piece_map::render::draw_shapes(list, camera, state.shapes.get());
  orv_piece_map::render::draw_markers(list, camera, markers);
  list.restore();

  if (orv::log::enabled(orv::log::debug, kLogTarget)) {
    const double ms = ms_since(t0);
    const double buckets = std::chrono::duration<double, std::milli>(orv_piece_map::render::filter_time()).count();
    ORV_LOG(orv::log::debug, kLogTarget, "orv-piece-map: frame {:.1f} ms ({:.1f} ms in buckets), {} ops, {} blits, {} tiles",
            ms, buckets, list.size(), blits, work.placed.size());
  }
  orv_piece_map::render::filter_time() = {};
  decide_labels(view, labels_current, camera, style, sprite, work.placed, blits);
  write_bitmaps(*view, blits);

  if (state.status.get_untracked().kind == orv_piece_map::MapStatus::Kind::Loading)
    list.text("Loading", width / 2, height / 2,
              {.color = kLoadingInk, .size = 13.0, .horizontal = orv_spec::HorizontalAlign::Center,
               .vertical = orv_spec::VerticalAlign::Middle});

  bool complete = false;
  {
    const auto in = view->inner.borrow();
    complete = in->raster_queue.empty() && in->raster_jobs == 0 && !in->label_job_running;
  }
  complete = complete && view->options.pending_tiles.get_untracked() == 0 &&
             state.status.get_untracked().kind == orv_piece_map::MapStatus::Kind::Ready;
  write_summary(*view, blits, complete);
}

}  // namespace orv_piece_map_canvas::view

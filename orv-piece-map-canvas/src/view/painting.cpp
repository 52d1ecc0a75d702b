#include "orv/piece_map_canvas/view/painting.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "orv/base/log.hpp"
#include "orv/core/image/image_futures.hpp"
#include "orv/core/image/image_state.hpp"
#include "orv/core/image/thread_images.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "orv/spec/image/image_format.hpp"
#include "work_time.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_spec::DrawItem;

constexpr double kLabelDensity = 2.0;
constexpr std::size_t kFallbackSamples = 6;
constexpr double kFallbackMeanMs = 150.0;

struct DrawingCounts {
  std::uint64_t ops = 0, fills = 0, strokes = 0, segments = 0, images = 0;
};

std::uint64_t segments_of(const orv_spec::Shape& shape) {
  if (const auto* polygon = std::get_if<orv_spec::Shape::Polygon>(&shape.value)) return polygon->points.size();
  if (const auto* path = std::get_if<orv_spec::Shape::Path>(&shape.value)) return path->elements.size();
  return 1;
}

// Labels are painted at twice the view's resolution where the bitmap limits
// allow it, else at the largest density they allow: a canvas too big for a
// 2x bitmap would otherwise fail the same way at every frame and never show
// its labels. The bitmap is drawn from the image registry, so it also keeps
// to what the backends decode, which is fewer pixels than a render allows.
bool label_bitmap_fits(double width, double height, double density) {
  const auto pixels = orv_core::image::bitmap_pixels(width, height, density);
  return pixels && std::uint64_t{pixels->width} * pixels->height <= orv_spec::kMaxImagePixels;
}

double label_bitmap_density(double width, double height) {
  if (!(width > 0) || !(height > 0) || label_bitmap_fits(width, height, kLabelDensity)) return kLabelDensity;
  const double side = orv_core::image::kMaxBitmapSide;
  const double area = static_cast<double>(std::min(orv_core::image::kMaxBitmapPixels, orv_spec::kMaxImagePixels));
  double density = std::min({kLabelDensity, side / width, side / height, std::sqrt(area / width / height)});
  // Each side is rounded up to whole pixels, which may overshoot by a pixel.
  for (int step = 0; step < 16 && !label_bitmap_fits(width, height, density); ++step) density *= 0.999;
  return density;
}

DrawingCounts count_items(const std::vector<DrawItem>& items) {
  DrawingCounts counts{.ops = items.size()};
  for (const DrawItem& item : items) {
    if (const auto* fill = std::get_if<DrawItem::Fill>(&item.value)) {
      ++counts.fills;
      counts.segments += segments_of(fill->shape);
    } else if (const auto* stroke = std::get_if<DrawItem::Stroke>(&item.value)) {
      ++counts.strokes;
      counts.segments += segments_of(stroke->shape);
    } else if (std::holds_alternative<DrawItem::Image>(item.value)) {
      ++counts.images;
    }
  }
  return counts;
}

}  // namespace

bool note_paint_time(MapViewInner& in, double ms) {
  if (!(in.resolution > 1.0)) return false;
  in.paint_samples.push_back(ms);
  if (in.paint_samples.size() < kFallbackSamples) return false;
  const double mean =
      std::accumulate(in.paint_samples.begin(), in.paint_samples.end(), 0.0) / static_cast<double>(in.paint_samples.size());
  in.paint_samples.clear();
  if (!(mean > kFallbackMeanMs)) return false;
  ORV_LOG(orv::log::info, kLogTarget, "orv-piece-map: rasters average {:.0f} ms to paint at 2x; switching to 1x", mean);
  in.resolution = 1.0;
  in.rasters.clear();
  return true;
}

Async<TaskEnd> label_paint_task(std::shared_ptr<MapView> view, LabelJob job, std::uint64_t generation) {
  auto painting = orv_core::image::render_bitmap(orv_core::image::thread_images(), std::move(job.items),
                                                 job.camera.width, job.camera.height,
                                                 label_bitmap_density(job.camera.width, job.camera.height));
  auto bitmap = co_await std::move(painting);
  {
    auto in = view->inner.borrow_mut();
    in->label_job_running = false;
    // A stale result is dropped, but the frame is still asked to decide
    // again below: a new style's labels waited for this job to end.
    if (view->is_current(generation)) {
      if (bitmap) {
        ORV_LOG(orv::log::debug, kLogTarget,
                "orv-piece-map: labels at frame {}: placed in {:.1f} ms, painted in {:.1f} ms, {}", job.frame,
                job.collection_ms, ms_since(job.started) - job.collection_ms, job.stats.debug_text());
        in->label_image = std::move(*bitmap);
        in->label_camera = job.camera;
        in->label_content = job.content;
        in->failed_labels.reset();
      } else {
        ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: labels: {}", bitmap.error().message());
        in->failed_labels = LabelAttempt{job.camera, job.content, job.tiles};
      }
    }
  }
  if (!view->alive) co_return orv_core::shell::done;
  view->repaint.notify();
  co_return orv_core::shell::done;
}

Async<TaskEnd> raster_paint_task(std::shared_ptr<MapView> view, TileId tile, SourceTiles tiles, SharedStyle style,
                                 std::shared_ptr<const orv_piece_map::render::SpriteSheet> sprite, double density,
                                 std::uint64_t generation) {
  const WorkInstant t0 = work_now();
  auto drawing = orv_piece_map::render::render_raster_tile(style, tile, tile.z, tiles, std::move(sprite));
  const double record_ms = ms_since(t0);
  const DrawingCounts counts =
      orv::log::enabled(orv::log::debug, kLogTarget) ? count_items(drawing.items) : DrawingCounts{};
  auto painting = orv_core::image::render_bitmap(orv_core::image::thread_images(), std::move(drawing.items),
                                                 drawing.width, drawing.height, density);
  auto bitmap = co_await std::move(painting);
  {
    auto in = view->inner.borrow_mut();
    if (in->raster_jobs > 0) --in->raster_jobs;
    // A stale result is dropped, but the pump still runs below: a new
    // style's requests queued while this one painted must not wait.
    if (view->is_current(generation)) {
      if (bitmap) {
        const double paint_ms = ms_since(t0) - record_ms;
        ORV_LOG(orv::log::debug, kLogTarget,
                "orv-piece-map: raster {}: recorded in {:.1f} ms, painted in {:.1f} ms at {}x ({} ops, {} fills, {} "
                "strokes, {} segments, {} images)",
                tile.debug_text(), record_ms, paint_ms, density, counts.ops, counts.fills, counts.strokes,
                counts.segments, counts.images);
        if (auto entry = in->rasters.find(tile); entry != in->rasters.end()) {
          entry->second.image = std::move(*bitmap);
          entry->second.painting = false;
        }
        note_paint_time(*in, paint_ms);
      } else {
        ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: raster {}: {}", tile.debug_text(), bitmap.error().message());
        // Kept without an image: asked again at once, the same drawing would
        // fail again on every frame. It is asked again once out of view.
        if (auto entry = in->rasters.find(tile); entry != in->rasters.end()) entry->second.painting = false;
      }
    }
  }
  if (!view->alive) co_return orv_core::shell::done;
  MapView::pump_rasters(view);
  view->repaint.notify();
  co_return orv_core::shell::done;
}

}  // namespace orv_piece_map_canvas::view

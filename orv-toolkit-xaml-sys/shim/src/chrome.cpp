/*
 * Measures in screen pixels and converts to and from logical units by one scale, DPI over 96, so
 * 144 gives 1.5. The caption height follows the window's state and feeds both the inset and the
 * hit test, and frame_mode picks the branch there and in the layout. Only should_report_inset
 * writes to its entry, so its answer depends on earlier calls.
 */
#include "chrome.hpp"

#include <algorithm>
#include <cmath>

#include "orv/base/saturating_cast.hpp"

namespace orv_toolkit_xaml_sys::shim::chrome {
namespace {

int32_t effective_dpi(int32_t dpi) { return dpi > 0 ? dpi : 96; }
int32_t scaled(int32_t pixels_at_96, int32_t dpi) {
  return static_cast<int32_t>(std::lround(double(pixels_at_96) * effective_dpi(dpi) / 96.0));
}
double scale_of(int32_t dpi) { return effective_dpi(dpi) / 96.0; }
// Half away from zero; a limit asked for beyond the range saturates.
int32_t to_pixels(double logical, double scale) {
  return orv::number::saturating_cast<int32_t>(std::round(logical * scale));
}

// The band along the top edge that resizes.
int32_t top_resize_band(const FrameMetrics& m) { return m.padded_border + m.frame_y; }

}  // namespace

FrameMetrics frame_metrics(int32_t dpi) {
  return {scaled(4, dpi), scaled(4, dpi), scaled(4, dpi), scaled(23, dpi), scaled(36, dpi)};
}

// Full screen is tested first and wins over maximised. At 96 DPI the height is 23 when maximised
// and 23 + 4 + 4 = 31 otherwise.
int32_t caption_height(const WindowGeometry& geometry) {
  if (geometry.full_screen) return 0;
  FrameMetrics m = frame_metrics(geometry.dpi);
  if (geometry.show == ShowState::maximised) return m.caption;
  return m.caption + m.padded_border + m.frame_y;
}

double caption_inset(const WindowEntry& entry, const WindowGeometry& geometry) {
  if (entry.frame_mode != 1) return 0;
  return caption_height(geometry) / scale_of(geometry.dpi);
}

std::optional<int32_t> hit_test_window(const WindowEntry* entry, const WindowGeometry& geometry,
                                       int32_t x, int32_t y, const HitInputs& inputs) {
  if (!entry || (entry->frame_mode == 0 && inputs.drag_regions_empty)) return std::nullopt;
  // A client answer from the system does not end the test, since the caption band and drag regions
  // can still claim the point.
  const int32_t mode = entry->frame_mode;
  // The system frame answers first where there is one: caption buttons and
  // the standard borders.
  if (mode != 2 && inputs.system_answer && *inputs.system_answer != kHitClient)
    return inputs.system_answer;

  const FrameMetrics m = frame_metrics(geometry.dpi);
  const IntRect& w = geometry.window;
  if (entry->resizable && geometry.show != ShowState::maximised && !geometry.full_screen &&
      mode != 0) {
    const int32_t border = m.padded_border + m.frame_x;
    const int32_t band = top_resize_band(m);
    const bool top = y < w.top + band;
    // In mode 1 the standard frame handles every edge but the top.
    if (mode == 2 || top) {
      const bool left = x < w.left + border;
      const bool right = x >= w.right - border;
      const bool bottom = mode == 2 && y >= w.bottom - band;
      // Corners come before edges, as a corner point passes both edge tests. In mode 1 only points
      // in the top band get here, so the last three returns serve mode 2 alone.
      if (top && left) return kHitTopLeft;
      if (top && right) return kHitTopRight;
      if (bottom && left) return kHitBottomLeft;
      if (bottom && right) return kHitBottomRight;
      if (top) return kHitTop;
      if (bottom) return kHitBottom;
      if (left) return kHitLeft;
      if (right) return kHitRight;
    }
  }

  const double scale = scale_of(geometry.dpi);
  const double cx = (x - geometry.client.left) / scale;
  const double cy = (y - geometry.client.top) / scale;
  if (mode == 1 && inputs.caption_band && y - geometry.client.top < caption_height(geometry) &&
      inputs.caption_band(cx, cy) == kHitCaption)
    return kHitCaption;
  if (inputs.on_drag_region && inputs.on_drag_region(cx, cy)) return kHitCaption;
  return kHitClient;
}

std::optional<TrackLimits> apply_size_limits(const WindowEntry* entry, const WindowGeometry& geometry) {
  if (!entry || !entry->has_limits()) return std::nullopt;
  const double scale = scale_of(geometry.dpi);
  // The limits apply to the content, so frame and bars are added: at 144 DPI a minimum height of
  // 400 with a 40 pixel frame and 60 pixel bars tracks 700.
  const int32_t frame_width = geometry.window.width() - geometry.client.width();
  const int32_t frame_height =
      geometry.window.height() - geometry.client.height() + entry->bars_height;
  auto track = [&](double limit, int32_t frame) -> std::optional<int32_t> {
    if (limit <= 0) return std::nullopt;
    // Summed in 64 bits: to_pixels can return INT32_MAX, and adding the frame to that would
    // overflow 32 bits.
    return int32_t(std::clamp<int64_t>(int64_t{frame} + to_pixels(limit, scale), INT32_MIN, INT32_MAX));
  };
  return TrackLimits{track(entry->min_width, frame_width), track(entry->min_height, frame_height),
                     track(entry->max_width, frame_width), track(entry->max_height, frame_height)};
}

IslandLayout layout_island_children(const WindowEntry& entry, int32_t client_width,
                                    int32_t client_height, double scale, double inset,
                                    double menu_height, double toolbar_height) {
  if (scale <= 0) scale = 1;
  IslandLayout out;
  const double c = entry.frame_mode == 1 ? inset : 0;
  const double width = client_width / scale;
  out.menu_top = c;
  out.menu_width = width;
  out.toolbar_top = c + menu_height;
  out.toolbar_width = width;
  if (entry.frame_mode == 1) {
    // The content starts under the caption and the bars; the backend pads it.
    out.content_top = 0;
    out.bars_height = 0;
    out.content_width = client_width;
    out.content_height = client_height;
    out.inset_to_report = c + menu_height + toolbar_height;
    return out;
  }
  out.content_top = menu_height + toolbar_height;
  // The sum of both bars is rounded once and the content takes the rest: 88 units at scale 1.25
  // take 110 of 600 pixels and leave 490. A client shorter than its bars leaves 0.
  out.bars_height = to_pixels(menu_height + toolbar_height, scale);
  out.content_width = client_width;
  out.content_height = std::max(0, client_height - out.bars_height);
  return out;
}

// Compared with the last inset reported, not the last one seen, so small steps add up: after 31,
// 31.2 is held back and 31.3 goes out. The stored value changes only when the answer is true.
bool should_report_inset(WindowEntry& entry, double inset) {
  if (entry.frame_mode != 1) return false;
  if (std::abs(inset - entry.caption_inset) < 0.25) return false;
  entry.caption_inset = inset;
  return true;
}

}  // namespace orv_toolkit_xaml_sys::shim::chrome

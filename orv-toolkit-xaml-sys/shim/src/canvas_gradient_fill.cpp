#include "canvas_gradient_fill.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "canvas_figures.hpp"
#include "canvas_records.hpp"
#include "conic_sweep.hpp"
#include "orv/ui/gradient_stops.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using canvas_record::finite;

// The device pixels the box (in user space) touches: left, top, right, bottom.
std::array<double, 4> device_box(cairo_t* cr, double x1, double y1, double x2, double y2) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (double x : {x1, x2})
    for (double y : {y1, y2}) {
      double dx = x, dy = y;
      cairo_user_to_device(cr, &dx, &dy);
      left = std::min(left, dx), right = std::max(right, dx), top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
  return {std::floor(left), std::floor(top), std::ceil(right), std::ceil(bottom)};
}

// Whether the device box lies within one of the clip's rectangles. The
// clip's bounds are not enough: a clip of several rectangles (a frame,
// an L) bounds pixels it cuts away, and a sweep made over them would
// keep their hole.
bool box_uncut(cairo_t* cr, const std::array<double, 4>& box) {
  const auto [left, top, right, bottom] = box;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool within = false;
  if (rectangles->status == CAIRO_STATUS_SUCCESS)
    for (int i = 0; i < rectangles->num_rectangles && !within; ++i) {
      const cairo_rectangle_t& r = rectangles->rectangles[i];
      within = left >= r.x && top >= r.y && right <= r.x + r.width && bottom <= r.y + r.height;
    }
  cairo_rectangle_list_destroy(rectangles);
  return within;
}

// The elliptical gradient around (cx, cy) in the current user space,
// without its stops, or null where all that can be painted lies beyond
// it. The renderer holds circles in 16.16 fixed point and samples them
// through such matrices: a unit circle scaled to the ellipse needs
// entries of 1 / radius, which overflow for a tiny radius and stop the
// context for good, and a far centre loses the circle to rounding.
// Measured in units of the ellipse's smallest radius on the device, from
// the middle of what can be painted, the sampling matrix only shrinks
// (its largest entry is 1) and the circle lies near the origin whenever
// it shows.
cairo_pattern_t* radial(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // The unit circle's image on the device, through the columns of its matrix.
  const double a = m.xx * rx, b = m.xy * ry, c = m.yx * rx, d = m.yy * ry;
  const double squares = a * a + b * b + c * c + d * d, det = std::abs(a * d - b * c);
  const double major = std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4 * det * det))) / 2);
  // A degenerate ellipse has no major axis either: its minor is 0.
  const double minor = major > 0 ? det / major : 0;
  // Thinner than the device's finest step, the ellipse covers nothing.
  if (!(minor >= 1.0 / 256) || !std::isfinite(squares)) return nullptr;
  const auto [x1, y1, x2, y2] = device_clip_extents(cr);
  double ox = (x1 + x2) / 2, oy = (y1 + y2) / 2;
  cairo_device_to_user(cr, &ox, &oy);
  cairo_matrix_t to_pattern;
  cairo_matrix_init_scale(&to_pattern, minor / rx, minor / ry);
  cairo_matrix_transform_point(&to_pattern, &ox, &oy);
  to_pattern.x0 = -ox, to_pattern.y0 = -oy;
  const double px = cx * minor / rx - ox, py = cy * minor / ry - oy;
  // The sampling matrix only shrinks, so what can be painted lies within
  // half the clip's diagonal of the origin.
  if (!(std::hypot(px, py) - std::hypot(x2 - x1, y2 - y1) / 2 < minor)) return nullptr;
  cairo_pattern_t* pattern = cairo_pattern_create_radial(px, py, 0, px, py, minor);
  cairo_pattern_set_matrix(pattern, &to_pattern);
  return pattern;
}

// A solid pattern of the colour a padded gradient shows beyond its end.
cairo_pattern_t* outer_stop(const GradientPaint& paint) {
  const orv_ui::Color end = orv_ui::gradient_end_color(std::span<const orv_ui::FittedStop>(paint.fitted));
  return cairo_pattern_create_rgba(end.r / 255.0, end.g / 255.0, end.b / 255.0, end.a / 255.0);
}

}  // namespace

GradientFill::~GradientFill() {
  for (const KeptSweep& kept : sweeps_) cairo_surface_destroy(kept.surface);
}

void GradientFill::set(const std::array<float, 4>& geometry, std::int32_t kind, std::string_view stops) {
  geometry_ = geometry;
  kind_ = kind;
  paint_ = &paints_.of(stops);
}

cairo_pattern_t* GradientFill::sweep(cairo_t* cr, double x1, double y1, double x2, double y2, double px1, double py1,
                                     double px2, double py2) {
  const double cx = x1 + (x2 - x1) * geometry_[0], cy = y1 + (y2 - y1) * geometry_[1];
  auto make = [&] {
    return conic_sweep_paint(cr, std::span<const ColorStop>(paint_->sweep), cx, cy, geometry_[2], px1, py1, px2,
                             py2);
  };
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double ox = x1, oy = y1;
  cairo_matrix_transform_point(&m, &ox, &oy);
  if (!std::isfinite(ox) || !std::isfinite(oy) || !clip_is_rectangular(cr)) return make();
  const double whole_x = std::floor(ox), whole_y = std::floor(oy);
  const SweepKey key{paint_->id, geometry_, x2 - x1,      y2 - y1, px1 - x1, py1 - y1, px2 - x1, py2 - y1,
                     m.xx,       m.yx,      m.xy,         m.yy,    ox - whole_x, oy - whole_y};
  for (const KeptSweep& kept : sweeps_) {
    if (!(kept.key == key)) continue;
    // The kept sweep, moved by the whole pixels between the two shapes.
    cairo_pattern_t* moved = cairo_pattern_create_for_surface(kept.surface);
    cairo_matrix_t shift, placed;
    cairo_matrix_init_translate(&shift, kept.whole_x - whole_x, kept.whole_y - whole_y);
    cairo_matrix_multiply(&placed, &m, &shift);
    cairo_pattern_set_matrix(moved, &placed);
    return moved;
  }
  cairo_pattern_t* sweep = make();
  cairo_surface_t* surface = nullptr;
  const std::array<double, 4> box = device_box(cr, px1, py1, px2, py2);
  // The sweep's surface covers the box's pixels (within the clip).
  const double pixels = (box[2] - box[0]) * (box[3] - box[1]);
  if (sweep && cairo_pattern_get_surface(sweep, &surface) == CAIRO_STATUS_SUCCESS && box_uncut(cr, box) &&
      pixels <= kMostSweepPixelsKept) {
    while (sweeps_.size() == kMostSweepsKept || sweep_pixels_kept_ + pixels > kMostSweepPixelsKept) {
      cairo_surface_destroy(sweeps_.front().surface);
      sweep_pixels_kept_ -= sweeps_.front().pixels;
      sweeps_.erase(sweeps_.begin());
    }
    sweeps_.push_back({key, cairo_surface_reference(surface), whole_x, whole_y, pixels});
    sweep_pixels_kept_ += pixels;
  }
  return sweep;
}

cairo_pattern_t* GradientFill::pattern_over(cairo_t* cr, double bx, double by, double bw, double bh) const {
  if (!pending()) return nullptr;
  // Cairo stops drawing for good on a pattern it cannot place.
  if (!finite({geometry_[0], geometry_[1], geometry_[2], geometry_[3]})) return nullptr;
  cairo_pattern_t* pattern = nullptr;
  if (kind_ == 1) {
    const double rx = bw * geometry_[2], ry = bh * geometry_[2];
    if (!(rx >= 0 && ry >= 0) || !std::isfinite(rx) || !std::isfinite(ry)) return nullptr;
    pattern = radial(cr, bx + bw * geometry_[0], by + bh * geometry_[1], rx, ry);
    if (!pattern) return outer_stop(*paint_);  // as the padded gradient shows there
  } else {
    pattern = cairo_pattern_create_linear(bx + bw * geometry_[0], by + bh * geometry_[1], bx + bw * geometry_[2],
                                          by + bh * geometry_[3]);
  }
  orv_ui::add_fitted_stops(pattern, paint_->fitted);
  return pattern;
}

}  // namespace orv_toolkit_xaml_sys::shim

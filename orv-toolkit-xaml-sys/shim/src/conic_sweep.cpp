#include "conic_sweep.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "canvas_figures.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// The most stops a sweep is drawn with; a sweep seen across fewer pixels
// than this shows its stops as they were.
constexpr std::size_t kMaxSweepStops = 1024;

// The stops carry a packed colour's bytes from the low end, so a sample is
// 0xAARRGGBB again.
void set_packed(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

// Fills the closed polygon through `points` (x, y pairs). A far centre or
// a large box puts the wedges' corners beyond what Cairo places faithfully,
// so they go through the figures' clipping.
void fill_polygon(cairo_t* cr, std::initializer_list<double> points) {
  FigureBuilder b(1);
  for (const double* p = points.begin(); p != points.end(); p += 2) b.line_to(p[0], p[1]);
  b.close();
  append_figures(cr, b.take());
  cairo_fill(cr);
}

// Clips to the device pixels the box (in user space) touches. The sweep is
// only ever seen within its box, and a group takes the size of what can be
// painted: without this clip a small shape's sweep would clear and compose
// a group the size of the whole canvas. The pixels within are as they
// were; under a clip that is not rectangular Cairo composes the wedges
// differently once a rectangle is added, so the group stays as large.
void clip_to_box_pixels(cairo_t* cr, double x1, double y1, double x2, double y2) {
  double most_x = -INFINITY, most_y = -INFINITY, least_x = INFINITY, least_y = INFINITY;
  for (double x : {x1, x2})
    for (double y : {y1, y2}) {
      double dx = x, dy = y;
      cairo_user_to_device(cr, &dx, &dy);
      least_x = std::min(least_x, dx), most_x = std::max(most_x, dx);
      least_y = std::min(least_y, dy), most_y = std::max(most_y, dy);
    }
  if (!std::isfinite(least_x + most_x + least_y + most_y)) return;  // as large as what can be painted
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  if (clip_is_rectangular(cr)) {
    double left, top, right, bottom;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    left = std::max(left, std::floor(least_x)), right = std::min(right, std::ceil(most_x));
    top = std::max(top, std::floor(least_y)), bottom = std::min(bottom, std::ceil(most_y));
    cairo_new_path(cr);
    cairo_rectangle(cr, left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
    cairo_clip(cr);
  }
  cairo_set_matrix(cr, &m);
}

}  // namespace

bool clip_is_rectangular(cairo_t* cr) {
  cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(cr);
  const bool rectangular = rectangles->status == CAIRO_STATUS_SUCCESS;
  cairo_rectangle_list_destroy(rectangles);
  return rectangular;
}

std::vector<ColorStop> sweep_stops(std::span<const GradientStop> stops) {
  std::vector<ColorStop> out;
  out.reserve(stops.size());
  for (const GradientStop& g : stops)
    out.push_back({g.position, {std::uint8_t(g.color), std::uint8_t(g.color >> 8), std::uint8_t(g.color >> 16),
                                std::uint8_t(g.color >> 24)}});
  if (out.size() <= kMaxSweepStops) return out;
  // Each wedge looks its colour up along the stops, and each stop adds a
  // wedge: many thousands would take seconds for every sweep. Sampled at
  // even steps, the colours are those seen at each step.
  std::vector<ColorStop> even;
  for (std::size_t k = 0; k < kMaxSweepStops; ++k) {
    const double t = double(k) / double(kMaxSweepStops - 1);
    const std::uint32_t c = sample_color_stops(out, t);
    even.push_back({float(t), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 24)}});
  }
  return even;
}

cairo_pattern_t* conic_sweep_paint(cairo_t* cr, std::span<const GradientStop> stops, double cx, double cy,
                                   double rotation, double x1, double y1, double x2, double y2) {
  const std::vector<ColorStop> bytes = sweep_stops(stops);
  return conic_sweep_paint(cr, std::span<const ColorStop>(bytes), cx, cy, rotation, x1, y1, x2, y2);
}

cairo_pattern_t* conic_sweep_paint(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy,
                                   double rotation, double x1, double y1, double x2, double y2) {
  if (!std::isfinite(cx) || !std::isfinite(cy)) return nullptr;  // no centre to sweep around
  double r = 0;
  for (double x : {x1, x2})
    for (double y : {y1, y2}) r = std::max(r, std::hypot(x - cx, y - cy));
  const int n = std::clamp(int(std::ceil(std::numbers::pi * std::min(r, 1e6))), 360, 1440);
  const std::vector<double> samples = sample_positions(stops, n);
  const double reach = (r + 1) * 1.01 / std::cos(std::numbers::pi * 1.25 / n);
  const double turn = std::isfinite(rotation) ? rotation / 360 : 0;

  cairo_path_t* shape = cairo_copy_path(cr);
  cairo_save(cr);
  clip_to_box_pixels(cr, x1, y1, x2, y2);
  cairo_push_group(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  set_packed(cr, sample_color_stops(stops, 1));
  fill_polygon(cr, {x1, y1, x2, y1, x2, y2, x1, y2});
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    const double from = 2 * std::numbers::pi * (samples[i] + turn);
    const bool last = i + 2 == samples.size();
    const double to = 2 * std::numbers::pi * (samples[i + 1] + (last ? 0 : 0.25 / n) + turn);
    set_packed(cr, sample_color_stops(stops, (samples[i] + samples[i + 1]) / 2));
    fill_polygon(cr, {cx, cy, cx + reach * std::cos(from), cy + reach * std::sin(from), cx + reach * std::cos(to),
                      cy + reach * std::sin(to)});
  }
  cairo_pattern_t* sweep = cairo_pop_group(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, shape);
  cairo_path_destroy(shape);
  return sweep;
}

}  // namespace orv_toolkit_xaml_sys::shim

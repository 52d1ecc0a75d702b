#include "brush_source.hpp"

#include <algorithm>
#include <cmath>

#include "orv/ui/gradient_stops.hpp"

namespace orv_ui {
namespace {

Point place(Point p, Rect box, bool absolute) {
  return absolute ? p : Point{box.x + p.x * box.width, box.y + p.y * box.height};
}

// Whether a unit circle mapped through `m` onto the device is wide enough
// for Cairo to sample: it holds the inverse mapping in 16.16 fixed point,
// and one that overflows stops the context for good. The test is on the
// ellipse's smallest radius on the device, the smaller singular value.
bool samples_within_range(cairo_t* cr, const cairo_matrix_t& m) {
  cairo_matrix_t ctm, device;
  cairo_get_matrix(cr, &ctm);
  cairo_matrix_multiply(&device, &m, &ctm);
  const double a = device.xx, b = device.xy, c = device.yx, d = device.yy;
  const double squares = a * a + b * b + c * c + d * d, det = std::abs(a * d - b * c);
  const double major = std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4 * det * det))) / 2);
  const double minor = major > 0 ? det / major : 0;
  return minor >= 1.0 / 256 && std::isfinite(squares) && std::isfinite(device.x0) && std::isfinite(device.y0);
}

}  // namespace

cairo_surface_t* bitmap_surface(const Bitmap& bitmap) {
  // Cairo only reads from a source surface; the cast does not let it write.
  return cairo_image_surface_create_for_data(const_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32,
                                             bitmap.width, bitmap.height, bitmap.stride);
}

void set_brush_source(cairo_t* cr, const Brush& brush, Rect box) {
  if (auto* s = std::get_if<SolidBrush>(&brush)) {
    const Color& c = s->color;
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  } else if (auto* l = std::get_if<LinearGradientBrush>(&brush)) {
    Point a = place(l->start, box, l->absolute), b = place(l->end, box, l->absolute);
    cairo_pattern_t* p = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
    add_gradient_stops(p, l->stops);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  } else if (auto* r = std::get_if<RadialGradientBrush>(&brush)) {
    Point c = place(r->center, box, r->absolute);
    double rx = r->absolute ? r->radius_x : r->radius_x * box.width;
    double ry = r->absolute ? r->radius_y : r->radius_y * box.height;
    // A unit circle stretched into the ellipse through the pattern matrix.
    cairo_matrix_t m;
    cairo_matrix_init(&m, rx, 0, 0, ry, c.x, c.y);
    if (!samples_within_range(cr, m)) {
      // Everything painted lies beyond so thin an ellipse.
      const Color end = gradient_end_color(r->stops);
      cairo_set_source_rgba(cr, end.r / 255.0, end.g / 255.0, end.b / 255.0, end.a / 255.0);
      return;
    }
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    add_gradient_stops(p, r->stops);
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  } else if (auto* i = std::get_if<ImageBrush>(&brush)) {
    // A box without room maps the picture through a matrix with no inverse,
    // which would stop the context for good.
    if (!i->image || i->image->width <= 0 || i->image->height <= 0 || !(box.width > 0) || !(box.height > 0) ||
        !std::isfinite(box.width) || !std::isfinite(box.height)) {
      cairo_set_source_rgba(cr, 0, 0, 0, 0);
      return;
    }
    cairo_surface_t* surface = bitmap_surface(*i->image);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t m;
    cairo_matrix_init(&m, box.width / i->image->width, 0, 0, box.height / i->image->height, box.x, box.y);
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_surface_destroy(surface);
  }
}

}  // namespace orv_ui

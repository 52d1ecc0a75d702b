#pragma once
// A canvas shape's figures, held in user space in doubles until they are
// placed on the device: Cairo keeps paths in 24.8 fixed point on the
// device, which wraps beyond about 8.4 million pixels and would bring a far
// shape back into view, and its rasteriser loses long sloped edges far
// sooner.

#include <cairo.h>

#include <array>
#include <vector>

namespace orv_toolkit_xaml_sys::shim {

struct Figures {
  std::vector<cairo_path_data_t> data;  // as Cairo lays out a path
  // Over every point, control points included, so the curves lie within.
  double x1, y1, x2, y2;
  cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING;
};

// Builds figures as Cairo's path calls would, arcs as Bézier curves close
// to within a tenth of a device pixel.
class FigureBuilder {
 public:
  // `device_scale` bounds how much the user space is enlarged on the device.
  explicit FigureBuilder(double device_scale) : device_scale_(device_scale) {}

  void move_to(double x, double y);
  void line_to(double x, double y);
  void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
  void close();
  // The next arc starts a figure of its own.
  void new_figure() { in_figure_ = false; }
  // The arc of the ellipse around (cx, cy) with radii (rx, ry), from `start`
  // through `sweep` radians (negative: counterclockwise on the screen),
  // joined to the figure by a line.
  void arc(double cx, double cy, double rx, double ry, double start, double sweep);
  // The current point: the last one, or the figure's start after a close.
  double x() const { return x_; }
  double y() const { return y_; }

  Figures take(cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING);

 private:
  void add(cairo_path_data_type_t type, std::initializer_list<double> xy);

  double device_scale_;
  Figures figures_{{}, 0, 0, 0, 0};
  bool in_figure_ = false, any_point_ = false;
  double x_ = 0, y_ = 0, start_x_ = 0, start_y_ = 0;
};

// How much `m` enlarges lengths at most (its Frobenius norm bounds that).
double matrix_scale(const cairo_matrix_t& m);

// The length of the figures' outlines in user space, closing segments
// included and curves measured along their control points, which a curve
// never exceeds.
double figures_length(const Figures& figures);

// The extents of what the context can paint, on the device: x1, y1, x2, y2.
std::array<double, 4> device_clip_extents(cairo_t* cr);

// Appends the figures to the context's path in its current user space.
// Figures reaching beyond the range Cairo draws faithfully are clipped in
// device space to a guard rectangle around what can be painted first,
// which leaves every pixel that can be painted as it was; those lying
// wholly outside what can be painted add nothing. `reach` is how far a stroke's pen
// extends on the device (0 for fills and clips); `open` keeps unclosed
// figures open, as a stroke needs. Returns whether they went in whole.
bool append_figures(cairo_t* cr, const Figures& figures, double reach = 0, bool open = false);

}  // namespace orv_toolkit_xaml_sys::shim

/*
 * Turns geometries and rounded boxes into paths on a cairo context, and keeps matrices cairo
 * cannot use out of it. A geometry's points go through its own transform here, before cairo
 * applies the current matrix. The path functions draw nothing: the caller clips or paints with the
 * path they leave, as the painter does with cairo_clip.
 */
#include "path_builder.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace orv_ui {

Rect geometry_bounds(const PathGeometry& g) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  auto add = [&](Point p) {
    p = g.transform.apply(p);
    // The first point seeds both corners, so the origin does not stretch the box: points (5,5) and
    // (9,7) give {5, 5, 4, 2}.
    if (!any) { x0 = x1 = p.x; y0 = y1 = p.y; any = true; }
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y); x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  };
  for (const auto& f : g.figures) {
    add(f.start);
    for (const auto& s : f.segments) {
      if (auto* l = std::get_if<LineSegment>(&s)) add(l->to);
      // A cubic stays within the hull of its end and control points, so the box may exceed the
      // curve but never cuts it.
      if (auto* b = std::get_if<BezierSegment>(&s)) { add(b->control1); add(b->control2); add(b->to); }
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool drawable(const cairo_matrix_t& m) {
  // An infinite or NaN factor makes the determinant non-finite too; the offsets are not part of it
  // and need their own test.
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && det != 0 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

bool apply_transform(cairo_t* cr, const Matrix& m) {
  const cairo_matrix_t cm = to_cairo(m);
  cairo_matrix_t current, product;
  cairo_get_matrix(cr, &current);
  // Cairo applies the first factor first: `m` acts in the element's space, then the current
  // matrix.
  cairo_matrix_multiply(&product, &cm, &current);
  if (!drawable(product)) return false;
  cairo_set_matrix(cr, &product);
  return true;
}

void build_path(cairo_t* cr, const PathGeometry& g) {
  cairo_new_path(cr);
  auto at = [&](Point p) { return g.transform.apply(p); };
  for (const PathFigure& f : g.figures) {
    Point s = at(f.start);
    cairo_move_to(cr, s.x, s.y);
    for (const PathSegment& seg : f.segments) {
      if (auto* l = std::get_if<LineSegment>(&seg)) {
        Point p = at(l->to);
        cairo_line_to(cr, p.x, p.y);
      } else if (auto* b = std::get_if<BezierSegment>(&seg)) {
        Point c1 = at(b->control1), c2 = at(b->control2), p = at(b->to);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
      }
    }
    if (f.closed) cairo_close_path(cr);
  }
  // The fill rule stays set on the context after the call, and governs later clips as well as
  // fills.
  cairo_set_fill_rule(cr, g.fill_rule == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void rounded_rect_path(cairo_t* cr, Rect r, CornerRadius c) {
  double tl = std::max(0.0, c.top_left), tr = std::max(0.0, c.top_right);
  double br = std::max(0.0, c.bottom_right), bl = std::max(0.0, c.bottom_left);
  double scale = 1;
  auto fit = [&](double a, double b, double room) {
    // The tightest side sets one scale for all four corners: radii 8 and 8 on a width of 10 give
    // 10/16, so each becomes 5.
    if (a + b > room && a + b > 0) scale = std::min(scale, room / (a + b));
  };
  fit(tl, tr, r.width);
  fit(bl, br, r.width);
  fit(tl, bl, r.height);
  fit(tr, br, r.height);
  tl *= scale; tr *= scale; br *= scale; bl *= scale;
  // One cubic per quarter ellipse (control points at k = 0.5523 of the
  // radius): as exact as the eye can tell and much cheaper than arcs.
  constexpr double k = 0.55228474983;
  double x0 = r.x, y0 = r.y, x1 = r.right(), y1 = r.bottom();
  // Unlike build_path, this adds to whatever path the context already holds.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x0 + tl, y0);
  cairo_line_to(cr, x1 - tr, y0);
  if (tr > 0) cairo_curve_to(cr, x1 - tr + tr * k, y0, x1, y0 + tr - tr * k, x1, y0 + tr);
  cairo_line_to(cr, x1, y1 - br);
  if (br > 0) cairo_curve_to(cr, x1, y1 - br + br * k, x1 - br + br * k, y1, x1 - br, y1);
  cairo_line_to(cr, x0 + bl, y1);
  if (bl > 0) cairo_curve_to(cr, x0 + bl - bl * k, y1, x0, y1 - bl + bl * k, x0, y1 - bl);
  cairo_line_to(cr, x0, y0 + tl);
  if (tl > 0) cairo_curve_to(cr, x0, y0 + tl - tl * k, x0 + tl - tl * k, y0, x0 + tl, y0);
  cairo_close_path(cr);
}

}  // namespace orv_ui

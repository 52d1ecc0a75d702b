#include "path_builder.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace orv_ui {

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
  cairo_set_fill_rule(cr, g.fill_rule == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void rounded_rect_path(cairo_t* cr, Rect r, CornerRadius c) {
  double tl = std::max(0.0, c.top_left), tr = std::max(0.0, c.top_right);
  double br = std::max(0.0, c.bottom_right), bl = std::max(0.0, c.bottom_left);
  double scale = 1;
  auto fit = [&](double a, double b, double room) {
    if (a + b > room && a + b > 0) scale = std::min(scale, room / (a + b));
  };
  fit(tl, tr, r.width);
  fit(bl, br, r.width);
  fit(tl, bl, r.height);
  fit(tr, br, r.height);
  tl *= scale; tr *= scale; br *= scale; bl *= scale;
  cairo_new_sub_path(cr);
  auto corner = [&](double cx, double cy, double radius, double from) {
    if (radius <= 0) {
      cairo_line_to(cr, cx, cy);
      return;
    }
    double ox = (from == M_PI || from == M_PI / 2) ? radius : -radius;
    double oy = (from == M_PI || from == 1.5 * M_PI) ? radius : -radius;
    cairo_arc(cr, cx + ox, cy + oy, radius, from, from + M_PI / 2);
  };
  corner(r.x, r.y, tl, M_PI);
  corner(r.right(), r.y, tr, 1.5 * M_PI);
  corner(r.right(), r.bottom(), br, 0);
  corner(r.x, r.bottom(), bl, M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace orv_ui

#include "canvas_figures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Cairo's fixed-point device coordinates reach ±8388608, but its
// rasteriser loses sloped edges that start more than about 1e5 pixels
// above what it paints (measured): figures and what the stroker makes of
// them stay within this.
constexpr double kDeviceRange = 65536;
// Far figures are clipped to what can be painted, widened by this: far
// enough that the edges added along it never show, near enough to draw.
constexpr double kGuardMargin = 16384;
// A pen reaching further than this is left out where it would be clipped.
constexpr double kMaxClippedReach = 16384;
// How far an arc's curves may stray from it on the device, as Cairo's own.
constexpr double kTolerance = 0.1;

struct Point {
  double x, y;
};

struct Box {
  double x1, y1, x2, y2;
  bool meets(const Box& o) const { return x2 >= o.x1 && x1 <= o.x2 && y2 >= o.y1 && y1 <= o.y2; }
  bool holds(const Point& p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
  Box widened(double by) const { return {x1 - by, y1 - by, x2 + by, y2 + by}; }
};

Box box_of(std::initializer_list<Point> points) {
  Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Point& p : points) b = {std::min(b.x1, p.x), std::min(b.y1, p.y), std::max(b.x2, p.x), std::max(b.y2, p.y)};
  return b;
}

Point middle(const Point& a, const Point& b) { return {a.x * 0.5 + b.x * 0.5, a.y * 0.5 + b.y * 0.5}; }

// The edge into `p`: a line, or a curve through c1 and c2.
struct Node {
  Point p;
  bool curve = false;
  Point c1{}, c2{};
};

// Clips figures on the device to a guard rectangle around what can be
// painted, one figure at a time.
class GuardClipper {
 public:
  GuardClipper(const Box& view, bool open) : view_(view), guard_(view.widened(kGuardMargin)), open_(open) {}

  void move_to(Point p) {
    flush(false);
    figure_ = {{p}};
    start_ = p;
  }
  void line_to(Point p) { figure_.push_back({p}); }
  void curve_to(Point p1, Point p2, Point p3) { add_curve(figure_.back().p, p1, p2, p3, 0); }
  void close() {
    flush(true);
    figure_ = {{start_}};  // what follows starts where the figure did
  }

  // Appends what is left in device coordinates.
  void finish(cairo_t* cr) {
    flush(false);
    cairo_path_t path{CAIRO_STATUS_SUCCESS, out_.data(), int(out_.size())};
    cairo_append_path(cr, &path);
  }

 private:
  // Parts of a curve beyond the guard become lines through their control
  // points: where their hull stays clear of what can be painted, the lines
  // enclose every painted pixel as the curve does. Halving a curve that
  // crosses the guard near the view gets its parts inside in a few dozen
  // steps even from the float range.
  void add_curve(Point p0, Point p1, Point p2, Point p3, int depth) {
    if (guard_.holds(p0) && guard_.holds(p1) && guard_.holds(p2) && guard_.holds(p3)) {
      figure_.push_back({p3, true, p1, p2});
      return;
    }
    if (!box_of({p0, p1, p2, p3}).meets(view_) || depth == 200) {
      for (const Point& p : {p1, p2, p3}) figure_.push_back({p});
      return;
    }
    const Point a = middle(p0, p1), b = middle(p1, p2), c = middle(p2, p3);
    const Point ab = middle(a, b), bc = middle(b, c), mid = middle(ab, bc);
    add_curve(p0, a, ab, mid, depth + 1);
    add_curve(mid, bc, c, p3, depth + 1);
  }

  // Sutherland-Hodgman against each side of the guard: a closed figure
  // (every figure of a fill) keeps its winding around every point inside.
  // The edges it adds run along the guard, far from anything painted.
  void flush(bool closed) {
    if (figure_.size() >= 2) {
      closed = closed || !open_;
      for (int side = 0; side < 4 && !figure_.empty(); ++side) figure_ = clip(figure_, closed, side);
      if (!figure_.empty()) emit(closed);
    }
    figure_.clear();
  }

  std::vector<Node> clip(const std::vector<Node>& in, bool closed, int side) const {
    const double sign = side % 2 ? -1 : 1;
    const double edge = std::array{guard_.x2, guard_.x1, guard_.y2, guard_.y1}[side];
    auto coordinate = [side](const Point& p) { return side < 2 ? p.x : p.y; };
    auto inside = [&](const Point& p) { return sign * coordinate(p) <= sign * edge; };
    std::vector<Node> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Node& to = in[i];
      if (i > 0 || closed) {
        const Point& from = in[i == 0 ? in.size() - 1 : i - 1].p;
        // Curves lie inside the guard, so only lines cross it.
        if (inside(from) != inside(to.p)) {
          const double t = (edge - coordinate(from)) / (coordinate(to.p) - coordinate(from));
          Point at{from.x + t * (to.p.x - from.x), from.y + t * (to.p.y - from.y)};
          (side < 2 ? at.x : at.y) = edge;
          out.push_back({at});
        }
      }
      if (inside(to.p)) out.push_back(to);
    }
    return out;
  }

  void emit(bool closed) {
    // A closed figure starts at its last point, so every edge, the first
    // one included, is drawn as it is.
    add(CAIRO_PATH_MOVE_TO, {closed ? figure_.back().p : figure_.front().p});
    for (std::size_t i = closed ? 0 : 1; i < figure_.size(); ++i) {
      const Node& n = figure_[i];
      if (n.curve) add(CAIRO_PATH_CURVE_TO, {n.c1, n.c2, n.p});
      else add(CAIRO_PATH_LINE_TO, {n.p});
    }
    if (closed) add(CAIRO_PATH_CLOSE_PATH, {});
  }

  void add(cairo_path_data_type_t type, std::initializer_list<Point> points) {
    cairo_path_data_t header;
    header.header.type = type;
    header.header.length = 1 + int(points.size());
    out_.push_back(header);
    for (const Point& p : points) {
      cairo_path_data_t point;
      point.point.x = p.x, point.point.y = p.y;
      out_.push_back(point);
    }
  }

  Box view_, guard_;
  bool open_;
  std::vector<Node> figure_;
  Point start_{};
  std::vector<cairo_path_data_t> out_;
};

}  // namespace

void FigureBuilder::add(cairo_path_data_type_t type, std::initializer_list<double> xy) {
  cairo_path_data_t header;
  header.header.type = type;
  header.header.length = 1 + int(xy.size() / 2);
  figures_.data.push_back(header);
  for (const double* p = xy.begin(); p != xy.end(); p += 2) {
    cairo_path_data_t point;
    point.point.x = p[0], point.point.y = p[1];
    figures_.data.push_back(point);
    if (!any_point_) figures_.x1 = figures_.x2 = p[0], figures_.y1 = figures_.y2 = p[1], any_point_ = true;
    figures_.x1 = std::min(figures_.x1, p[0]), figures_.x2 = std::max(figures_.x2, p[0]);
    figures_.y1 = std::min(figures_.y1, p[1]), figures_.y2 = std::max(figures_.y2, p[1]);
  }
}

void FigureBuilder::move_to(double x, double y) {
  add(CAIRO_PATH_MOVE_TO, {x, y});
  x_ = start_x_ = x, y_ = start_y_ = y;
  in_figure_ = true;
}

void FigureBuilder::line_to(double x, double y) {
  if (!in_figure_) return move_to(x, y);
  add(CAIRO_PATH_LINE_TO, {x, y});
  x_ = x, y_ = y;
}

void FigureBuilder::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!in_figure_) move_to(x1, y1);
  add(CAIRO_PATH_CURVE_TO, {x1, y1, x2, y2, x3, y3});
  x_ = x3, y_ = y3;
}

void FigureBuilder::close() {
  if (!in_figure_) return;
  add(CAIRO_PATH_CLOSE_PATH, {});
  x_ = start_x_, y_ = start_y_;
}

void FigureBuilder::arc(double cx, double cy, double rx, double ry, double start, double sweep) {
  line_to(cx + rx * std::cos(start), cy + ry * std::sin(start));
  // A curve over an angle a strays from its circle by about
  // r * 2/27 sin(a/4)^6 / cos(a/4)^2; the cosine is dropped, the pieces
  // at most a quarter turn. An arc flattened to a point on the device
  // strays from nothing: quarter turns do.
  const double radius = std::max(rx, ry) * device_scale_;
  const double quarter = std::numbers::pi / 2;
  const double most =
      radius > 0 ? 4 * std::asin(std::min(1.0, std::pow(kTolerance * 13.5 / radius, 1.0 / 6))) : quarter;
  const int pieces = int(std::min(4096.0, std::ceil(std::abs(sweep) / std::min(most, quarter))));
  for (int i = 0; i < pieces; ++i) {
    const double a = start + sweep * i / pieces, b = start + sweep * (i + 1) / pieces;
    const double h = 4.0 / 3 * std::tan((b - a) / 4);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    curve_to(cx + rx * (ca - h * sa), cy + ry * (sa + h * ca), cx + rx * (cb + h * sb), cy + ry * (sb - h * cb),
             cx + rx * cb, cy + ry * sb);
  }
}

Figures FigureBuilder::take(cairo_fill_rule_t rule) {
  figures_.rule = rule;
  return std::move(figures_);
}

double matrix_scale(const cairo_matrix_t& m) { return std::sqrt(m.xx * m.xx + m.xy * m.xy + m.yx * m.yx + m.yy * m.yy); }

double figures_length(const Figures& figures) {
  const std::vector<cairo_path_data_t>& data = figures.data;
  double length = 0;
  Point at{0, 0}, start{0, 0};
  auto to = [&](Point p) { length += std::hypot(p.x - at.x, p.y - at.y), at = p; };
  for (std::size_t i = 0; i < data.size(); i += data[i].header.length) {
    const auto point = [&](int k) { return Point{data[i + 1 + k].point.x, data[i + 1 + k].point.y}; };
    switch (data[i].header.type) {
      case CAIRO_PATH_MOVE_TO: at = start = point(0); break;
      case CAIRO_PATH_LINE_TO: to(point(0)); break;
      case CAIRO_PATH_CURVE_TO: to(point(0)), to(point(1)), to(point(2)); break;
      case CAIRO_PATH_CLOSE_PATH: to(start); break;
    }
  }
  return length;
}

std::array<double, 4> device_clip_extents(cairo_t* cr) {
  std::array<double, 4> e;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &e[0], &e[1], &e[2], &e[3]);
  cairo_restore(cr);
  return e;
}

bool append_figures(cairo_t* cr, const Figures& figures, double reach, bool open) {
  if (figures.data.empty()) return true;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  auto device = [&m](double x, double y) {
    cairo_matrix_transform_point(&m, &x, &y);
    return Point{x, y};
  };
  const Box bounds = box_of({device(figures.x1, figures.y1), device(figures.x2, figures.y1),
                             device(figures.x1, figures.y2), device(figures.x2, figures.y2)});
  const double limit = kDeviceRange - reach;
  if (bounds.x1 >= -limit && bounds.x2 <= limit && bounds.y1 >= -limit && bounds.y2 <= limit) {
    cairo_path_t path{CAIRO_STATUS_SUCCESS, const_cast<cairo_path_data_t*>(figures.data.data()),
                      int(figures.data.size())};
    cairo_append_path(cr, &path);
    return true;
  }
  const auto [x1, y1, x2, y2] = device_clip_extents(cr);
  const Box view = Box{x1, y1, x2, y2}.widened(reach + 1);
  // A pen that wide cannot be placed; figures wholly outside paint nothing.
  if (!(reach <= kMaxClippedReach) || !bounds.meets(view)) return false;
  GuardClipper clipper(view, open);
  const std::vector<cairo_path_data_t>& data = figures.data;
  for (std::size_t i = 0; i < data.size(); i += data[i].header.length) {
    Point p[3];
    for (int k = 0; k + 1 < data[i].header.length && k < 3; ++k) {
      p[k] = device(data[i + 1 + k].point.x, data[i + 1 + k].point.y);
      if (!std::isfinite(p[k].x) || !std::isfinite(p[k].y)) return false;  // beyond even doubles
    }
    switch (data[i].header.type) {
      case CAIRO_PATH_MOVE_TO: clipper.move_to(p[0]); break;
      case CAIRO_PATH_LINE_TO: clipper.line_to(p[0]); break;
      case CAIRO_PATH_CURVE_TO: clipper.curve_to(p[0], p[1], p[2]); break;
      case CAIRO_PATH_CLOSE_PATH: clipper.close(); break;
    }
  }
  cairo_identity_matrix(cr);
  clipper.finish(cr);
  cairo_set_matrix(cr, &m);
  return false;
}

}  // namespace orv_toolkit_xaml_sys::shim

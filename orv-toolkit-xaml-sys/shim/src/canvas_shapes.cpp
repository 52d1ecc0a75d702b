#include "canvas_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "canvas_texts.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim::canvas_record {
namespace {

using Matrix = cairo_matrix_t;

Geometry rectangle(FigureBuilder b, float x, float y, float w, float h) {
  if (!finite({x, y, w, h})) return {};
  b.move_to(x, y);
  b.line_to(x + double(w), y);
  b.line_to(x + double(w), y + double(h));
  b.line_to(x, y + double(h));
  b.close();
  return b.take();
}

// An arc takes more pieces the larger it is on the device, and a piece the
// size of the float range keeps no precision for the part in view: an arc
// larger than this could not be drawn faithfully and is left out.
constexpr double kMaxDeviceRadius = 1e9;

// Whether an ellipse with radii (rx, ry) in user space stays within
// kMaxDeviceRadius on the device (the matrix norm bounds its major axis).
bool arc_fits(const Matrix& device, double rx, double ry) {
  const double reach = std::sqrt(std::pow(device.xx * rx, 2) + std::pow(device.yx * rx, 2) +
                                 std::pow(device.xy * ry, 2) + std::pow(device.yy * ry, 2));
  return reach <= kMaxDeviceRadius;  // false for NaN too
}

// An ellipse arc of the box around its centre, in radians, as a figure of its own.
void add_elliptic_arc(FigureBuilder& b, const Matrix& device, double cx, double cy, double rx, double ry,
                      double start, double sweep) {
  b.new_figure();
  if (arc_fits(device, rx, ry)) b.arc(cx, cy, rx, ry, start, sweep);
}

Geometry ellipse(FigureBuilder b, const Matrix& device, float x, float y, float w, float h) {
  if (!finite({x, y, w, h}) || w == 0 || h == 0) return {};
  add_elliptic_arc(b, device, x + w / 2.0, y + h / 2.0, std::abs(w / 2.0), std::abs(h / 2.0), 0, 2 * std::numbers::pi);
  b.close();
  return b.take();
}

Geometry rounded_rectangle(FigureBuilder b, const Matrix& device, float x, float y, float w, float h, float radius) {
  if (!finite({x, y, w, h, radius})) return {};
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  const double r = std::min({double(radius), w / 2.0, h / 2.0});
  // Corners too large to place are as far from anything drawn as the edges.
  if (!(r > 0) || !arc_fits(device, r, r)) return rectangle(b, x, y, w, h);
  constexpr double kQuarter = std::numbers::pi / 2;
  b.new_figure();
  b.arc(x + w - r, y + r, r, r, -kQuarter, kQuarter);
  b.arc(x + w - r, y + h - r, r, r, 0, kQuarter);
  b.arc(x + r, y + h - r, r, r, kQuarter, kQuarter);
  b.arc(x + r, y + r, r, r, 2 * kQuarter, kQuarter);
  b.close();
  return b.take();
}

Geometry arc(FigureBuilder b, const Matrix& device, float x, float y, float w, float h, float start_degrees,
             float sweep_degrees) {
  if (!finite({x, y, w, h, start_degrees, sweep_degrees}) || w == 0 || h == 0) return {};
  constexpr float kRadians = 0.017453292f;
  constexpr double kTurn = 2 * std::numbers::pi;
  // More than a turn draws the whole ellipse; a reduced start keeps precision.
  const double start = std::fmod(double(start_degrees * kRadians), kTurn);
  const double sweep = std::clamp(double(sweep_degrees * kRadians), -kTurn, kTurn);
  add_elliptic_arc(b, device, x + w / 2.0, y + h / 2.0, std::abs(w / 2.0), std::abs(h / 2.0), start, sweep);
  return b.take();
}

Geometry line(FigureBuilder b, float x1, float y1, float x2, float y2) {
  if (!finite({x1, y1, x2, y2})) return {};
  b.move_to(x1, y1);
  b.line_to(x2, y2);
  return b.take();
}

Geometry polygon(FigureBuilder b, std::string_view text) {
  std::vector<float> points = parse_polygon_points(text);
  if (points.empty() || !std::all_of(points.begin(), points.end(), [](float v) { return std::isfinite(v); }))
    return {};
  b.move_to(points[0], points[1]);
  for (std::size_t i = 2; i + 1 < points.size(); i += 2) b.line_to(points[i], points[i + 1]);
  b.close();
  return b.take();
}

// "M x y", "L x y", "Q cx cy x y", "C c1x c1y c2x c2y x y", "Z".
struct PathStep {
  char op;
  float v[6];
};

std::vector<std::string_view> tokens_of(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) tokens.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return tokens;
}

std::vector<PathStep> path_steps(std::string_view text) {
  const std::vector<std::string_view> tokens = tokens_of(text);
  std::vector<PathStep> steps;
  bool in_figure = false;
  for (std::size_t i = 0; i < tokens.size();) {
    const std::string_view op = tokens[i++];
    const int arity = op == "M" || op == "L" ? 2 : op == "Q" ? 4 : op == "C" ? 6 : 0;
    PathStep step{op.size() == 1 ? op[0] : '?', {}};
    for (int k = 0; k < arity; ++k, ++i) step.v[k] = i < tokens.size() ? number_or_zero(tokens[i]) : 0.0f;
    if (step.op == 'M') in_figure = true;
    else if (!in_figure || (arity == 0 && op != "Z")) continue;  // nothing to add to, or not a command
    else if (step.op == 'Z') in_figure = false;
    steps.push_back(step);
  }
  return steps;
}

Geometry path(FigureBuilder b, std::string_view text, bool even_odd) {
  const std::vector<PathStep> steps = path_steps(text);
  for (const PathStep& s : steps)
    if (!finite({s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]})) return {};
  if (steps.empty()) return {};
  for (const PathStep& s : steps) {
    switch (s.op) {
      case 'M': b.move_to(s.v[0], s.v[1]); break;
      case 'L': b.line_to(s.v[0], s.v[1]); break;
      case 'Q': {
        const double x0 = b.x(), y0 = b.y();
        b.curve_to(x0 + 2.0 / 3 * (s.v[0] - x0), y0 + 2.0 / 3 * (s.v[1] - y0), s.v[2] + 2.0 / 3 * (s.v[0] - s.v[2]),
                   s.v[3] + 2.0 / 3 * (s.v[1] - s.v[3]), s.v[2], s.v[3]);
        break;
      }
      case 'C': b.curve_to(s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5]); break;
      case 'Z': b.close(); break;
    }
  }
  return b.take(even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

}  // namespace

Geometry shape_of(std::int32_t op, const Record& r, std::string_view text, const Matrix& device) {
  const float x = to_f32(r[1]), y = to_f32(r[2]), w = to_f32(r[3]), h = to_f32(r[4]), p5 = to_f32(r[5]);
  const FigureBuilder b(matrix_scale(device));
  switch (op) {
    case kFillRect: case kStrokeRect: return rectangle(b, x, y, w, h);
    case kFillRoundedRect: case kStrokeRoundedRect: return rounded_rectangle(b, device, x, y, w, h, p5);
    case kFillEllipse: case kStrokeEllipse: return ellipse(b, device, x, y, w, h);
    case kStrokeArc: return arc(b, device, x, y, w, h, p5, to_f32(r[6]));
    case kStrokeLine: return line(b, x, y, w, h);
    case kFillPolygon: case kStrokePolygon: return polygon(b, text);
    case kFillPath: case kStrokePath: return path(b, text, to_i32(r[6]) == 1);
    case kClip:
      switch (to_i32(r[6])) {
        case 0: return rectangle(b, x, y, w, h);
        case 1: return rounded_rectangle(b, device, x, y, w, h, p5);
        case 2: return ellipse(b, device, x, y, w, h);
        case 3: return path(b, text, to_i32(r[5]) == 1);
        default: return polygon(b, text);
      }
    default: return {};
  }
}

}  // namespace orv_toolkit_xaml_sys::shim::canvas_record

#include "orv/ui/geometry_ops.hpp"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace orv_ui {
namespace {

namespace cl = ClipperLib;

// Clipper works on integers: coordinates are kept to a thousandth of a unit.
constexpr double kScale = 1000;
// Far beyond any icon, and far inside Clipper's integer range.
constexpr double kLimit = 1e9;
// Round joins and caps of a wide stroke use at most a few hundred points a
// turn: their error grows with the radius beyond a ten-thousandth of it.
constexpr double kRelativeArcTolerance = 1e-4;

// Out-of-range coordinates are clamped and a NaN one reads as 0, so that
// Clipper never sees a point it refuses.
cl::IntPoint to_int(Point p) {
  auto fix = [](double v) {
    return static_cast<cl::cInt>(std::llround(std::isnan(v) ? 0 : std::clamp(v, -kLimit, kLimit) * kScale));
  };
  return {fix(p.x), fix(p.y)};
}

Point from_int(const cl::IntPoint& p) { return {double(p.X) / kScale, double(p.Y) / kScale}; }

// Cubic Bézier flattened into enough steps that the chord error stays below
// `tolerance` (the control polygon bounds the curve's deviation), as far as
// `budget` (curve points left) allows.
void flatten_cubic(Point p0, Point p1, Point p2, Point p3, double tolerance, int& budget, cl::Path& out) {
  double dd = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                       std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
  // Compared as a double first: infinite or NaN control points take one step.
  const double wanted = std::ceil(std::sqrt(0.75 * dd / std::max(tolerance, 1e-6)));
  const int needed = wanted >= 1024 ? 1024 : wanted > 1 ? static_cast<int>(wanted) : 1;
  const int steps = std::clamp(budget, 1, needed);
  budget -= std::min(budget, steps);
  for (int i = 1; i <= steps; ++i) {
    double t = double(i) / steps, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back(to_int({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y}));
  }
}

struct Flattened {
  cl::Paths closed, open;
};

Flattened flatten(const PathGeometry& g, double tolerance, CurveBudget& budget) {
  Flattened out;
  for (const PathFigure& f : g.figures) {
    cl::Path path;
    Point at = g.transform.apply(f.start);
    path.push_back(to_int(at));
    for (const PathSegment& s : f.segments) {
      if (auto* l = std::get_if<LineSegment>(&s)) {
        at = g.transform.apply(l->to);
        path.push_back(to_int(at));
      } else if (auto* b = std::get_if<BezierSegment>(&s)) {
        Point c1 = g.transform.apply(b->control1), c2 = g.transform.apply(b->control2), to = g.transform.apply(b->to);
        flatten_cubic(at, c1, c2, to, tolerance, budget.points, path);
        at = to;
      }
    }
    (f.closed ? out.closed : out.open).push_back(std::move(path));
  }
  return out;
}

PathGeometry to_geometry(const cl::Paths& paths) {
  PathGeometry g;
  g.fill_rule = FillRule::nonzero;
  for (const cl::Path& path : paths) {
    if (path.size() < 3) continue;
    PathFigure f;
    f.start = from_int(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) f.segments.push_back(LineSegment{from_int(path[i])});
    f.closed = true;
    g.figures.push_back(std::move(f));
  }
  return g;
}

// Sets of non-overlapping polygons combined pairwise by `operation`.
// Clipper's one sweep over many figures whose edges overlap takes time
// growing with a high power of their count (400 rectangles sharing three
// sides under the even-odd rule: a minute); pairs keep every sweep small.
cl::Paths combine(std::span<const cl::Paths> parts, cl::ClipType operation) {
  if (parts.empty()) return {};
  if (parts.size() == 1) return parts.front();
  const std::size_t middle = parts.size() / 2;
  cl::Clipper clipper;
  clipper.AddPaths(combine(parts.first(middle), operation), cl::ptSubject, true);
  clipper.AddPaths(combine(parts.subspan(middle), operation), cl::ptClip, true);
  cl::Paths out;
  clipper.Execute(operation, out, cl::pftNonZero, cl::pftNonZero);
  return out;
}

// A figure of more points than this is cut into pieces of this many before
// it is clipped: Clipper's sweep over a figure that retraces its own edges
// (a curve repeated a hundred times) also grows with a high power of them.
constexpr std::size_t kPiecePoints = 256;

// The even-odd area of one closed figure. Winding numbers add up over
// cycles, so a long figure is the exclusive or of its runs of points, each
// closed by its chord, and of the polygon through the runs' ends, whose
// edges undo the chords. Chords stay as local as the runs (closing every
// run at the figure's first point instead crosses the whole figure each
// time, and a long zigzag then took many seconds).
cl::Paths even_odd_area(const cl::Path& figure) {
  cl::Paths out;
  if (figure.size() <= kPiecePoints) {
    cl::SimplifyPolygon(figure, out, cl::pftEvenOdd);
    return out;
  }
  std::vector<cl::Paths> pieces;
  cl::Path ends;
  for (std::size_t first = 0; first + 1 < figure.size();) {
    const std::size_t last = std::min(figure.size() - 1, first + kPiecePoints - 1);
    ends.push_back(figure[first]);
    const cl::Path run(figure.begin() + std::ptrdiff_t(first), figure.begin() + std::ptrdiff_t(last) + 1);
    cl::SimplifyPolygon(run, pieces.emplace_back(), cl::pftEvenOdd);
    first = last;
  }
  ends.push_back(figure.back());
  pieces.push_back(even_odd_area(ends));
  return combine(pieces, cl::ctXor);
}

// The nonzero area of closed figures. Where no figure winds both ways it is
// the union of each one's own area, combined pairwise: one sweep over many
// figures whose edges coincide (a small shape repeated thousands of times)
// grows with the square of their count. Figures winding both ways (a hole
// turned against its outline) count only by the winding of all at once.
cl::Paths nonzero_area(const cl::Paths& figures) {
  if (figures.size() > 1) {
    std::vector<cl::Paths> positive, negative;
    for (const cl::Path& figure : figures) {
      cl::Paths ahead, back;
      cl::SimplifyPolygon(figure, ahead, cl::pftPositive);
      cl::SimplifyPolygon(figure, back, cl::pftNegative);
      if (!ahead.empty()) positive.push_back(std::move(ahead));
      if (!back.empty()) negative.push_back(std::move(back));
      if (!positive.empty() && !negative.empty()) break;
    }
    if (positive.empty() || negative.empty()) return combine(positive.empty() ? negative : positive, cl::ctUnion);
  }
  cl::Paths out;
  cl::SimplifyPolygons(figures, out, cl::pftNonZero);
  return out;
}

// The figures of `g` as one set of non-overlapping polygons.
cl::Paths normalised(const PathGeometry& g, double tolerance, CurveBudget& budget) {
  // Open figures fill as if closed, as path geometry does.
  Flattened f = flatten(g, tolerance, budget);
  f.closed.insert(f.closed.end(), f.open.begin(), f.open.end());
  if (g.fill_rule == FillRule::even_odd) {
    // The even-odd area of all figures is the exclusive or of each one's.
    std::vector<cl::Paths> areas;
    for (const cl::Path& figure : f.closed) areas.push_back(even_odd_area(figure));
    return combine(areas, cl::ctXor);
  }
  return nonzero_area(f.closed);
}

// The cap at the first point of [first, last), pointing away from the next
// distinct point: a square one is a flat end half the width long, a round
// one the outer half of a disc.
template <class It>
void add_cap(It first, It last, cl::EndType end, double delta, double arc_tolerance, cl::Paths& out) {
  const cl::IntPoint tip = *first;
  const auto before = std::find_if(first, last, [&](const cl::IntPoint& p) { return p != tip; });
  if (before == last) return;
  const double dx = double(tip.X - before->X), dy = double(tip.Y - before->Y), length = std::hypot(dx, dy);
  const double ux = dx / length * delta, uy = dy / length * delta;
  auto at = [&](double along, double across) {
    return cl::IntPoint{tip.X + std::llround(ux * along - uy * across), tip.Y + std::llround(uy * along + ux * across)};
  };
  cl::Path beyond = {at(0, -1), at(0, 1), at(1, 1), at(1, -1)};
  if (!cl::Orientation(beyond)) cl::ReversePath(beyond);
  if (end == cl::etOpenSquare) {
    out.push_back(std::move(beyond));
    return;
  }
  cl::ClipperOffset disc(2, arc_tolerance);
  disc.AddPath({tip}, cl::jtRound, cl::etOpenRound);
  cl::Paths round;
  disc.Execute(round, delta);
  cl::Clipper clipper;
  clipper.AddPaths(round, cl::ptSubject, true);
  clipper.AddPath(beyond, cl::ptClip, true);
  clipper.Execute(cl::ctIntersection, out, cl::pftNonZero, cl::pftNonZero);
}

}  // namespace

PathGeometry unite(const PathGeometry& a, const PathGeometry& b, double tolerance, CurveBudget& budget) {
  // Braces flatten `a` first, so it draws on the budget first.
  const std::vector<cl::Paths> areas{normalised(a, tolerance, budget), normalised(b, tolerance, budget)};
  return to_geometry(combine(areas, cl::ctUnion));
}

PathGeometry unite(const PathGeometry& a, const PathGeometry& b, double tolerance) {
  CurveBudget budget;
  return unite(a, b, tolerance, budget);
}

PathGeometry unite(std::span<const PathGeometry> parts, double tolerance, CurveBudget& budget) {
  std::vector<cl::Paths> areas;
  for (const PathGeometry& part : parts) areas.push_back(normalised(part, tolerance, budget));
  return to_geometry(combine(areas, cl::ctUnion));
}

PathGeometry widen(const PathGeometry& g, const StrokeStyle& style, double tolerance, CurveBudget& budget) {
  if (!(style.width > 0) || !std::isfinite(style.width)) return to_geometry({});
  Flattened f = flatten(g, tolerance, budget);
  cl::JoinType join = style.join == PenLineJoin::round ? cl::jtRound
                      : style.join == PenLineJoin::bevel ? cl::jtSquare : cl::jtMiter;
  cl::EndType end = style.cap == PenLineCap::round ? cl::etOpenRound
                    : style.cap == PenLineCap::square ? cl::etOpenSquare : cl::etOpenButt;
  // No wider than the coordinates reach, so that the outline stays in range.
  const double delta = std::min(style.width, 2 * kLimit) / 2 * kScale;
  // One figure's outline at a time, then their union: offsetting many
  // coinciding figures together is one slow sweep too.
  std::vector<cl::Paths> outlines;
  const double arc_tolerance = std::max(tolerance * kScale, delta * kRelativeArcTolerance);
  auto outline = [&](const cl::Path& line, cl::EndType type) {
    cl::ClipperOffset offset(std::max(2.0, style.miter_limit), arc_tolerance);
    offset.AddPath(line, join, type);
    offset.Execute(outlines.emplace_back(), delta);
  };
  // A long figure as pieces of kPiecePoints with flat ends, each sharing a
  // segment with the next so that every joint is inside one of them.
  auto pieces = [&](const cl::Path& line) {
    for (std::size_t first = 0; first + 1 < line.size(); first += kPiecePoints - 2) {
      const std::size_t last = std::min(line.size(), first + kPiecePoints);
      outline(cl::Path(line.begin() + std::ptrdiff_t(first), line.begin() + std::ptrdiff_t(last)), cl::etOpenButt);
      if (last == line.size()) break;
    }
  };
  for (const cl::Path& figure : f.closed) {
    if (figure.size() <= kPiecePoints) {
      outline(figure, cl::etClosedLine);
      continue;
    }
    cl::Path around = figure;  // on past the start, so that its corner is drawn
    around.insert(around.end(), {figure[0], figure[1]});
    pieces(around);
  }
  for (const cl::Path& figure : f.open) {
    if (figure.size() <= kPiecePoints) {
      outline(figure, end);
      continue;
    }
    pieces(figure);
    if (end == cl::etOpenButt) continue;
    add_cap(figure.begin(), figure.end(), end, delta, arc_tolerance, outlines.emplace_back());
    add_cap(figure.rbegin(), figure.rend(), end, delta, arc_tolerance, outlines.emplace_back());
  }
  return to_geometry(combine(outlines, cl::ctUnion));
}

PathGeometry widen(const PathGeometry& g, const StrokeStyle& style, double tolerance) {
  CurveBudget budget;
  return widen(g, style, tolerance, budget);
}

double filled_area(const PathGeometry& g, double tolerance) {
  CurveBudget budget;
  double total = 0;
  for (const cl::Path& path : normalised(g, tolerance, budget)) total += cl::Area(path);
  return std::abs(total) / (kScale * kScale);
}

}  // namespace orv_ui

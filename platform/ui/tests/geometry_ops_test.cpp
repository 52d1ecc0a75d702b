#include "orv/ui/geometry_ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "orv/ui/color_matrix.hpp"

namespace orv_ui {
namespace {

PathGeometry rect(double x, double y, double w, double h, bool closed = true) {
  PathFigure f{{x, y}, {LineSegment{{x + w, y}}, LineSegment{{x + w, y + h}}, LineSegment{{x, y + h}}}, closed, true};
  PathGeometry g;
  g.figures.push_back(f);
  return g;
}

// A circle of `radius` round the origin, from four cubics.
PathFigure circle_figure(double radius) {
  const double r = radius, k = 0.5522847498 * radius;
  return {{r, 0},
          {BezierSegment{{r, k}, {k, r}, {0, r}}, BezierSegment{{-k, r}, {-r, k}, {-r, 0}},
           BezierSegment{{-r, -k}, {-k, -r}, {0, -r}}, BezierSegment{{k, -r}, {r, -k}, {r, 0}}},
          true,
          true};
}

PathGeometry line(Point a, Point b) {
  PathGeometry g;
  g.figures.push_back({a, {LineSegment{b}}, false, true});
  return g;
}

TEST(GeometryOps, UnionCountsOverlapsOnce) {
  struct Case {
    const char* name;
    PathGeometry a, b;
    double area;
  } cases[] = {
      {"disjoint", rect(0, 0, 10, 10), rect(20, 0, 10, 10), 200},
      {"overlapping", rect(0, 0, 10, 10), rect(5, 0, 10, 10), 150},
      {"inside", rect(0, 0, 10, 10), rect(2, 2, 2, 2), 100},
      {"with nothing", rect(0, 0, 10, 10), PathGeometry{}, 100},
      {"open figures fill as closed", rect(0, 0, 10, 10, false), PathGeometry{}, 100},
  };
  for (const Case& c : cases) EXPECT_NEAR(filled_area(unite(c.a, c.b, 0.01), 0.01), c.area, 1e-6) << c.name;
}

TEST(GeometryOps, CurvesAreFlattenedWithinTheTolerance) {
  PathGeometry circle;
  circle.figures.push_back(circle_figure(10));
  EXPECT_NEAR(filled_area(circle, 0.01), 314.16, 0.5);
}

TEST(GeometryOps, WideningFollowsCapsAndWidth) {
  struct Case {
    PenLineCap cap;
    double area;
  } cases[] = {{PenLineCap::flat, 20}, {PenLineCap::square, 24}, {PenLineCap::round, 20 + 3.14159}};
  for (const Case& c : cases)
    EXPECT_NEAR(filled_area(widen(line({0, 0}, {10, 0}), {2, c.cap, PenLineJoin::miter, 10}, 0.01), 0.01), c.area, 0.05)
        << int(c.cap);
  EXPECT_TRUE(widen(line({0, 0}, {10, 0}), {0, PenLineCap::flat, PenLineJoin::miter, 10}, 0.01).figures.empty());
  // A closed square's outline: a ring, inside and outside its edges.
  EXPECT_NEAR(filled_area(widen(rect(0, 0, 10, 10), {2, PenLineCap::flat, PenLineJoin::miter, 10}, 0.01), 0.01),
              144 - 64, 0.05);
}

// Geometry read from files may hold NaN, infinite or absurd numbers: each
// gives a result, in bounded work, instead of an exception or a hang.
TEST(GeometryOps, OutlandishNumbersEndCleanly) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  PathGeometry nan_corner = rect(0, 0, 10, 10);
  nan_corner.figures[0].segments[1] = LineSegment{{kNan, 10}};
  PathGeometry infinite_curve;
  infinite_curve.figures.push_back({{0, 0}, {BezierSegment{{kInf, 0}, {0, kNan}, {10, 10}}}, true, true});
  EXPECT_TRUE(std::isfinite(filled_area(unite(nan_corner, rect(20, 0, 1, 1), 0.01), 0.01)));
  EXPECT_TRUE(std::isfinite(filled_area(infinite_curve, 0.01)));

  // Round joins of a very wide stroke: a few hundred points a turn, not
  // millions; and no width puts the outline out of range.
  PathGeometry zigzag = line({0, 0}, {1, 1});
  for (int i = 2; i < 8; ++i) zigzag.figures[0].segments.push_back(LineSegment{{double(i), double(i % 2)}});
  for (double width : {1e7, 1e9, 1e30}) {
    PathGeometry wide = widen(zigzag, {width, PenLineCap::round, PenLineJoin::round, 10}, 0.01);
    ASSERT_FALSE(wide.figures.empty()) << width;
    std::size_t points = 0;
    for (const PathFigure& f : wide.figures) points += f.segments.size();
    EXPECT_LT(points, 20000u) << width;
  }

  // Curves across the coordinate range take 1024 points each, so a file of
  // them took gigabytes and minutes; past 65536 points in all, a geometry's
  // curves are chords. Here 100 rings of two such curves, apart under
  // even-odd, so that the result keeps every point.
  PathGeometry rings;
  for (int i = 1; i <= 100; ++i) {
    const double r = i * 1e7, k = 1.33 * r;
    rings.figures.push_back({{r, 0}, {BezierSegment{{r, k}, {-r, k}, {-r, 0}}, BezierSegment{{-r, -k}, {r, -k}, {r, 0}}}, true, true});
  }
  auto points_of = [](const PathGeometry& g) {
    std::size_t points = 0;
    for (const PathFigure& f : g.figures) points += f.segments.size() + 1;
    return points;
  };
  EXPECT_GT(points_of(unite(rings, {}, 0.01)), 60000u);
  EXPECT_LT(points_of(unite(rings, {}, 0.01)), 70000u);
  // Operations that share a budget share those points: once the first has
  // spent them, the rings are chords that enclose nothing, stroked or not.
  CurveBudget budget;
  EXPECT_GT(points_of(unite(rings, {}, 0.01, budget)), 60000u);
  EXPECT_TRUE(unite(rings, {}, 0.01, budget).figures.empty());
  EXPECT_LT(points_of(widen(rings, {1, PenLineCap::flat, PenLineJoin::miter, 10}, 0.01, budget)), 3000u);
}

// The figures of `g` as point rings, each from its least point, in order:
// the same for outlines that only start or list their figures elsewhere.
std::vector<std::vector<std::pair<double, double>>> rings_of(const PathGeometry& g) {
  std::vector<std::vector<std::pair<double, double>>> rings;
  for (const PathFigure& f : g.figures) {
    std::vector<std::pair<double, double>> ring{{f.start.x, f.start.y}};
    for (const PathSegment& s : f.segments) {
      const Point to = std::get<LineSegment>(s).to;
      ring.emplace_back(to.x, to.y);
    }
    std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
    rings.push_back(std::move(ring));
  }
  std::sort(rings.begin(), rings.end());
  return rings;
}

// Many parts united at once, in a balanced order, give the outlines that
// uniting them one by one gives.
TEST(GeometryOps, UnitingManyPartsMatchesUnitingThemOneByOne) {
  PathGeometry circle;
  circle.figures.push_back(circle_figure(4));
  PathGeometry frame = rect(0, 0, 10, 10);  // even-odd: a square with a hole
  frame.figures.push_back(rect(2, 2, 6, 6).figures[0]);
  PathGeometry hole = rect(0, 0, 10, 10);  // nonzero: the inner square turns the other way
  hole.fill_rule = FillRule::nonzero;
  hole.figures.push_back({{3, 3}, {LineSegment{{3, 7}}, LineSegment{{7, 7}}, LineSegment{{7, 3}}}, true, true});
  const PathGeometry stroke = widen(line({-1, 5}, {11, 5}), {0.5, PenLineCap::round, PenLineJoin::round, 10}, 0.01);
  struct Case {
    const char* name;
    std::vector<PathGeometry> parts;
  } cases[] = {
      {"one part", {frame}},
      {"a row of overlapping squares", {}},
      {"circles around a frame", {}},
      {"holes partly filled", {frame, hole, rect(1, 4, 8, 2), stroke}},
      {"one small shape repeated", std::vector<PathGeometry>(50, rect(0, 0, 9, 9))},
  };
  for (int i = 0; i < 12; ++i) cases[1].parts.push_back(rect(i * 1.5, i % 3, 2, 2));
  for (int i = 0; i < 9; ++i) {
    PathGeometry c = circle;
    c.transform = Matrix::translation(5 + 6 * std::cos(i * 0.7), 5 + 6 * std::sin(i * 0.7));
    cases[2].parts.push_back(c);
  }
  cases[2].parts.push_back(frame);
  for (const Case& c : cases) {
    PathGeometry one_by_one = unite(c.parts[0], {}, 0.01);
    for (std::size_t i = 1; i < c.parts.size(); ++i) one_by_one = unite(one_by_one, c.parts[i], 0.01);
    CurveBudget budget;
    const PathGeometry at_once = unite(c.parts, 0.01, budget);
    EXPECT_GT(filled_area(one_by_one, 0.01), 1) << c.name;
    EXPECT_EQ(rings_of(at_once), rings_of(one_by_one)) << c.name;
  }
  CurveBudget budget;
  EXPECT_TRUE(unite(std::span<const PathGeometry>(), 0.01, budget).figures.empty());
}

// Under the nonzero rule, figures that all wind one way are filled each on
// its own and united; one figure winding the other way anywhere makes them
// filled together by their summed winding, as they always were. Both give
// the same outlines, apart from that figure's own, far off.
TEST(GeometryOps, NonzeroFiguresWindingOneWayFillAsTheirSumDoes) {
  auto nonzero = [](std::vector<PathGeometry> parts) {
    PathGeometry g;
    g.fill_rule = FillRule::nonzero;
    for (const PathGeometry& part : parts) g.figures.insert(g.figures.end(), part.figures.begin(), part.figures.end());
    return g;
  };
  const PathFigure circle = circle_figure(4);
  PathGeometry star;  // winds twice round its middle
  star.figures.push_back({{5, 0}, {}, true, true});
  for (int i = 1; i <= 5; ++i)
    star.figures[0].segments.push_back(LineSegment{{5 * std::cos(i * 4 * M_PI / 5), 5 * std::sin(i * 4 * M_PI / 5)}});
  PathGeometry turned = rect(3, 3, 4, 4);  // the other way round
  std::reverse(turned.figures[0].segments.begin(), turned.figures[0].segments.end() - 1);
  std::swap(turned.figures[0].start, std::get<LineSegment>(turned.figures[0].segments.back()).to);
  struct Case {
    const char* name;
    PathGeometry g;
    double area;
  } cases[] = {
      {"one square repeated", nonzero(std::vector<PathGeometry>(200, rect(0, 0, 9, 9))), 81},
      {"a row of overlapping squares", nonzero({rect(0, 0, 2, 2), rect(1, 0, 2, 2), rect(2, 1, 2, 2)}), 9},
      {"circles and a star", nonzero({star, rect(-1, -1, 2, 2), rect(4, 0, 3, 1)}), 0},
      {"a square with a hole", nonzero({rect(0, 0, 10, 10), turned}), 84},
  };
  PathGeometry circles;
  for (int i = 0; i < 7; ++i) {
    circles.figures.push_back(circle);
    circles.figures.back().start.x += i;
    for (PathSegment& s : circles.figures.back().segments) {
      auto& b = std::get<BezierSegment>(s);
      for (Point* p : {&b.control1, &b.control2, &b.to}) p->x += i;
    }
  }
  cases[2].g.figures.insert(cases[2].g.figures.end(), circles.figures.begin(), circles.figures.end());
  PathGeometry far = turned;
  far.transform = Matrix::translation(1000, 1000);
  const std::vector<std::pair<double, double>> far_ring = rings_of(unite(far, {}, 0.01))[0];
  for (Case& c : cases) {
    if (c.area > 0) {
      EXPECT_NEAR(filled_area(c.g, 0.01), c.area, 1e-6) << c.name;
    }
    PathGeometry together = c.g;
    together.figures.push_back({far.transform.apply(turned.figures[0].start), {}, true, true});
    for (const PathSegment& s : turned.figures[0].segments)
      together.figures.back().segments.push_back(LineSegment{far.transform.apply(std::get<LineSegment>(s).to)});
    auto expected = rings_of(unite(together, {}, 0.01));
    ASSERT_EQ(std::erase(expected, far_ring), 1u) << c.name;
    EXPECT_EQ(rings_of(unite(c.g, {}, 0.01)), expected) << c.name;
  }
}

// Figures whose edges coincide, as repeated or stacked outlines in a file
// have them: each result in a few milliseconds, where one sweep over all
// figures took minutes.
TEST(GeometryOps, ManyCoincidingFiguresKeepTheirArea) {
  // Even-odd: 400 rectangles sharing three sides leave 200 stripes of 10 x 0.01.
  PathGeometry stacked;
  for (int i = 0; i < 400; ++i) stacked.figures.push_back(rect(0, 0, 10, 10 + i * 0.01).figures[0]);
  EXPECT_NEAR(filled_area(stacked, 0.01), 20, 1e-3);

  // A ring of width 1.5 drawn 170 times over covers one ring's area.
  PathGeometry circles;
  for (int i = 0; i < 170; ++i) circles.figures.push_back(circle_figure(10));
  EXPECT_NEAR(filled_area(widen(circles, {1.5, PenLineCap::flat, PenLineJoin::round, 10}, 0.01), 0.01),
              2 * 3.14159265 * 10 * 1.5, 0.5);

  // A comb of 100 teeth, one figure of 403 points, filled even-odd in
  // runs: 100 teeth of 0.5 x 10 on a spine of 100 x 1. A loop of it
  // drawn twice over itself cancels out.
  PathGeometry comb;
  comb.figures.push_back({{0, 0}, {}, true, true});
  for (int i = 0; i < 100; ++i)
    for (Point p : {Point{i + 0.0, 10}, Point{i + 0.5, 10}, Point{i + 0.5, 0}, Point{i + 1.0, 0}})
      comb.figures[0].segments.push_back(LineSegment{p});
  comb.figures[0].segments.insert(comb.figures[0].segments.end(), {LineSegment{{100, -1}}, LineSegment{{0, -1}}});
  EXPECT_NEAR(filled_area(comb, 0.01), 600, 1e-3);
  PathGeometry twice = comb;
  twice.figures[0].segments.push_back(LineSegment{{0, 0}});
  twice.figures[0].segments.insert(twice.figures[0].segments.end(), comb.figures[0].segments.begin(),
                                   comb.figures[0].segments.end());
  EXPECT_NEAR(filled_area(twice, 0.01), 0, 1e-3);

  // One open figure going round a square 1000 times: its stroke is one
  // square's outline with mitred corners, its caps inside the corner it
  // starts from. Clipper's fill of edges retraced exactly is not exact, so
  // only its bounds are checked.
  PathGeometry laps;
  laps.figures.push_back({{0, 0}, {}, false, true});
  for (int i = 0; i < 1000; ++i)
    for (Point p : {Point{10, 0}, Point{10, 10}, Point{0, 10}, Point{0, 0}}) laps.figures[0].segments.push_back(LineSegment{p});
  const double area = filled_area(laps, 0.01);
  EXPECT_GE(area, 0);
  EXPECT_LE(area, 100);
  for (PenLineCap cap : {PenLineCap::flat, PenLineCap::square, PenLineCap::round})
    EXPECT_NEAR(filled_area(widen(laps, {1, cap, PenLineJoin::miter, 10}, 0.01), 0.01), 40, 0.01) << int(cap);
}

TEST(ColorMatrix, TintKeepsAlphaShapeInTheTintColour) {
  Bitmap b = Bitmap::blank(3, 1);
  const std::uint8_t opaque_red[4] = {0, 0, 255, 255}, half_white[4] = {128, 128, 128, 128};
  std::copy(opaque_red, opaque_red + 4, b.pixel(0, 0));
  std::copy(half_white, half_white + 4, b.pixel(1, 0));
  Bitmap out = apply_color_matrix(b, tint_matrix(Color::argb(0x8000FF00)));
  struct Case {
    int x;
    std::uint8_t b, g, r, a;
  } cases[] = {{0, 0, 128, 0, 128}, {1, 0, 64, 0, 64}, {2, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    const std::uint8_t* p = out.pixel(c.x, 0);
    EXPECT_EQ(p[0], c.b) << c.x;
    EXPECT_NEAR(p[1], c.g, 1) << c.x;
    EXPECT_EQ(p[2], c.r) << c.x;
    EXPECT_NEAR(p[3], c.a, 1) << c.x;
  }
}

}  // namespace
}  // namespace orv_ui

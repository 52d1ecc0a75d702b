// Uniting many figures, each beside the way it was done before in the same
// run. A small square repeated n times under the nonzero rule: filled each
// on its own and united pairwise, beside the same squares with one figure
// turned the other way far off, which fills all of them in one sweep (the
// first should grow with n, the baseline with n squared). And n circles
// in a ring, as the paths of an icon, united at once in a balanced order
// beside one by one, where each union sweeps all earlier ones again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "orv/ui/geometry_ops.hpp"

namespace {

using namespace orv_ui;

PathFigure square(double x, double y, double side, bool turned) {
  PathFigure f{{x, y}, {}, true, true};
  if (turned) f.segments = {LineSegment{{x, y + side}}, LineSegment{{x + side, y + side}}, LineSegment{{x + side, y}}};
  else f.segments = {LineSegment{{x + side, y}}, LineSegment{{x + side, y + side}}, LineSegment{{x, y + side}}};
  return f;
}

PathGeometry repeated_squares(std::int64_t n, bool with_turned_figure) {
  PathGeometry g;
  g.fill_rule = FillRule::nonzero;
  for (std::int64_t i = 0; i < n; ++i) g.figures.push_back(square(0, 0, 9, false));
  if (with_turned_figure) g.figures.push_back(square(1000, 1000, 1, true));
  return g;
}

void BM_RepeatedSquareFilledEach(benchmark::State& state) {
  const PathGeometry g = repeated_squares(state.range(0), false);
  for (auto _ : state) benchmark::DoNotOptimize(filled_area(g, 0.01));
}
BENCHMARK(BM_RepeatedSquareFilledEach)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_RepeatedSquareFilledTogether(benchmark::State& state) {
  const PathGeometry g = repeated_squares(state.range(0), true);
  for (auto _ : state) benchmark::DoNotOptimize(filled_area(g, 0.01));
}
BENCHMARK(BM_RepeatedSquareFilledTogether)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

std::vector<PathGeometry> ring_of_circles(std::int64_t n) {
  constexpr double k = 0.5522847498 * 4;
  std::vector<PathGeometry> parts;
  for (std::int64_t i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * double(i) / double(n), x = 50 * std::cos(angle), y = 50 * std::sin(angle);
    PathGeometry circle;
    circle.fill_rule = FillRule::nonzero;
    circle.figures.push_back({{x + 4, y},
                              {BezierSegment{{x + 4, y + k}, {x + k, y + 4}, {x, y + 4}},
                               BezierSegment{{x - k, y + 4}, {x - 4, y + k}, {x - 4, y}},
                               BezierSegment{{x - 4, y - k}, {x - k, y - 4}, {x, y - 4}},
                               BezierSegment{{x + k, y - 4}, {x + 4, y - k}, {x + 4, y}}},
                              true,
                              true});
    parts.push_back(std::move(circle));
  }
  return parts;
}

void BM_CirclesUnitedAtOnce(benchmark::State& state) {
  const std::vector<PathGeometry> parts = ring_of_circles(state.range(0));
  for (auto _ : state) {
    CurveBudget budget;
    benchmark::DoNotOptimize(unite(parts, 0.01, budget));
  }
}
BENCHMARK(BM_CirclesUnitedAtOnce)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_CirclesUnitedOneByOne(benchmark::State& state) {
  const std::vector<PathGeometry> parts = ring_of_circles(state.range(0));
  for (auto _ : state) {
    CurveBudget budget;
    PathGeometry area = unite(parts[0], {}, 0.01, budget);
    for (std::size_t i = 1; i < parts.size(); ++i) area = unite(area, parts[i], 0.01, budget);
    benchmark::DoNotOptimize(area);
  }
}
BENCHMARK(BM_CirclesUnitedOneByOne)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

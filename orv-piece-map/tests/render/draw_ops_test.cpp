// Tile geometry projected onto the screen, rings as paths and font names.

#include "orv/piece_map/render/draw_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace orv_piece_map::render {
namespace {

using mvt::TilePoint;

ScreenRings project(const std::vector<std::vector<TilePoint>>& rings, bool closed, double scale = 1) {
  std::vector<std::span<const TilePoint>> spans(rings.begin(), rings.end());
  return project_rings(spans, 0, 0, scale, closed);
}

std::size_t points_in(const ScreenRings& rings, std::size_t ring = 0) { return rings.rings.at(ring).size(); }

TEST(ProjectRings, ThinsAndSimplifiesAsTheEdgeCasesSay) {
  const ScreenRings near = project({{{0, 0}, {0.5, 0.2}, {0.1, 0.7}, {0.6, 0.6}}}, false);
  EXPECT_EQ(near.rings[0], (Ring{{0, 0}, {0.6, 0.6}})) << "only the first and last survive thinning";
  EXPECT_EQ(project({{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}, true).rings[0], (Ring{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_EQ(project({{{3, 4}}}, true).rings[0], (Ring{{3, 4}}));
  std::vector<TilePoint> straight;
  for (int i = 0; i <= 100; ++i) straight.push_back({i * 2.0, 0});
  EXPECT_EQ(points_in(project({straight}, false)), 2u);
  const auto zigzag = [](double peak) { return std::vector<TilePoint>{{0, 0}, {10, peak}, {20, 0}}; };
  EXPECT_EQ(points_in(project({zigzag(0.5)}, false)), 3u);
  EXPECT_EQ(points_in(project({zigzag(0.3)}, false)), 2u);
  const ScreenRings none = project({}, true);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.origin, (ScreenPoint{0, 0}));
  EXPECT_EQ(none.size, (ScreenPoint{0, 0}));
  const ScreenRings box = project({{{1, 2}, {5, 2}, {5, 9}}, {}, {{-1, 3}}}, true, 2);
  EXPECT_EQ(box.rings.size(), 2u) << "the empty ring is left out";
  EXPECT_EQ(box.origin, (ScreenPoint{-2, 4}));
  EXPECT_EQ(box.size, (ScreenPoint{12, 14}));
}

double distance_to_segment(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Every dropped point lies within 0.75 px on both axes of the point kept
// before it (thinning) or within 0.4 px of the kept chord spanning it
// (simplification): the error of one step adds at most both tolerances.
TEST(ProjectRings, EveryDroppedPointLiesWithinItsTolerance) {
  std::mt19937_64 rng(115);
  std::normal_distribution<double> step(0, 0.6);
  for (int round = 0; round < 200; ++round) {
    std::vector<TilePoint> line{{0, 0}};
    for (int i = 0; i < 300; ++i) line.push_back({line.back().x + step(rng) + 0.2, line.back().y + step(rng)});
    const Ring kept = project({line}, false).rings.at(0);
    ASSERT_EQ(kept.front(), (ScreenPoint{line.front().x, line.front().y}));
    ASSERT_EQ(kept.back(), (ScreenPoint{line.back().x, line.back().y}));
    std::size_t k = 0;  // kept[k] is the last kept point at or before i
    for (const TilePoint& t : line) {
      const ScreenPoint p{t.x, t.y};
      if (k + 1 < kept.size() && kept[k + 1] == p) {
        ++k;
        continue;
      }
      if (kept[k] == p) continue;
      ASSERT_LT(k + 1, kept.size());
      const double limit = 0.4 + std::hypot(0.75, 0.75) + 1e-9;
      ASSERT_LE(distance_to_segment(p, kept[k], kept[k + 1]), limit) << round;
    }
  }
}

TEST(ProjectRings, ALineSplitOnePointAtATimeIsLeftWholePastABudget) {
  // A zigzag whose peaks shrink: every split peels off the next point, so
  // simplifying it in full costs its length squared. Its last peaks lie
  // within the tolerance, yet it comes back whole once the budget is spent.
  const int n = 20000;
  std::vector<TilePoint> zigzag;
  for (int i = 0; i < n; ++i) zigzag.push_back({static_cast<double>(i), i % 2 ? 100.0 * (n - i) / n : 0.0});
  EXPECT_EQ(points_in(project({zigzag}, false)), static_cast<std::size_t>(n));
  // A balanced ring of the same length is simplified as before.
  std::vector<TilePoint> wave;
  for (int i = 0; i < n; ++i) wave.push_back({static_cast<double>(i), i % 2 ? 0.1 : 0.0});
  EXPECT_EQ(points_in(project({wave}, false)), 2u);
}

TEST(RingsToPath, ClosesOnlyRingsOfThreeOrMorePoints) {
  const std::vector<Ring> rings{{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}, {6, 6}}, {}};
  const Shape shape = rings_to_path(rings, true);
  const auto& closed = std::get<Shape::Path>(shape.value).elements;
  using orv_spec::PathElement;
  EXPECT_EQ(closed, (std::vector<PathElement>{PathElement::move_to(0, 0), PathElement::line_to(1, 0),
                                              PathElement::line_to(1, 1), PathElement::line_to(0, 0),
                                              PathElement::move_to(5, 5), PathElement::line_to(6, 6)}));
  EXPECT_EQ(std::get<Shape::Path>(rings_to_path(rings, false).value).elements.size(), 5u);
}

TEST(FontFromName, WeightAndSlantFromTheName) {
  struct Case {
    std::optional<std::string_view> name;
    std::uint8_t weight;
    bool italic;
  };
  const Case cases[] = {
      {"Open Sans Semibold", 5, false},  {"Roboto ExtraBold", 7, false},  {"Noto Sans Bold Italic", 6, true},
      {"Inter ExtraLight", 2, false},    {"Inter Thin", 1, false},        {"Open Sans Regular", 255, false},
      {std::nullopt, 255, false},        {"Lato Heavy Oblique", 8, true}, {"Fira Medium", 4, false},
  };
  for (const Case& c : cases) {
    const orv_spec::FontStyle font = font_from_name(c.name);
    EXPECT_EQ(font.weight, c.weight) << c.name.value_or("none");
    EXPECT_EQ(font.italic, c.italic) << c.name.value_or("none");
    EXPECT_FALSE(font.family.has_value());
  }
}

TEST(DrawOps, EachAppendAddsOneItem) {
  DrawList list;
  stroke_plain(list, Shape::Line{0, 0, 1, 1}, orv_spec::Rgba{1, 0, 0, 1}, 1.0);
  fill_at(list, Shape::Ellipse{-1, -1, 2, 2}, {{3, 4}}, orv_spec::Rgba{0, 0, 1, 1});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::get<orv_spec::DrawItem::Stroke>(list.items()[0].value).style, StrokeStyle{})
      << "a plain 1 px stroke is the canvas default";
  const auto& instanced = std::get<orv_spec::DrawItem::Instanced>(list.items()[1].value);
  EXPECT_EQ(instanced.offsets, (std::vector<orv_spec::Point>{{3, 4}}));
  EXPECT_FALSE(instanced.stroke.has_value());
}

}  // namespace
}  // namespace orv_piece_map::render

// Anchors along lines and the wrapping of label texts.

#include "orv/piece_map/symbol/label_anchors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "orv/piece_map/symbol/wrap_text.hpp"

namespace orv_piece_map::symbol {
namespace {

constexpr double kPi = std::numbers::pi;
const Line kStraight{{0, 0}, {1000, 0}};

std::vector<double> xs(const std::vector<Anchor>& anchors) {
  std::vector<double> out;
  // To a millionth: points are interpolated along their segment.
  for (const Anchor& a : anchors) out.push_back(std::round(a.x * 1e6) / 1e6);
  return out;
}

TEST(LineAnchors, SpacedAlongTheLineWhereTheLabelFits) {
  struct Case {
    Line line;
    double spacing, label;
    std::vector<double> anchors;
  };
  const Case cases[] = {
      {kStraight, 250, 100, {125, 375, 625, 875}},
      {kStraight, 600, 100, {500}},           // shorter than two spacings: the middle
      {kStraight, 250, 300, {375, 625}},      // 125 would start before the line, 875 end after it
      {kStraight, 250, 1001, {}},             // longer than the line
      {{{0, 0}, {0, 0}, {500, 0}, {500, 0}, {1000, 0}}, 250, 100, {125, 375, 625, 875}},  // repeated points
      {{{5, 5}}, 250, 1, {}},
      {kStraight, -3, 999, {499.5, 500.5}},   // steps of at least 1 px
      {kStraight, NAN, 999, {499.5, 500.5}},  // not a number: the least step too
  };
  for (const Case& c : cases) EXPECT_EQ(xs(line_anchors(c.line, c.spacing, c.label, kPi)), c.anchors);
  EXPECT_EQ(line_center_anchor(kStraight, 1001, kPi), std::nullopt);
  EXPECT_EQ(line_center_anchor(kStraight, 100, kPi), (Anchor{500, 0, 0}));
}

TEST(LineAnchors, TheTurnUnderTheLabelLimitsIt) {
  const Line corner{{0, 0}, {100, 0}, {100, 100}};  // a right angle at 100
  EXPECT_EQ(line_center_anchor(corner, 60, 0.785), std::nullopt);
  EXPECT_TRUE(line_center_anchor(corner, 60, 100 * kPi / 180).has_value());
  // A label covering only the first leg does not see the turn.
  const Line late{{0, 0}, {300, 0}, {300, 100}};
  EXPECT_EQ(line_center_anchor(late, 60, 0.1), (Anchor{200, 0, 0}));
}

TEST(LabelAnchors, TheSearchStopsAtTheLimit) {
  // A zigzag of 2000 legs, each 131072 px long (a tile seen eight zooms past
  // its data): at a spacing of 1 px it has 262 million places for a label.
  Line zigzag;
  for (int i = 0; i <= 2000; ++i) zigzag.push_back({i % 2 ? 131072.0 : 0.0, i * 20.0});
  const auto first = label_anchors({zigzag}, "line", 50, kPi / 4, 1, 64);
  ASSERT_EQ(first.size(), 64u);
  auto first_leg = label_anchors({{zigzag[0], zigzag[1]}}, "line", 50, kPi / 4, 1);
  first_leg.resize(64);
  EXPECT_EQ(first, first_leg) << "still the first anchors along the line";
  EXPECT_EQ(xs(label_anchors({kStraight, kStraight}, "line", 100, kPi, 250, 6)),
            (std::vector<double>{125, 375, 625, 875, 125, 375}))
      << "the limit counts the anchors of all lines";
  EXPECT_EQ(xs(line_anchors(kStraight, 250, 100, kPi, 2)), (std::vector<double>{125, 375}));
}

TEST(LabelAnchors, TheSearchStopsWhereItsStepsRunOut) {
  // A step per place tried along a line and per segment an angle test walks
  // past.
  SearchBudget sane;
  EXPECT_EQ(xs(label_anchors({kStraight}, "line", 100, kPi, 250, SIZE_MAX, true, &sane)),
            (std::vector<double>{125, 375, 625, 875}));
  EXPECT_EQ(UINT64_MAX - sane.steps, 4u);
  // Legs of 1000 px under a label of 1500: wherever the label goes it
  // crosses a turn of nearly 180 degrees, so none of the 2 million places at
  // a spacing of 1 px fits, and without a bound each is tried.
  Line zigzag;
  for (int i = 0; i <= 2000; ++i) zigzag.push_back({i % 2 ? 1000.0 : 0.0, i * 20.0});
  SearchBudget unbounded;
  EXPECT_TRUE(label_anchors({zigzag}, "line", 1500, kPi / 4, 1, SIZE_MAX, true, &unbounded).empty());
  EXPECT_GT(UINT64_MAX - unbounded.steps, 2'000'000u);
  // The lines of one search share its budget: the first straight line gets
  // its 2500 anchors in 3250 steps, the zigzag spends the rest and the last
  // line gets none.
  const Line straight{{0, 0}, {4000, 0}};
  SearchBudget budget{100'000};
  const auto found = label_anchors({straight, zigzag, straight}, "line", 1500, kPi / 4, 1, SIZE_MAX, true, &budget);
  EXPECT_EQ(found.size(), 2500u);
  EXPECT_EQ(budget.steps, 0u);
  EXPECT_EQ(label_anchors({straight}, "line", 1500, kPi / 4, 1, SIZE_MAX, true, &budget), std::vector<Anchor>{})
      << "a spent budget finds nothing more";
}

// The spaced anchors as written out plainly: every candidate walks the
// segments from the start.
std::vector<Anchor> model_line_anchors(const Line& line, double spacing, double label, double max_angle) {
  struct Segment {
    ScreenPoint from, to;
    double start, length, angle;
  };
  std::vector<Segment> segments;
  double length = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
    if (dx == 0 && dy == 0) continue;
    segments.push_back({line[i - 1], line[i], length, std::hypot(dx, dy), std::atan2(dy, dx)});
    length += segments.back().length;
  }
  std::vector<Anchor> out;
  if (line.size() < 2 || label > length) return out;
  spacing = std::max(spacing, 1.0);
  const double h = label / 2;
  for (double d = length < 2 * spacing ? length / 2 : spacing / 2; d + h <= length; d += spacing) {
    if (d - h < 0) continue;
    double sum = 0;
    bool passes = true;
    const Segment* previous = nullptr;
    for (const Segment& s : segments) {
      if (s.start + s.length < d - h) continue;
      if (s.start > d + h) break;
      if (previous) {
        double turn = std::abs(s.angle - previous->angle);
        if (turn > kPi) turn = 2 * kPi - turn;
        if ((sum += turn) > max_angle) {
          passes = false;
          break;
        }
      }
      previous = &s;
    }
    if (!passes) continue;
    for (const Segment& s : segments)
      if (s.start + s.length >= d) {
        const double t = std::clamp((d - s.start) / s.length, 0.0, 1.0);
        out.push_back({s.from.x + (s.to.x - s.from.x) * t, s.from.y + (s.to.y - s.from.y) * t, s.angle});
        break;
      }
  }
  return out;
}

// Random lines (repeated points, zigzags, straight runs) and settings: with
// no bound the search finds what the plain walk finds, the first `limit` of
// them over all lines; a budget keeps a prefix of that, all of it when it
// covers the steps the search took unbounded.
TEST(LabelAnchors, MatchTheModelAndABudgetKeepsAPrefix) {
  const double spacings[] = {-1, 0.5, 1, 3, 10, 40, 250};
  const double labels[] = {0, 1, 5, 20, 60, 300};
  const double angles[] = {-1, 0, 0.1, kPi / 4, kPi, 1e9};
  const std::size_t limits[] = {0, 1, 3, 64, SIZE_MAX};
  for (unsigned seed = 0; seed < 3000; ++seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](const auto& values) { return values[rng() % std::size(values)]; };
    std::vector<Line> lines(1 + rng() % 3);
    for (Line& line : lines) {
      const int points = static_cast<int>(rng() % 12);
      const double scale = pick(std::array{1.0, 10.0, 100.0});
      for (int i = 0; i < points; ++i) {
        if (!line.empty() && rng() % 5 == 0) line.push_back(line.back());
        else line.push_back({static_cast<double>(rng() % 9) * scale, static_cast<double>(rng() % 9) * scale});
      }
    }
    const double spacing = pick(spacings), label = pick(labels), max_angle = pick(angles);
    const std::size_t limit = pick(limits);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<Anchor> want;
    for (const Line& line : lines)
      for (const Anchor& a : model_line_anchors(line, spacing, label, max_angle))
        if (want.size() < limit) want.push_back(a);
    SearchBudget unbounded;
    ASSERT_EQ(label_anchors(lines, "line", label, max_angle, spacing, limit, false, &unbounded), want);
    const std::uint64_t taken = UINT64_MAX - unbounded.steps;
    SearchBudget budget{rng() % (taken + 2)};
    const std::uint64_t granted = budget.steps;
    const auto kept = label_anchors(lines, "line", label, max_angle, spacing, limit, false, &budget);
    ASSERT_LE(kept.size(), want.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), want.begin()));
    if (granted >= taken) {
      EXPECT_EQ(kept.size(), want.size());
    }
  }
}

TEST(LabelAnchors, TextIsTurnedUpright) {
  const auto left = label_anchors({{{1000, 0}, {0, 0}}}, "line", 100, kPi, 600);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].angle, 0.0);  // pointing left: turned by π
  const auto down = label_anchors({{{0, 0}, {0, 1000}}}, "line-center", 100, kPi, 1);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].angle, kPi / 2);
  const auto steep = label_anchors({{{0, 0}, {std::cos(2.0) * 100, std::sin(2.0) * 100}}}, "line-center", 10, kPi, 1);
  ASSERT_EQ(steep.size(), 1u);
  EXPECT_DOUBLE_EQ(steep[0].angle, 2.0 - kPi);
  EXPECT_EQ(label_anchors({kStraight, kStraight}, "line", 100, kPi, 600).size(), 2u) << "one per line";
}

TEST(WrapText, BreaksAtSpacesWithinTheLimit) {
  const TextWidth width = [](std::string_view text) { return 10.0 * static_cast<double>(text.size()); };
  struct Case {
    std::string text;
    double limit;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"  Kyoto Station  ", 0, {"Kyoto Station"}},
      {"Kyotostation", 50, {"Kyotostation"}},
      {"a bb ccc dddd", 60, {"a bb", "ccc", "dddd"}},
      {"a bb ccc", 80, {"a bb ccc"}},
      {"    ", 50, {}},
      {"a  b", 40, {"a  b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, c.limit, width), c.lines) << c.text;
}

// A style may give any limit and a tile any text: wrapping must stay linear.
TEST(WrapText, AVeryWideLimitOverALongTextMeasuresLinearly) {
  std::size_t measured = 0;
  const TextWidth width = [&](std::string_view text) {
    measured += text.size();
    return static_cast<double>(text.size());
  };
  std::string text;
  for (int i = 0; i < 40000; ++i) text += i == 0 ? "word" : " word";
  const auto lines = wrap_text(text, 1e12, width);
  EXPECT_LT(measured, std::size_t{100'000'000}) << "about 4e9 characters when measured whole each time";
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 1024u);
    joined += joined.empty() ? line : " " + line;
  }
  EXPECT_EQ(joined, text) << "every word is kept, in order";
}

}  // namespace
}  // namespace orv_piece_map::symbol

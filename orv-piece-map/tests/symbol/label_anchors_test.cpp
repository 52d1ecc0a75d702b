// Anchors along lines and the wrapping of label texts.

#include "orv/piece_map/symbol/label_anchors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

// Reading the texts of drawing records.

#include <cmath>

#include <gmock/gmock.h>

#include "canvas_texts.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using ::testing::ElementsAre;

TEST(CanvasTexts, SplitKeepsEmptyItems) {
  EXPECT_THAT(split_canvas_texts(nullptr), ElementsAre(""));
  EXPECT_THAT(split_canvas_texts(""), ElementsAre(""));
  EXPECT_THAT(split_canvas_texts("one"), ElementsAre("one"));
  // The literal is split in two because a hex escape takes in as many hex digits as follow it, and
  // b is one. The separator that ends the text opens one more item, an empty one.
  EXPECT_THAT(split_canvas_texts("a\x1F" "b\x1F"), ElementsAre("a", "b", ""));
}

TEST(CanvasTexts, Numbers) {
  struct Case {
    const char* text;
    std::optional<float> value;
    std::size_t end;
  };
  const Case cases[] = {
      {"12.5 x", 12.5f, 4}, {"-3e2", -300.0f, 4}, {"7px", 7.0f, 1}, {"0x10", 0.0f, 1},
      {"+1", std::nullopt, 0}, {" 1", std::nullopt, 0}, {"", std::nullopt, 0}, {"abc", std::nullopt, 0},
      {"1e60", INFINITY, 4},  // beyond a float: the nearest it holds
      {"1e400", INFINITY, 5}, {"-1e400", -INFINITY, 6}, {"1e-400", 0.0f, 6},  // beyond a double too
  };
  for (const Case& c : cases) {
    // The position goes in as the place to start and comes out just past the number; when there is
    // no number it stays at 0.
    std::size_t at = 0;
    EXPECT_EQ(read_number(c.text, at), c.value) << c.text;
    EXPECT_EQ(at, c.end) << c.text;
  }
  std::size_t at = 0;
  // NaN equals nothing, itself included, so it cannot stand in the table above.
  EXPECT_TRUE(std::isnan(*read_number("nan", at)));
  EXPECT_EQ(number_or_zero("L"), 0.0f);
}

TEST(CanvasTexts, GradientStopsSortStablyAndStopAtTheFirstBadItem) {
  auto stops = parse_gradient_stops("1 FF0000FF 0 FFFF0000 0,80000000");
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[0].color, 0xFFFF0000u);
  EXPECT_EQ(stops[1].color, 0x80000000u);  // same position: text order
  EXPECT_EQ(stops[2].position, 1.0f);

  struct Case {
    const char* text;
    std::size_t count;
  };
  // Nine hex digits do not fit a 32-bit colour, so that item ends the list and the good pair after
  // it is not read.
  const Case cases[] = {
      {"", 0}, {"0 FF", 1}, {"0 FF 1", 1}, {"0 FF 1 zz", 1}, {"0 FF 1 1FFFFFFFF 2 FF", 1}, {"x FF", 0},
      {"  0 FF   1 00", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_gradient_stops(c.text).size(), c.count) << c.text;
}

TEST(CanvasTexts, DashesAndPolygonPoints) {
  EXPECT_THAT(parse_dash_lengths("4 2 x 9"), ElementsAre(4, 2));
  // The 9 has no partner, so it is dropped.
  EXPECT_THAT(parse_polygon_points("0,0 4,0, 4 4 9"), ElementsAre(0, 0, 4, 0, 4, 4));
  EXPECT_THAT(parse_polygon_points("1,2;3,4"), ElementsAre(1, 2));
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim

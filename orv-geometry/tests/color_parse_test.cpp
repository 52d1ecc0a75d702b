#include "orv/geometry/color_parse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>

#include "orv/geometry/contrast.hpp"
#include "orv/geometry/decimal.hpp"
#include "orv/geometry/tint.hpp"

namespace {

using orv_geometry::parse_color;
using orv_geometry::Rgba;

struct ParseCase {
  std::string_view text;
  std::optional<Rgba> expected;
};

const ParseCase kParseCases[] = {
    {"#FFF", Rgba{1, 1, 1, 1}},
    {"fff", Rgba{1, 1, 1, 1}},
    {"#ffffff", Rgba{1, 1, 1, 1}},
    {"#FFFFFFFF", Rgba{1, 1, 1, 1}},
    {"1 1 1", Rgba{1, 1, 1, 1}},
    {"#0000", Rgba{0, 0, 0, 0}},
    {"  #1e90ff\t", Rgba{30 / 255.0, 144 / 255.0, 1, 1}},
    {"\u3000#1e90ff\u00a0", Rgba{30 / 255.0, 144 / 255.0, 1, 1}},
    {"#12345678", Rgba{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0}},
    {"#a1b8", Rgba{10 / 15.0, 1 / 15.0, 11 / 15.0, 8 / 15.0}},
    {"100", Rgba{1 / 15.0, 0, 0, 1}},  // all hex digits: never read as a number
    {"2 -1 0.5", Rgba{1, 0, 0.5, 1}},
    {"0.25  0.5\u20030.75 +0.5", Rgba{0.25, 0.5, 0.75, 0.5}},
    {"nan INF -Infinity", Rgba{0, 1, 0, 1}},
    {"1e-1 2E0 0", Rgba{0.1, 1, 0, 1}},
    {"#12345", std::nullopt},
    {"#", std::nullopt},
    {"", std::nullopt},
    {"   ", std::nullopt},
    {"#12 34 56", std::nullopt},
    {"0 0 0 0 0", std::nullopt},
    {"0 0", std::nullopt},
    {"0 0 x", std::nullopt},
    {"#ggg", std::nullopt},
    {"0x1 0 0", std::nullopt},
};

TEST(ParseColor, ReadsHexAndDecimalForms) {
  for (const auto& [text, expected] : kParseCases) {
    EXPECT_EQ(parse_color(text), expected) << '"' << text << '"';
  }
}

TEST(ParseColor, ReadsBackWhatToStringWrites) {
  const Rgba colors[] = {{1, 0.5, 0, 1}, {0.1, 0.2, 0.3, 0.4}, {1e-7, 0.999999999, 1 / 3.0, 0}};
  for (const Rgba& color : colors) {
    std::string text = color.to_string();
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(parse_color(text), color) << text;
  }
  EXPECT_EQ((Rgba{1, 0.5, 0, 1}.to_string()), "1 0.5 0 1");
  EXPECT_EQ((Rgba{1e-7, 0, 0, 1}.to_string()), "0.0000001 0 0 1");
}

TEST(PlainDecimal, NeverUsesAnExponent) {
  EXPECT_EQ(orv_geometry::plain_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(orv_geometry::plain_decimal(-1.5), "-1.5");
  EXPECT_EQ(orv_geometry::plain_decimal(std::nan("")), "NaN");
  EXPECT_EQ(orv_geometry::plain_decimal(-INFINITY), "-inf");
  std::string tiny = orv_geometry::plain_decimal(-4.9406564584124654e-324);
  EXPECT_EQ(tiny.substr(0, 3), "-0.");
  EXPECT_EQ(tiny.size(), 3 + 323 + 1);  // 323 zeros before the "5" of 5e-324
}

using orv_geometry::parse_tint;
using orv_geometry::Tint;

TEST(ParseTint, SplitsAtTheFirstSlashAndNeedsHashOnBothSides) {
  EXPECT_EQ(parse_tint("#ff0000 / #00ff00"), (Tint{{1, 0, 0, 1}, {0, 1, 0, 1}}));
  EXPECT_EQ(parse_tint(" #ff000080/#00ff0000 "), (Tint{{1, 0, 0, 1}, {0, 1, 0, 1}}));
  const std::string_view rejected[] = {"#ff0000/", "/#00ff00", "ff0000/#00ff00", "#ff0000/#0f/0",
                                       "1 0 0", "", "  ", "#", "#xyz"};
  for (std::string_view text : rejected) EXPECT_EQ(parse_tint(text), std::nullopt) << text;
}

TEST(ParseTint, OneColourGetsAReadableDarkCounterpart) {
  auto tint = parse_tint("#ff000080");
  ASSERT_TRUE(tint);
  EXPECT_EQ(tint->light, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(tint->dark, orv_geometry::ensure_contrast({1, 0, 0, 1}, orv_geometry::kTintDarkBackground));
  EXPECT_NE(tint->dark, tint->light);
  EXPECT_EQ(tint->dark.a, 1);
}

}  // namespace

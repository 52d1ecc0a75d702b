/*
 * Checks the reading and writing of colours with fixed examples: CSS notations, the table of
 * names, the text form and the range check of rgba values. Color::parse reports failure by an
 * empty optional, whereas validate_rgba returns a message for bad values and an empty optional for
 * good ones.
 */
#include "orv/piece_map/expression/color.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../../src/expression/color_names.hpp"

namespace {

using namespace orv_piece_map::expression;

struct ColorCase {
  std::string_view text;
  std::optional<Color> color;
};

// Neighbouring rows differ by one detail that decides the outcome, such as percent signs on all
// channels or on the first alone. "#f80" doubles its digits, so 8 becomes 0x88 = 136. Channels out
// of range are clamped here, 300 to 255 and -5 to 0, while validate_rgba reports 300 as an error.
const ColorCase kColors[] = {
    {" Red\t", Color{1, 0, 0, 1}},
    {"RED", Color{1, 0, 0, 1}},
    {"grey", Color{128 / 255.0, 128 / 255.0, 128 / 255.0, 1}},
    {"gray", Color{128 / 255.0, 128 / 255.0, 128 / 255.0, 1}},
    {"rebeccapurple", Color{102 / 255.0, 51 / 255.0, 153 / 255.0, 1}},
    {"transparent", Color{0, 0, 0, 0}},
    {"#FFF", Color{1, 1, 1, 1}},
    {"#ffff", Color{1, 1, 1, 1}},
    {"#0000", Color{0, 0, 0, 0}},
    {"#00000080", Color{0, 0, 0, 128 / 255.0}},
    {"#f80", Color{1, 136 / 255.0, 0, 1}},
    {"#12345", std::nullopt},
    {"#ggg", std::nullopt},
    {"rgb(255, 0, 0)", Color{1, 0, 0, 1}},
    {"rgb(100%, 0%, 0%)", Color{1, 0, 0, 1}},
    {"rgb(255 0 0)", Color{1, 0, 0, 1}},
    {"rgb(100%, 0, 0)", std::nullopt},
    {"rgba(255, 0, 0)", Color{1, 0, 0, 1}},
    {"rgb(255, 0, 0, 0.5)", Color{1, 0, 0, 0.5}},
    {"rgb(255 0 0 / 50%)", Color{1, 0, 0, 0.5}},
    {"rgb(255, 0, 0 / 0.5)", std::nullopt},
    {"rgb(255 0 0 /)", std::nullopt},
    {"rgb(300, -5, 0)", Color{1, 0, 0, 1}},
    {"rgba(0, 0, 0, 2)", Color{0, 0, 0, 1}},
    {"rgb(1, 2)", std::nullopt},
    {"rgb(1, 2, 3, 4, 5)", std::nullopt},
    {"rgb(1,,2,3)", std::nullopt},
    {"rgb (1, 2, 3)", std::nullopt},
    {"rgb(1, 2, 3", std::nullopt},
    {"rgb(nan, 0, 0)", std::nullopt},
    {"rgb(50 %, 0%, 0%)", std::nullopt},
    {"rgb(1e999, 0, 0)", std::nullopt},
    {"hsl(120deg, 100%, 50%)", Color{0, 1, 0, 1}},
    {"HSL(120DEG 100% 50%)", Color{0, 1, 0, 1}},
    {"hsl( 120, 100%, 50%)", Color{0, 1, 0, 1}},
    {"hsl(-240, 100%, 50%)", Color{0, 1, 0, 1}},
    {"hsla(0, 100%, 50%, 0.25)", Color{1, 0, 0, 0.25}},
    {"hsl(120, 100, 50)", std::nullopt},
    {"hsl(50%, 100%, 50%)", std::nullopt},
    {"hsl(120 deg, 100%, 50%)", std::nullopt},
    {"", std::nullopt},
    {"currentcolor", std::nullopt},
};

TEST(ColorTest, ParsesCssNotations) {
  for (const auto& c : kColors) {
    const std::optional<Color> parsed = Color::parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.color.has_value()) << c.text;
    // A text that is rightly refused has no channels to compare.
    if (!parsed) continue;
    EXPECT_NEAR(parsed->r, c.color->r, 1e-12) << c.text;
    EXPECT_NEAR(parsed->g, c.color->g, 1e-12) << c.text;
    EXPECT_NEAR(parsed->b, c.color->b, 1e-12) << c.text;
    EXPECT_NEAR(parsed->a, c.color->a, 1e-12) << c.text;
  }
}

TEST(ColorTest, NamedColorTableIsCompleteAndSearchable) {
  // A lookup failure of any name would show a hole or a sorting mistake.
  for (std::string_view name : {"aliceblue", "aqua", "cyan", "darkslategrey", "lightgoldenrodyellow",
                                "magenta", "fuchsia", "yellowgreen", "white", "black"})
    EXPECT_TRUE(named_color(name)) << name;
  // Two failed lookups would compare equal as well; the loop above has both names found, which
  // gives this line its meaning.
  EXPECT_EQ(named_color("aqua"), named_color("cyan"));
  EXPECT_EQ(*named_color("tomato"), 0xFF6347u);
  // The empty text sorts before all names and "zzz" after them, so both ends of the search are
  // tried.
  EXPECT_FALSE(named_color(""));
  EXPECT_FALSE(named_color("zzz"));
}

TEST(ColorTest, TextRoundTrips) {
  EXPECT_EQ((Color{1, 0, 0, 1}).to_string(), "rgba(255,0,0,1)");
  // The text uses the scale of 255: 0.2 is 51, 0.4 is 102 and 0.6 is 153. The comparison is exact,
  // without a tolerance.
  EXPECT_EQ(Color::parse((Color{0.2, 0.4, 0.6, 0.5}).to_string()), (Color{51 / 255.0, 102 / 255.0, 153 / 255.0, 0.5}));
}

TEST(ColorTest, ValidateRgba) {
  // Without an alpha the message lists three numbers instead of four.
  EXPECT_EQ(validate_rgba(255, 0, 300, std::nullopt),
            "Invalid rgba value [255, 0, 300]: 'r', 'g', and 'b' must be between 0 and 255.");
  EXPECT_EQ(validate_rgba(0, 0, 0, 1.5), "Invalid rgba value [0, 0, 0, 1.5]: 'a' must be between 0 and 1.");
  // NaN is neither below 0 nor above 1, so a check written as two such comparisons would let it
  // pass.
  EXPECT_EQ(validate_rgba(0, 0, 0, std::nan("")), "Invalid rgba value [0, 0, 0, NaN]: 'a' must be between 0 and 1.");
  // Both the red channel and alpha are bad here, and the channels are reported first.
  EXPECT_EQ(validate_rgba(std::nan(""), 0, 0, 2),
            "Invalid rgba value [NaN, 0, 0, 2]: 'r', 'g', and 'b' must be between 0 and 255.");
  EXPECT_EQ(validate_rgba(255, 255, 255, 1), std::nullopt);
}

}  // namespace

/*
 * Checks colour parsing, contrast, the choice of palette and the resolving of colour references to
 * literal colours. A reference may be a literal, a theme role or a light and dark pair; the last
 * two need a palette, taken from an argument or from the calling thread. The environment test
 * changes a process-wide variable, and the last test relies on it being unset again.
 */
#include "orv/spec/styled_text.hpp"
#include "orv/spec/styled_text_colors.hpp"

#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

namespace orv_spec {
namespace {

TEST(ParseColor, HexAndNumericForms) {
  struct Case {
    std::string_view text;
    std::optional<Rgba> color;
  };
  // Three digits are hex even without "#": "100" has a red of 0x11, or 17/255 = 1/15. A fourth hex
  // digit is alpha, and five digits are refused. Numeric parts are clamped to 0 through 1, so "2
  // -1 0.5" gives 1, 0, 0.5; NaN becomes 0 and infinity 1.
  const Case cases[] = {
      {"#FFF", Rgba{1, 1, 1, 1}},      {"fff", Rgba{1, 1, 1, 1}},         {"#FFFFFFFF", Rgba{1, 1, 1, 1}},
      {" 1 1 1 ", Rgba{1, 1, 1, 1}},   {"#0000", Rgba{0, 0, 0, 0}},       {"2 -1 0.5", Rgba{1, 0, 0.5, 1}},
      {"100", Rgba{1 / 15.0, 0, 0, 1}}, {"#12345", std::nullopt},          {"#", std::nullopt},
      {"", std::nullopt},              {"#12 34 56", std::nullopt},       {"0 0 0 0 0", std::nullopt},
      {"red", std::nullopt},           {"nan 1 inf", Rgba{0, 1, 1, 1}},
  };
  for (const auto& [text, color] : cases) EXPECT_EQ(parse_color(text), color) << '"' << text << '"';
}

TEST(ReadableTextColor, PicksTheStrongerContrastTiesGoingBlack) {
  // By the WCAG formula black has a contrast of about 4.69 on this grey and white about 4.48, so
  // black wins although the grey is darker than half.
  EXPECT_EQ(readable_text_color(*parse_color("#777777")), (Rgba{0, 0, 0, 1}));
  EXPECT_EQ(readable_text_color(*parse_color("#1C1C1E")), (Rgba{1, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(contrast_ratio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0);
}

TEST(ThemePalette, EnvironmentPicksDarkOnlyForExactlyDark) {
  for (const char* value : {"", "Dark", "DARK", " dark", "dark "}) {
    setenv("ORV_THEME", value, 1);
    EXPECT_FALSE(theme_palette().is_dark) << '"' << value << '"';
  }
  setenv("ORV_THEME", "dark", 1);
  EXPECT_TRUE(theme_palette().is_dark);
  // Besides checking the default, this leaves the variable unset for later tests that expect the
  // light palette.
  unsetenv("ORV_THEME");
  EXPECT_FALSE(theme_palette().is_dark);
}

TEST(ColorRef, ResolvesRolesPairsAndEquality) {
  const ColorRef selection = ColorRef::role(ThemeRole::Selection);
  EXPECT_EQ(selection.resolve(light_palette()), (Rgba{10 / 255.0, 102 / 255.0, 1.0, 0.25}));
  EXPECT_EQ(selection.resolve(dark_palette()), (Rgba{63 / 255.0, 131 / 255.0, 1.0, 0.35}));
  // A given opacity replaces the palette's own and is not multiplied with it, which would leave
  // 0.25 here.
  EXPECT_EQ(ColorRef::role(ThemeRole::Selection, 1.0).resolve(light_palette()).a, 1.0);
  // A pair is chosen by the is_dark flag alone: with dark colours but the flag off, the first,
  // light member is used.
  ThemePalette dark_colours_light_flag = dark_palette();
  dark_colours_light_flag.is_dark = false;
  EXPECT_EQ(ColorRef(LightDark{{1, 0, 0, 1}, {0, 1, 0, 1}}).resolve(dark_colours_light_flag), (Rgba{1, 0, 0, 1}));
  // Equality compares the numbers, and NaN differs from itself, so a colour holding it never
  // equals its copy.
  EXPECT_FALSE(ColorRef(Rgba{NAN, 0, 0, 1}) == ColorRef(Rgba{NAN, 0, 0, 1}));
  EXPECT_FALSE(ColorRef::role(ThemeRole::Link, 0.5) == ColorRef::role(ThemeRole::Link));
  EXPECT_FALSE(ColorRef(Rgba{0, 0, 0, 1}) == ColorRef::role(ThemeRole::Accent));
}

TEST(ResolveRunColors, UsesTheThreadsPalette) {
  RunStyle style = RunStyle::plain(FontSpec::named(6));
  style.foreground = ColorRef::role(ThemeRole::Link);
  style.background = ColorRef(LightDark{{1, 1, 1, 1}, {0, 0, 0, 1}});
  style.link = "https://example.org";
  // The stored palette belongs to one thread, so a short-lived thread keeps the dark one away from
  // the check after the join. Resolving turns the role and the pair into literal colours and
  // leaves the link as it was.
  std::thread([&] {
    set_theme_palette(dark_palette());
    const RunStyle resolved = resolve_run_colors(style);
    EXPECT_EQ(resolved.foreground, ColorRef(dark_palette()[ThemeRole::Link]));
    EXPECT_EQ(resolved.background, ColorRef(Rgba{0, 0, 0, 1}));
    EXPECT_EQ(resolved.link, style.link);
  }).join();
  // This thread stored no palette: the light one applies.
  EXPECT_EQ(resolve_run_colors(style).foreground, ColorRef(light_palette()[ThemeRole::Link]));
}

}  // namespace
}  // namespace orv_spec

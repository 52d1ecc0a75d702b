/*
 * Checks how colours are chosen and turned into bytes. theme_palette() returns the palette stored
 * on the calling thread or, without one, picks the dark or light table by the value that ThemeEnv
 * sets. ColorRef and Paint resolve roles and light/dark pairs against a palette, and the last
 * tests follow resolved colours into hex text and packed integers. Because a stored palette stays
 * with its thread, tests that depend on it run their body on a new one.
 */
#include "orv/spec/theme/palette.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "orv/spec/color/color_ref.hpp"
#include "orv/spec/color/packed_color.hpp"
#include "orv/spec/paint/paint.hpp"
#include "theme_env.hpp"

namespace {

using namespace orv_spec;

// The stored palette cannot be removed again, so tests that store one do it
// on a thread of their own.
template <class F>
void on_fresh_thread(F body) {
  std::thread thread(body);
  // Joining here keeps the caller's locals, which the body captures by reference, alive for as
  // long as the thread runs.
  thread.join();
}

TEST(ThemePalette, OnlyExactlyDarkSelectsTheDarkPalette) {
  struct Case {
    const char* value;
    bool dark;
  };
  // nullptr means that no value is set, which is a different case from the empty string. Case and
  // surrounding spaces count.
  const Case cases[] = {{nullptr, false}, {"", false},       {"Dark", false}, {"DARK", false},
                        {" dark", false}, {"dark ", false}, {"light", false}, {"dark", true}};
  for (auto [value, dark] : cases) {
    ThemeEnv env(value);
    on_fresh_thread([&] {
      EXPECT_EQ(theme_palette(), dark ? dark_palette() : light_palette()) << (value ? value : "unset");
    });
  }
}

TEST(ThemePalette, BuiltInTablesHoldTheirRoles) {
  ThemePalette light = light_palette(), dark = dark_palette();
  EXPECT_FALSE(light.is_dark);
  EXPECT_TRUE(dark.is_dark);
  // Colours compare as exact doubles, so the channels are written as fractions of 255; a rounded
  // decimal would not match.
  EXPECT_EQ(light[ThemeRole::Accent], (Rgba{10 / 255.0, 102 / 255.0, 1, 1}));
  EXPECT_EQ(dark[ThemeRole::Background], (Rgba{30 / 255.0, 30 / 255.0, 32 / 255.0, 1}));
  EXPECT_EQ(light[ThemeRole::Separator].a, 0.29);
  EXPECT_EQ(dark[ThemeRole::ControlFill].a, 0.36);
  EXPECT_EQ(light[ThemeRole::Caution], (Rgba{1, 149 / 255.0, 0, 1}));
  EXPECT_EQ(dark[ThemeRole::Caution], (Rgba{1, 159 / 255.0, 10 / 255.0, 1}));
  EXPECT_EQ(light[ThemeRole::TertiaryText], light[ThemeRole::Placeholder]);
}

TEST(ThemePalette, StoredPaletteWinsOnItsOwnThreadOnly) {
  ThemeEnv env("dark");
  ThemePalette custom = light_palette();
  // One changed colour sets this palette apart from both built-in tables, so a match below cannot
  // come from a fallback.
  custom.colors[0] = {0.1, 0.2, 0.3, 1};
  on_fresh_thread([&] {
    set_theme_palette(custom);
    EXPECT_EQ(theme_palette(), custom);
    // The inner thread has stored nothing and therefore falls back to the dark table, although its
    // parent holds a custom palette.
    on_fresh_thread([] { EXPECT_EQ(theme_palette(), dark_palette()); });
    ThemeEnv::set(nullptr);
    EXPECT_EQ(theme_palette(), custom);
  });
}

TEST(ColorRef, RolesAndPairsResolveAgainstThePalette) {
  ColorRef selection = ColorRef::role(ThemeRole::Selection);
  EXPECT_EQ(selection.resolve(light_palette()), (Rgba{10 / 255.0, 102 / 255.0, 1, 0.25}));
  EXPECT_EQ(selection.resolve(dark_palette()), (Rgba{63 / 255.0, 131 / 255.0, 1, 0.35}));
  // The override replaces the alpha rather than multiplying it.
  EXPECT_EQ(ColorRef::role(ThemeRole::Selection, 1.0).resolve(light_palette()).a, 1.0);

  ColorRef pair = LightDark{{1, 0, 0, 1}, {0, 0, 1, 1}};
  // Dark colours with a light flag show that a pair follows is_dark and not the colours of the
  // palette.
  ThemePalette dark_colours_light_flag = dark_palette();
  dark_colours_light_flag.is_dark = false;
  EXPECT_EQ(pair.resolve(dark_colours_light_flag), (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(pair.resolve(dark_palette()), (Rgba{0, 0, 1, 1}));
  EXPECT_EQ(ColorRef(Rgba{0.5, 0.5, 0.5, 0.5}).resolve(dark_palette()), (Rgba{0.5, 0.5, 0.5, 0.5}));
}

TEST(ColorRef, EqualityComparesVariantAndComponents) {
  double nan = std::nan("");
  // NaN is unequal to itself, and so is a colour that contains it.
  EXPECT_NE(ColorRef(Rgba{nan, 0, 0, 1}), ColorRef(Rgba{nan, 0, 0, 1}));
  EXPECT_EQ(ColorRef(Rgba{0.2, 0, 0, 1}), ColorRef(Rgba{0.2, 0, 0, 1}));
  // An alpha override is part of the value: the same role with and without one differs.
  EXPECT_NE(ColorRef::role(ThemeRole::Link, 0.5), ColorRef::role(ThemeRole::Link));
  EXPECT_EQ(ColorRef::role(ThemeRole::Link, 0.5), ColorRef::role(ThemeRole::Link, 0.5));
  EXPECT_NE(ColorRef::role(ThemeRole::Link), ColorRef::role(ThemeRole::Accent));
  // Same colours, different variants.
  Rgba white{1, 1, 1, 1};
  EXPECT_NE(ColorRef(white), ColorRef(LightDark{white, white}));
  EXPECT_EQ((ColorRef(LightDark{white, {0, 0, 0, 1}})), (ColorRef(LightDark{white, {0, 0, 0, 1}})));
}

TEST(Paint, UsesThemeWhenAnyColourIsNotLiteral) {
  Rgba red{1, 0, 0, 1};
  EXPECT_FALSE(Paint(red).uses_theme());
  EXPECT_TRUE(Paint(ColorRef::role(ThemeRole::Accent)).uses_theme());
  EXPECT_TRUE(Paint(ColorRef(LightDark{red, red})).uses_theme());
  // No stops means no colour that could depend on the theme.
  EXPECT_FALSE(Paint(LinearGradient{}).uses_theme());
  EXPECT_FALSE(Paint(RadialGradient{{{0, red}, {1, red}}, {0.5, 0.5}, 0.5}).uses_theme());
  // One role among literal stops is enough.
  EXPECT_TRUE(Paint(ConicGradient{{{0, red}, {1, ColorRef::role(ThemeRole::Link)}}, {}, 0}).uses_theme());
}

TEST(Paint, ResolveKeepsVariantGeometryAndStopOrder) {
  // The stops are deliberately out of order, 0.7 before 0.2, so a resolve that sorted them would
  // fail the comparison.
  Paint gradient = RadialGradient{{{0.7, ColorRef::role(ThemeRole::Accent)}, {0.2, Rgba{0, 1, 0, 1}}},
                                  {0.25, 0.75}, 0.5};
  Paint resolved = gradient.resolve(dark_palette());
  EXPECT_EQ(resolved.tag(), 4u);
  EXPECT_FALSE(resolved.uses_theme());
  EXPECT_EQ(resolved, Paint(RadialGradient{{{0.7, dark_palette()[ThemeRole::Accent]}, {0.2, Rgba{0, 1, 0, 1}}},
                                           {0.25, 0.75}, 0.5}));
  Paint solid = Paint(ColorRef::role(ThemeRole::Critical)).resolve(light_palette());
  // A resolved role is a literal colour, so its tag is 0, the same as for a paint made from an
  // Rgba.
  EXPECT_EQ(solid.tag(), 0u);
  EXPECT_EQ(solid, Paint(light_palette()[ThemeRole::Critical]));
  EXPECT_EQ(Paint(ColorRef(LightDark{})).tag(), 1u);
  EXPECT_EQ(Paint(LinearGradient{}).tag(), 3u);
  EXPECT_EQ(Paint(ConicGradient{}).tag(), 5u);
}

TEST(GradientStopsText, PacksResolvedColoursAsLowerCaseHex) {
  ThemeEnv env;
  std::vector<GradientStop> stops = {{0.5, ColorRef::role(ThemeRole::Accent)},
                                     {1, Rgba{1.2, 0.5, -0.1, 1.0}},
                                     {0, Rgba{0, 0, 0, 0}},
                                     {1e-7, Rgba{std::nan(""), 1, 1, 0.5}}};
  // Each text is the position, then alpha, red, green and blue. Accent is 10, 102, 255, hence
  // 0a66ff. In the second stop 1.2 clamps to ff, 0.5 truncates to 7f and -0.1 becomes 00. NaN also
  // gives 00, and the position 1e-7 is written without an exponent.
  std::vector<std::string> expected = {"0.5,ff0a66ff", "1,ffff7f00", "0,00000000",
                                       "0.0000001,7f00ffff"};
  EXPECT_EQ(gradient_stops_text(stops), expected);
  // The stops hold a role and not a colour, so the same vector now yields the dark accent.
  ThemeEnv::set("dark");
  EXPECT_EQ(gradient_stops_text(stops).front(), "0.5,ff3f83ff");
}

TEST(PackedColor, TruncatesClampedChannels) {
  struct Case {
    double component;
    int byte;
  };
  // Channels are cut off and not rounded: 0.999 * 255 is 254.745 and gives 254, and 0.5 gives 127
  // from 127.5.
  const Case cases[] = {{1.0, 255}, {0.999, 254}, {0.5, 127}, {-0.2, 0}, {1.5, 255}, {std::nan(""), 0}, {0, 0}};
  for (auto [component, byte] : cases) EXPECT_EQ(color_channel_byte(component), byte) << component;
  // Alpha takes the top byte, followed by red, green and blue: 0.25 * 255 is 63.75, cut to 63 or
  // 3F.
  EXPECT_EQ(pack_color({0.5, 0.25, 1, 1}), 0xFF7F3FFFu);
}

}  // namespace

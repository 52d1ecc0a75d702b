/*
 * Checks how colours become packed words for the shim, and how themed colours follow a change
 * between light and dark. Applying a role colour to an element leaves a record that a later theme
 * change replays, while a literal colour leaves none and clears an earlier one. Those records are
 * not owned by a test's shim, so a case that makes them must forget them before it ends.
 */
#include "orv/toolkit_winui/theme_colors.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_geometry::Rgba;
using orv_spec::ColorRef;
using orv_spec::ThemeRole;

ColorRef role(ThemeRole r) { return ColorRef(orv_spec::RoleColor{r, std::nullopt}); }

TEST(ThemeColors, PackingTruncatesClampedChannels) {
  struct Case {
    Rgba color;
    std::uint32_t word;
  };
  const Case kCases[] = {{{1, 1, 1, 1}, 0xFFFFFFFF},   {{0, 0, 0, 0.5}, 0x7F000000},
                         {{1, 0.5, 0, 1}, 0xFFFF7F00}, {{1.7, -0.2, NAN, 1}, 0xFFFF0000}};
  for (const Case& c : kCases) EXPECT_EQ(pack_argb(c.color), c.word) << std::hex << c.word;
  // No colour packs to 0, the same word as fully transparent black, so the two cannot be told
  // apart afterwards.
  EXPECT_EQ(pack_optional_argb(std::nullopt), 0u);
}

TEST(ThemeColors, SystemColoursFallBackPerTheme) {
  orv::testing::FakeShim shim;  // finds no theme resource
  const Rgba light = system_color(8, false);
  // Alpha is set to 1 for the packing so that the channels are compared exactly and the fallback's
  // own alpha separately.
  EXPECT_EQ(pack_argb(Rgba{light.r, light.g, light.b, 1}), 0xFF3C3C43u);
  EXPECT_DOUBLE_EQ(light.a, 0.29);
  const Rgba dark = system_color(8, true);
  EXPECT_EQ(pack_argb(Rgba{dark.r, dark.g, dark.b, 1}), 0xFF545458u);
  EXPECT_DOUBLE_EQ(dark.a, 0.6);
}

TEST(ThemeColors, TheBackendAnswersInTheSystemsTheme) {
  orv::testing::FakeShim shim;
  WinuiBackend backend{{}};
  shim.answer("orv_xaml_is_dark_mode", 1);
  EXPECT_TRUE(backend.is_dark_mode());
  EXPECT_EQ(backend.system_color(8), system_color(8, true));
  // An index with no colour behind it gives a default Rgba instead of failing.
  EXPECT_EQ(backend.system_color(99), Rgba{});
}

TEST(ThemeColors, AFoundSelectionColourTakesItsAlphaFactor) {
  orv::testing::FakeShim shim;
  shim.on("orv_xaml_theme_color", [](orv::testing::FakeCall& call) {
    // Returning without a result leaves other resources not found, so only this name can supply
    // the colour.
    if (call.text(0) != "TextControlSelectionHighlightColor") return;
    *call.pointer<std::uint32_t>(2) = 0xFF112233;
    call.result = std::int64_t{1};
  });
  const Rgba selection = system_color(12, false);
  // The resource came back opaque (0xFF), so 1 * 0.35 shows the factor is applied to a found
  // colour as well.
  EXPECT_DOUBLE_EQ(selection.a, 0.35);
  EXPECT_DOUBLE_EQ(selection.r, 0x11 / 255.0);
}

TEST(ThemeColors, AThemeChangeReappliesEachThemedRecordOnce) {
  orv::testing::FakeShim shim;
  ElementHandle* themed_label = orv_xaml_label_new("a", 0);
  ElementHandle* literal_label = orv_xaml_label_new("b", 0);
  ElementHandle* box = orv_xaml_container_new();
  ElementHandle* button = orv_xaml_button_new("c", 1, nullptr);
  apply_label_color(themed_label, role(ThemeRole::PrimaryText));
  apply_label_color(literal_label, ColorRef(Rgba{1, 0, 0, 1}));
  apply_background(box, true, role(ThemeRole::Background));
  apply_button_style(button, shim_button_kind(0), role(ThemeRole::Accent));
  note_image_tint(box, ColorRef(Rgba{0, 0, 1, 1}));  // literal: no record
  shim.answer("orv_xaml_element_window", 1);  // every window shows dark now
  shim.clear_log();
  on_appearance_changed();
  EXPECT_EQ(shim.count("orv_xaml_label_set_color"), 1u);
  EXPECT_EQ(shim.last("orv_xaml_label_set_color").element, themed_label);
  // The expected word is the dark one: replaying has to resolve the role again, not resend the
  // word packed at first.
  EXPECT_EQ(shim.last("orv_xaml_label_set_color").integer(1),
            static_cast<std::int64_t>(pack_argb(system_color(1, true))));
  EXPECT_EQ(shim.count("orv_xaml_container_set_background"), 1u);
  EXPECT_EQ(shim.count("orv_xaml_button_set_style"), 1u);
  // A colour that turns literal forgets its record.
  apply_label_color(themed_label, ColorRef(Rgba{0, 1, 0, 1}));
  shim.clear_log();
  winui_reapply_theme();
  EXPECT_EQ(shim.count("orv_xaml_label_set_color"), 0u);
  // Clears the five aspects of each element. A record left here would make the next case's replay
  // call the shim.
  for (ElementHandle* e : {themed_label, literal_label, box, button}) {
    for (std::uint8_t aspect = 0; aspect < 5; ++aspect) theme_forget(e, static_cast<ThemeAspect>(aspect));
  }
}

TEST(ThemeColors, NothingRecordedMeansNoShimCall) {
  orv::testing::FakeShim shim;
  winui_reapply_theme();
  EXPECT_TRUE(shim.log().empty());
}

TEST(ThemeColors, ButtonTextIsReadableOnItsBackground) {
  orv::testing::FakeShim shim;
  ElementHandle* button = orv_xaml_button_new("c", 1, nullptr);
  // The text colour is derived from the background: black on white, and white on black below.
  apply_button_style(button, 3, ColorRef(Rgba{1, 1, 1, 1}));
  EXPECT_EQ(shim.last("orv_xaml_button_set_style").integer(3), 0xFF000000);
  apply_button_style(button, 3, ColorRef(Rgba{0, 0, 0, 1}));
  EXPECT_EQ(shim.last("orv_xaml_button_set_style").integer(3), 0xFFFFFFFF);
  struct Case {
    std::uint8_t kind;
    std::int32_t shim;
  };
  // Several kinds share a shim number (3, 6 and 7 all give 0), so the mapping cannot be reversed.
  const Case kCases[] = {{0, 3}, {2, 3}, {3, 0}, {4, 1}, {5, 2}, {6, 0}, {7, 0}, {8, 4}};
  for (const Case& c : kCases) EXPECT_EQ(shim_button_kind(c.kind), c.shim) << int(c.kind);
}

}  // namespace
}  // namespace orv_toolkit_winui

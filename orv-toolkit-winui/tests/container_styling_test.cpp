/*
 * Checks which shim calls a container's style turns into, by reading the fake shim's call log. A
 * style is either pushed directly with a palette or applied through functions that also keep a
 * record per element, which later calls and theme changes consult. The tests clear the log between
 * steps, so each count covers just the step before it. The records live in shared state and have
 * to be removed after each test.
 */
#include "orv/toolkit_winui/container_styling.hpp"

#include <gtest/gtest.h>

#include "orv/testing/fake_shim.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_geometry::Rgba;
using orv_spec::ColorRef;

class ContainerStyling : public ::testing::Test {
 protected:
  // The style and theme records are keyed by element and outlive the fixture, so they are dropped
  // here while the shim still exists.
  ~ContainerStyling() override {
    winui_state().container_styles.borrow_mut()->clear();
    theme_forget_all(box);
  }
  orv::testing::FakeShim shim;
  // Declared after shim because its initializer calls into it. The log is cleared so that creating
  // the container does not show up in the tests' counts.
  ElementHandle* box = [this] {
    ElementHandle* made = orv_xaml_container_new();
    shim.clear_log();
    return made;
  }();
};

SurfaceStyle full(std::optional<orv_spec::Paint> background) {
  SurfaceStyle style;
  style.full_styling = true;
  style.background = std::move(background);
  return style;
}

TEST_F(ContainerStyling, MissingPartsAreClearedOnlyWithoutAdditive) {
  // Without additive, a part the style lacks is reset by a call of its own; the border, for one,
  // goes out with width 0. With additive, missing parts cause no call, so whatever the container
  // already has stays.
  push_container_style(box, full(std::nullopt), orv_spec::light_palette(), false);
  EXPECT_EQ(shim.entries(), (std::vector<std::string>{"orv_xaml_container_set_background",
                                                      "orv_xaml_container_set_border",
                                                      "orv_xaml_container_set_shadow"}));
  EXPECT_EQ(shim.last("orv_xaml_container_set_border").real(2), 0.0);
  shim.clear_log();
  push_container_style(box, full(std::nullopt), orv_spec::light_palette(), true);
  EXPECT_TRUE(shim.entries().empty());
}

TEST_F(ContainerStyling, AnInvisibleShadowIsNeverPushed) {
  SurfaceStyle style = full(std::nullopt);
  // Alpha 0 counts as no shadow: the additive push skips it, and the other push sends the clearing
  // call with 0.
  style.shadow_color = ColorRef(Rgba{0, 0, 0, 0});
  push_container_style(box, style, orv_spec::light_palette(), true);
  EXPECT_EQ(shim.count("orv_xaml_container_set_shadow"), 0u);
  push_container_style(box, style, orv_spec::light_palette(), false);
  EXPECT_EQ(shim.last("orv_xaml_container_set_shadow").integer(1), 0);
}

TEST_F(ContainerStyling, ACardIgnoresALaterCustomSurface) {
  SurfaceStyle card;
  card.mode = 0;
  card.corner_radius = 8;
  apply_container_mode(box, card);
  EXPECT_EQ(shim.last("orv_xaml_container_set_card").real(1), 8.0);
  // The stored mode 0 wins: the later surface is neither pushed nor stored over the card.
  apply_container_surface(box, full(std::nullopt));
  EXPECT_EQ(shim.count("orv_xaml_container_set_surface"), 0u);
  EXPECT_EQ(stored_surface(box)->mode, 0);
}

TEST_F(ContainerStyling, APlainCustomRadiusOnlySetsTheCorner) {
  SurfaceStyle style;
  style.corner_radius = 4;
  apply_container_mode(box, style);
  EXPECT_EQ(shim.entries(), (std::vector<std::string>{"orv_xaml_container_set_corner"}));
}

TEST_F(ContainerStyling, AGradientTurnsOnFullStylingAndAColourOnlyAnimates) {
  SurfaceStyle style;
  style.border_color = ColorRef(Rgba{0, 0, 1, 1});
  style.border_width = 2;
  apply_container_mode(box, style);  // a custom surface with a border
  shim.clear_log();
  orv_spec::LinearGradient gradient{{{0, ColorRef(Rgba{1, 0, 0, 1})}, {1, ColorRef(Rgba{0, 1, 0, 1})}},
                                    {0, 0}, {1, 1}};
  // The record holds the border from the earlier call, so setting only a background has to push
  // that border again along with the gradient.
  apply_container_background(box, orv_spec::Paint(gradient), std::nullopt);
  const std::vector<std::string> pushed = shim.entries();
  EXPECT_NE(std::find(pushed.begin(), pushed.end(), "orv_xaml_container_set_linear_gradient"), pushed.end());
  EXPECT_NE(std::find(pushed.begin(), pushed.end(), "orv_xaml_container_set_border"), pushed.end());
  shim.clear_log();
  orv_spec::Animation fade;
  fade.duration = 250;
  // With an animation and a plain colour, the colour animation is the single call; background and
  // border are not set again. Opaque white packs to all ones.
  apply_container_background(box, orv_spec::Paint(Rgba{1, 1, 1, 1}), fade);
  EXPECT_EQ(shim.entries(), (std::vector<std::string>{"orv_xaml_container_animate_color"}));
  EXPECT_EQ(shim.last("orv_xaml_container_animate_color").integer(1), 0xFFFFFFFF);
}

TEST_F(ContainerStyling, ThemedStylesArePushedAgainOnAThemeChange) {
  SurfaceStyle style = full(orv_spec::Paint(ColorRef(orv_spec::RoleColor{orv_spec::ThemeRole::Background, std::nullopt})));
  apply_container_style(box, style, false);
  shim.clear_log();
  winui_reapply_theme();
  EXPECT_EQ(shim.count("orv_xaml_container_set_background"), 1u);
  // A literal colour does not depend on the theme, so applying it also ends the re-push that the
  // role colour had set up for this element.
  apply_container_style(box, full(orv_spec::Paint(Rgba{1, 0, 0, 1})), false);
  shim.clear_log();
  winui_reapply_theme();
  EXPECT_EQ(shim.count("orv_xaml_container_set_background"), 0u);
}

// Under an explicit light or dark choice the page look is a fixed colour, so
// the page is covered again on each theme change; a background of its own
// covers the page instead and is left to its own record.
TEST_F(ContainerStyling, APageIsCoveredAgainOnAThemeChangeUnlessItHasABackground) {
  SurfaceStyle page;
  page.mode = 1;
  page.corner_radius = 12;
  apply_container_mode(box, page);
  shim.clear_log();
  winui_reapply_theme();
  EXPECT_EQ(shim.count("orv_xaml_cover_page"), 1u);
  EXPECT_EQ(shim.last("orv_xaml_cover_page").element, box);
  // From here the page has its own background, so the theme change must not paint the page look
  // over it.
  apply_container_background(box, orv_spec::Paint(Rgba{1, 0, 0, 1}), std::nullopt);
  shim.clear_log();
  winui_reapply_theme();
  EXPECT_EQ(shim.count("orv_xaml_cover_page"), 0u);
  // The same holds when the background arrives in the page style itself and not through a separate
  // call.
  page.background = orv_spec::Paint(Rgba{0, 0, 1, 1});
  apply_container_mode(box, page);
  shim.clear_log();
  winui_reapply_theme();
  EXPECT_EQ(shim.count("orv_xaml_cover_page"), 0u);
}

}  // namespace
}  // namespace orv_toolkit_winui

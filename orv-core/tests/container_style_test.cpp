/*
 * Turns container styles into props with ContainerStyle::to_props and checks the corner radius and
 * clip that result, then the fields carried over and the comparison of styles. Small helpers build
 * a style with a fixed or relative radius and add a shadow or border to it. The table covers
 * ordinary sizes as well as negative, zero and NaN input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "orv/core/tree/builtin_props.hpp"

namespace orv_core::tree {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ContainerShadow soft_shadow() { return {orv_geometry::Rgba{0, 0, 0, 0.3}, 0, 2, 6}; }
ContainerStyle with_radius(ContainerRadius radius) {
  ContainerStyle style;
  style.radius = radius;
  return style;
}
ContainerStyle fixed(double radius) { return with_radius(ContainerRadius::fixed(radius)); }
ContainerStyle relative(double fraction) { return with_radius(ContainerRadius::relative(fraction)); }
ContainerStyle with_shadow(ContainerStyle style) {
  style.shadow = soft_shadow();
  return style;
}
ContainerStyle with_border(ContainerStyle style) {
  style.border = ContainerBorder{orv_geometry::Rgba{1, 0, 0, 1}, 1};
  return style;
}

TEST(ContainerStyle, RadiusAndClipFollowTheNodeSize) {
  struct Case {
    std::string name;
    ContainerStyle style;
    double width, height;
    // The clip byte handed to to_props; "clips" below is the value expected back.
    std::uint8_t clip;
    double radius;
    std::uint8_t clips;
  };
  // A relative radius is the fraction, held between 0 and 1, times half the smaller side: 0.5 on
  // 100 by 40 gives 0.5 * 20 = 10, and 3 counts as 1 and gives 20. A fixed radius clips only when
  // it is above 0, a relative one even when it comes out as 0. A shadow turns that clip off, and a
  // clip byte of 1 turns it on whatever the rest says.
  const Case cases[] = {
      {"square, unclipped", {}, 100, 50, 0, 0, 0},
      {"fixed radius rounds and clips", fixed(8), 100, 50, 0, 8, 1},
      {"negative fixed radius is square", fixed(-4), 100, 50, 0, 0, 0},
      {"NaN fixed radius is square", fixed(kNaN), 100, 50, 0, 0, 0},
      {"relative: a fraction of half the smaller side", relative(0.5), 100, 40, 0, 10, 1},
      {"relative fraction clamped above", relative(3), 100, 40, 0, 20, 1},
      {"relative fraction clamped below", relative(-1), 100, 40, 0, 0, 1},
      {"relative on an unsized node still clips", relative(1), 0, 0, 0, 0, 1},
      {"relative with a negative side", relative(1), -10, 40, 0, 0, 1},
      {"NaN height counts as the larger side", relative(1), 30, kNaN, 0, 15, 1},
      {"a shadow keeps a rounded shape unclipped", with_shadow(fixed(8)), 100, 50, 0, 8, 0},
      {"a shadow keeps a relative shape unclipped", with_shadow(relative(1)), 100, 50, 0, 25, 0},
      {"the clip byte clips regardless", with_shadow(fixed(8)), 100, 50, 1, 8, 1},
      {"the clip byte clips a square container", {}, 100, 50, 1, 0, 1},
      {"a border does not stop the clip", with_border(fixed(8)), 100, 50, 0, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContainerProps props = ContainerStyle::to_props(c.style, c.width, c.height, c.clip);
    EXPECT_DOUBLE_EQ(props.corner_radius, c.radius);
    EXPECT_EQ(props.clip, c.clips);
  }
}

TEST(ContainerStyle, ANaNFractionIsPassedOnForTheBackendToRound) {
  ContainerProps props = ContainerStyle::to_props(relative(kNaN), 100, 40, 0);
  // NaN is not equal to itself, so only isnan can check it. The clip is still set, as for other
  // relative radii.
  EXPECT_TRUE(std::isnan(props.corner_radius));
  EXPECT_EQ(props.clip, 1);
}

TEST(ContainerStyle, PropsCarryTheDecorationsFillAndMaskButNoSurface) {
  ContainerStyle style;
  style.radius = ContainerRadius::fixed(4);
  style.border = ContainerBorder{orv_geometry::Rgba{1, 0, 0, 1}, 2};
  style.shadow = soft_shadow();
  style.fill = orv_spec::Paint(orv_spec::LinearGradient{
      {{0, orv_geometry::Rgba{1, 1, 1, 1}}, {1, orv_geometry::Rgba{0, 0, 0, 1}}}, {0, 0}, {1, 1}});
  style.corner_mask = 3;
  ContainerProps props = ContainerStyle::to_props(style, 10, 10, 0);
  EXPECT_EQ(props.border, style.border);
  EXPECT_EQ(props.shadow, style.shadow);
  EXPECT_EQ(props.paint, style.fill);
  EXPECT_EQ(props.corner_mask, 3);
  // The same 255 stands in the default props below, so a style leaves the surface as it is by
  // default.
  EXPECT_EQ(props.surface_kind, 255);
  EXPECT_EQ(ContainerProps{}, (ContainerProps{std::nullopt, std::nullopt, 0, std::nullopt, 15,
                                               255, 0}))
      << "the default draws nothing";
}

TEST(ContainerStyle, StylesCompareFieldByField) {
  const ContainerStyle a = fixed(4);
  EXPECT_EQ(a, fixed(4));
  // Both hold the number 4, so a comparison of the number alone would call them equal.
  EXPECT_NE(a, relative(4)) << "the radius kind counts";
  ContainerStyle b = a;
  b.corner_mask = 7;
  EXPECT_NE(a, b);
  // Puts b back to a, so that the fill is the only difference; the changed mask would otherwise
  // hide a fill that is not compared.
  b = a;
  b.fill = orv_spec::Paint(orv_geometry::Rgba{0, 0, 1, 1});
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace orv_core::tree

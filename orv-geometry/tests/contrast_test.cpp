#include "orv/geometry/contrast.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "orv/geometry/color_parse.hpp"
#include "orv/geometry/decimal.hpp"
#include "orv/geometry/oklab.hpp"
#include "orv/geometry/tint.hpp"

namespace {

using namespace orv_geometry;

Rgba hex(std::string_view text) { return parse_color(text).value(); }

TEST(Contrast, RatiosRunFromOneToTwentyOne) {
  EXPECT_DOUBLE_EQ(contrast_ratio(kOpaqueBlack, kOpaqueWhite), 21);
  EXPECT_DOUBLE_EQ(contrast_ratio(kOpaqueWhite, kOpaqueBlack), 21);
  EXPECT_DOUBLE_EQ(contrast_ratio(hex("#1e90ff"), hex("#1e90ff")), 1);
  // Alpha plays no part; components outside 0..1 are clamped first.
  EXPECT_DOUBLE_EQ(contrast_ratio({0, 0, 0, 0}, {2, 5, 1.5, 1}), 21);
}

TEST(Contrast, PicksBlackOnMidGrey) {
  Rgba grey = hex("#777777");
  EXPECT_NEAR(relative_luminance(grey), 0.1845, 1e-4);
  EXPECT_NEAR(contrast_ratio(grey, kOpaqueBlack), 4.69, 0.01);
  EXPECT_NEAR(contrast_ratio(grey, kOpaqueWhite), 4.48, 0.01);
  EXPECT_EQ(contrast_pick_black_or_white(grey), kOpaqueBlack);
  EXPECT_EQ(contrast_pick_black_or_white(hex("#333333")), kOpaqueWhite);
}

// Replays the lightness walk to count the steps ensure_contrast took.
int steps_to_reach(const Rgba& color, const Rgba& background, const Rgba& result) {
  double step = relative_luminance(background) < 0.18 ? 0.01 : -0.01;
  Oklch lch = srgb_to_oklch(color);
  for (int steps = 1; steps <= 200; ++steps) {
    lch.l += step;
    Rgba candidate = oklch_to_srgb(lch);
    candidate.a = color.a;
    if (candidate == result) return steps;
  }
  return -1;
}

struct WalkCase {
  std::string_view color;
  int steps;  // 0: returned unchanged
};

TEST(EnsureContrast, WalksLightnessOnADarkBackground) {
  const WalkCase cases[] = {{"#1E90FF", 0}, {"#003366", 29}, {"#FF0000", 2}};
  for (auto [text, steps] : cases) {
    Rgba color = hex(text);
    Rgba result = ensure_contrast(color, kTintDarkBackground);
    EXPECT_GE(contrast_ratio(result, kTintDarkBackground), 4.5) << text;
    if (steps == 0) {
      EXPECT_EQ(result, color) << text;
      continue;
    }
    EXPECT_EQ(steps_to_reach(color, kTintDarkBackground, result), steps) << text;
    Oklch before = srgb_to_oklch(color), after = srgb_to_oklch(result);
    EXPECT_GT(after.l, before.l) << text;
    EXPECT_NEAR(after.h, before.h, 0.5) << text;
  }
  EXPECT_NEAR(contrast_ratio(hex("#1E90FF"), kTintDarkBackground), 5.26, 0.01);
  EXPECT_NEAR(contrast_ratio(hex("#FF0000"), kTintDarkBackground), 4.26, 0.01);
}

TEST(EnsureContrast, DarkensOnALightBackgroundAndKeepsAlpha) {
  Rgba color{1, 0.8, 0, 0.5};
  Rgba result = ensure_contrast(color, kOpaqueWhite);
  EXPECT_GE(contrast_ratio(result, kOpaqueWhite), 4.5);
  EXPECT_LT(srgb_to_oklch(result).l, srgb_to_oklch(color).l);
  EXPECT_EQ(result.a, 0.5);
}

TEST(EnsureContrast, ColourWithLightnessOutsideTheRangeIsReturnedUnchanged) {
  // Components above 1 give an Oklab lightness above 1: there is no walk.
  Rgba bright{2, 2, 2, 1};
  ASSERT_GT(srgb_to_oklch(bright).l, 1);
  EXPECT_EQ(ensure_contrast(bright, kOpaqueWhite), bright);
}

TEST(Oklch, GamutMappingKeepsLightnessAndHue) {
  Rgba mapped = oklch_to_srgb({0.7, 0.4, 30});
  for (double c : {mapped.r, mapped.g, mapped.b}) {
    EXPECT_GE(c, 0);
    EXPECT_LE(c, 1);
  }
  EXPECT_EQ(mapped.a, 1);
  Oklch back = srgb_to_oklch(mapped);
  EXPECT_NEAR(back.l, 0.7, 1e-3);
  EXPECT_NEAR(back.h, 30, 0.5);
  EXPECT_LT(back.c, 0.4);
  EXPECT_GT(back.c, 0.1);
}

TEST(Oklab, RoundTripsInGamutColours) {
  const Rgba colors[] = {hex("#1e90ff"), hex("#003366"), hex("#ff9500"), {0.5, 0.5, 0.5, 0.25}};
  for (const Rgba& color : colors) {
    Rgba back = oklab_to_srgb(srgb_to_oklab(color), color.a);
    EXPECT_NEAR(back.r, color.r, 1e-6);
    EXPECT_NEAR(back.g, color.g, 1e-6);
    EXPECT_NEAR(back.b, color.b, 1e-6);
    EXPECT_EQ(back.a, color.a);
  }
  Oklch white = srgb_to_oklch(kOpaqueWhite);
  EXPECT_NEAR(white.l, 1, 1e-6);
  EXPECT_NEAR(white.c, 0, 1e-6);
  Oklch blue = srgb_to_oklch({0, 0, 1, 1});
  EXPECT_GE(blue.h, 0);
  EXPECT_LT(blue.h, 360);
  EXPECT_NEAR(blue.h, 264.05, 0.1);
}

// Round trips cannot see a wrong threshold or a wrong matrix digit when
// both directions share it; fixed values from the definitions can.
TEST(Srgb, TransferFunctionIsLinearUpToItsThresholds) {
  struct Case {
    double encoded, linear;
  };
  const Case cases[] = {
      {0, 0},
      // Linear up to 0.04045 inclusive (older texts used 0.03928).
      {0.04, 0.04 / 12.92},
      {0.04045, 0.04045 / 12.92},
      {0.5, 0.21404114048223255},
      {1, 1},
  };
  for (auto [encoded, linear] : cases) {
    EXPECT_NEAR(srgb_decode(encoded), linear, 1e-15) << encoded;
    // Between the two thresholds each direction takes a different piece,
    // which undo each other only to within a few hundred-millionths.
    EXPECT_NEAR(srgb_encode(linear), encoded, 5e-8) << linear;
  }
  EXPECT_EQ(srgb_decode(0.04045), 0.04045 / 12.92);
  EXPECT_EQ(srgb_encode(0.0031308), 12.92 * 0.0031308);
  EXPECT_EQ(srgb_encode(0.00305), 12.92 * 0.00305);
  // Just past each threshold the power piece takes over; the two pieces
  // meet there only to within a few billionths.
  EXPECT_NEAR(srgb_decode(std::nextafter(0.04045, 1.0)), 0.0031308072830676845, 1e-15);
  EXPECT_NEAR(srgb_encode(std::nextafter(0.0031308, 1.0)), 0.04044990748269014, 1e-15);
}

TEST(Oklab, PrimariesHaveTheirPublishedCoordinates) {
  struct Case {
    Rgba color;
    Oklab lab;
  };
  const Case cases[] = {
      {{1, 0, 0, 1}, {0.627955, 0.224863, 0.125846}},  {{0, 1, 0, 1}, {0.866440, -0.233888, 0.179498}},
      {{0, 0, 1, 1}, {0.452014, -0.032457, -0.311528}}, {kOpaqueWhite, {1, 0, 0}},
      {kOpaqueBlack, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Oklab lab = srgb_to_oklab(c.color);
    EXPECT_NEAR(lab.l, c.lab.l, 1e-6) << c.color.to_string();
    EXPECT_NEAR(lab.a, c.lab.a, 1e-6) << c.color.to_string();
    EXPECT_NEAR(lab.b, c.lab.b, 1e-6) << c.color.to_string();
  }
  const Oklch red = srgb_to_oklch({1, 0, 0, 1});
  EXPECT_NEAR(red.c, 0.257683, 1e-6);
  EXPECT_NEAR(red.h, 29.2339, 1e-4);
}

TEST(Oklab, NonFiniteInputStillGivesComponentsInRange) {
  const double nan = std::nan(""), inf = INFINITY;
  const Rgba results[] = {
      oklab_to_srgb({nan, 0, 0}, nan),      oklab_to_srgb({0.5, nan, 0.1}, 1),
      oklab_to_srgb({inf, -inf, 0}, inf),   oklab_to_srgb({1e200, 1e200, 0}, -inf),
      oklch_to_srgb({nan, 0.1, 30}),        oklch_to_srgb({0.5, 0.1, nan}),
      oklch_to_srgb({0.5, 0.1, inf}),       oklch_to_srgb(srgb_to_oklch({inf, 0, 0, 1})),
  };
  for (const Rgba& color : results) {
    for (double c : {color.r, color.g, color.b, color.a}) {
      EXPECT_GE(c, 0) << color.to_string();
      EXPECT_LE(c, 1) << color.to_string();
    }
  }
}

TEST(Oklch, HueJustBelowZeroWrapsToZero) {
  // Where a pink's Oklab b crosses 0 (a > 0), the colours either side have
  // angles a hair from 0; raising one just below 0 by 360 rounds to 360.
  auto pink = [](double blue) { return Rgba{1, 0.2, blue, 1}; };
  double above = 0, below = 1;  // blue channels with b > 0 and b < 0
  ASSERT_GT(srgb_to_oklab(pink(above)).b, 0);
  ASSERT_LT(srgb_to_oklab(pink(below)).b, 0);
  while (std::nextafter(above, below) != below) {
    double mid = above + (below - above) / 2;
    (srgb_to_oklab(pink(mid)).b > 0 ? above : below) = mid;
  }
  for (double blue : {above, below}) {
    Oklch lch = srgb_to_oklch(pink(blue));
    EXPECT_GE(lch.h, 0) << blue;
    EXPECT_LT(lch.h, 360) << blue;
  }
}

// Components of every kind: the range's ends, values just inside and
// outside it, far outside, not finite, and anything between 0 and 1.
double random_component(std::mt19937_64& random) {
  constexpr double kEdges[] = {0, 1, 1e-9, 1 - 1e-9, -1e-9, 1 + 1e-9, -0.5, 2, -1e300, 1e300,
                               std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY};
  if (random() % 4 == 0) return kEdges[random() % std::size(kEdges)];
  return double(random() % 1'000'001) / 1e6;
}

Rgba random_color(std::mt19937_64& random, double alpha) {
  const double r = random_component(random), g = random_component(random);
  return {r, g, random_component(random), alpha};
}

bool in_unit(double v) { return v >= 0 && v <= 1; }

TEST(Contrast, RandomColoursGiveRatiosFromOneToTwentyOneAndTheBetterOfBlackAndWhite) {
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    const Rgba one = random_color(random, random_component(random));
    const Rgba other = random_color(random, 1);
    const double ratio = contrast_ratio(one, other);
    EXPECT_TRUE(ratio >= 1 && ratio <= 21 + 1e-12) << one.to_string() << " / " << other.to_string();
    EXPECT_EQ(ratio, contrast_ratio(other, one));
    const Rgba pick = contrast_pick_black_or_white(one);
    const Rgba rejected = pick == kOpaqueBlack ? kOpaqueWhite : kOpaqueBlack;
    EXPECT_TRUE(pick == kOpaqueBlack || pick == kOpaqueWhite);
    EXPECT_GE(contrast_ratio(one, pick), contrast_ratio(one, rejected)) << one.to_string();
  }
}

TEST(Oklch, RandomLightnessChromaAndHueMapIntoTheGamutKeepingLightnessAndHue) {
  std::mt19937_64 random(19);
  constexpr double kOdd[] = {std::numeric_limits<double>::quiet_NaN(), INFINITY, -INFINITY, -1, 0, 1, 2,
                             1e300, -1e-300};
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    const bool odd = random() % 4 == 0;
    auto value = [&](double scale) {
      if (odd && random() % 2) return kOdd[random() % std::size(kOdd)];
      return scale * double(random() % 1'000'001) / 1e6;
    };
    const Oklch lch{value(1), value(0.5), value(720) - 360};
    const Rgba color = oklch_to_srgb(lch);
    const std::string where = plain_decimal(lch.l) + " " + plain_decimal(lch.c) + " " + plain_decimal(lch.h);
    EXPECT_TRUE(in_unit(color.r) && in_unit(color.g) && in_unit(color.b))
        << where << " -> " << color.to_string();
    EXPECT_EQ(color.a, 1) << where;
    if (odd) continue;
    const Oklch back = srgb_to_oklch(color);
    // Channels up to 0.0001 outside count as inside and are then clamped,
    // which moves the lightness of the darkest colours (where the cube root
    // is steep) by a few hundredths, and turns their hue a degree or two.
    if (lch.l < 0.15) continue;
    EXPECT_NEAR(back.l, lch.l, 2e-3) << where << " -> " << color.to_string();
    EXPECT_LE(back.c, lch.c + 1e-3) << where;
    // Off the hue's ray in the (a, b) plane by no more than the clamping
    // moves it.
    const double turn = (back.h - lch.h) * std::numbers::pi / 180;
    EXPECT_LT(std::abs(back.c * std::sin(turn)), 2e-3) << where << " -> " << color.to_string();
    if (back.c > 2e-3) {
      EXPECT_GT(std::cos(turn), 0) << where << " -> " << color.to_string();
    }
  }
}

TEST(Oklab, RandomColoursRoundTripAndHaveAHueInRange) {
  std::mt19937_64 random(23);
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    const Rgba color = random_color(random, random_component(random));
    const Oklch lch = srgb_to_oklch(color);
    const bool finite = std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b);
    if (finite && std::abs(color.r) < 1e100 && std::abs(color.g) < 1e100 && std::abs(color.b) < 1e100) {
      EXPECT_TRUE(lch.h >= 0 && lch.h < 360) << color.to_string() << ": " << lch.h;
    }
    if (!(in_unit(color.r) && in_unit(color.g) && in_unit(color.b) && in_unit(color.a))) continue;
    const Rgba back = oklab_to_srgb(srgb_to_oklab(color), color.a);
    // The published matrices carry ten digits: near 0 the encoding's slope
    // of 12.92 makes their rounding a few millionths.
    EXPECT_NEAR(back.r, color.r, 1e-5) << color.to_string();
    EXPECT_NEAR(back.g, color.g, 1e-5) << color.to_string();
    EXPECT_NEAR(back.b, color.b, 1e-5) << color.to_string();
    EXPECT_EQ(back.a, color.a);
  }
}

// Black reaches 4.6 on every light background and white 4.56 on every dark
// one, so for a colour inside sRGB the walk always ends readable.
TEST(EnsureContrast, RandomColoursInsideSrgbEndReadableWithTheirAlphaAndHue) {
  std::mt19937_64 random(29);
  for (int i = 0; i < 5000 && !HasFailure(); ++i) {
    auto unit = [&] { return random() % 8 == 0 ? double(random() % 2) : double(random() % 1'000'001) / 1e6; };
    const Rgba color{unit(), unit(), unit(), unit()};
    const Rgba background = random_color(random, 1);
    const Rgba result = ensure_contrast(color, background);
    const std::string where = color.to_string() + " on " + background.to_string();
    EXPECT_GE(contrast_ratio(result, background), kRequiredContrast) << where;
    EXPECT_EQ(result.a, color.a) << where;
    if (contrast_ratio(color, background) >= kRequiredContrast) {
      EXPECT_EQ(result, color) << where;
    }
    const Oklch before = srgb_to_oklch(color), after = srgb_to_oklch(result);
    if (before.c > 0.05 && after.c > 0.05 && after.l > 0.15) {
      const double turn = std::abs(after.h - before.h);
      EXPECT_LT(std::min(turn, 360 - turn), 2) << where << " -> " << result.to_string();
    }
  }
}

}  // namespace

/*
 * Checks mix_oklab at its ends, in the middle, past its ends and with NaN as the amount. The ends
 * must be exact, while mixes in between are compared with small tolerances.
 */
#include "orv/core/colour/mix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orv_core::colour {
namespace {

using orv_geometry::Rgba;

// The published matrices carry about seven digits, so round trips agree to
// about 1e-7.
TEST(MixOklab, HalfwayBetweenBlackAndWhiteIsPerceptualGrey) {
  const Rgba grey = mix_oklab({0, 0, 0, 1}, {1, 1, 1, 1}, 0.5);
  // Halfway is a lightness of 0.5, whose cube 0.125 is the linear light, and that encodes to about
  // 0.389 in sRGB, not 0.5.
  EXPECT_NEAR(grey.r, 0.389, 0.001);
  EXPECT_NEAR(grey.g, grey.r, 1e-6);
  EXPECT_NEAR(grey.b, grey.r, 1e-6);
  EXPECT_EQ(grey.a, 1);
}

TEST(MixOklab, EndsComeBackUnchangedEvenOutOfRange) {
  const Rgba a{1.5, -0.2, 0.3, 2}, b{0.1, 0.2, 0.3, 0};
  // Channels outside 0 to 1 must survive here, so the ends skip the clamping that the next test
  // requires.
  EXPECT_EQ(mix_oklab(a, b, 0), a);
  EXPECT_EQ(mix_oklab(a, b, 1), b);
}

TEST(MixOklab, AlphaInterpolatesAndExtrapolationIsClamped) {
  EXPECT_DOUBLE_EQ(mix_oklab({1, 0, 0, 0}, {1, 0, 0, 1}, 0.25).a, 0.25);
  const Rgba same{0.2, 0.5, 0.7, 1};
  const Rgba mixed = mix_oklab(same, same, 0.4);
  EXPECT_NEAR(mixed.r, same.r, 1e-6);
  EXPECT_NEAR(mixed.b, same.b, 1e-6);
  const double inf = std::numeric_limits<double>::infinity();
  for (double t : {-3.0, 4.0, 1e200, -1e200, inf, -inf, std::nan("")}) {
    for (const Rgba& to : {Rgba{0.1, 0.1, 0.9, 1}, Rgba{1, 1, 1, 0.5}}) {
      const Rgba far = mix_oklab({0.9, 0.1, 0.1, 0.5}, to, t);
      for (double channel : {far.r, far.g, far.b, far.a}) {
        EXPECT_GE(channel, 0) << t;
        EXPECT_LE(channel, 1) << t;
      }
    }
  }
}

// A NaN amount acts like 0, so the first colour and its alpha come back.
TEST(MixOklab, NanMixesNothing) {
  const Rgba from{0.2, 0.5, 0.7, 0.4};
  const Rgba mixed = mix_oklab(from, {1, 1, 1, 1}, std::nan(""));
  EXPECT_NEAR(mixed.r, from.r, 1e-6);
  EXPECT_NEAR(mixed.g, from.g, 1e-6);
  EXPECT_NEAR(mixed.b, from.b, 1e-6);
  EXPECT_DOUBLE_EQ(mixed.a, from.a);
}

}  // namespace
}  // namespace orv_core::colour

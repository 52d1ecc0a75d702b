// Random colour pairs blended in each colour space: the ends reproduce the
// two colours, every blend stays a colour (channels in 0..1, alpha blended
// straight), rgb is the plain per-channel blend and hcl takes the short way
// round the hue circle.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "orv/piece_map/expression/ramp.hpp"
#include "orv/testing/model_seeds.hpp"

namespace {

using namespace orv_piece_map::expression;

double hue_of(const Color& c) {
  const Lab lab = rgb_to_lab(c);
  const double h = std::atan2(lab.b, lab.a) * 57.29577951308232;
  return h < 0 ? h + 360 : h;
}

double chroma_of(const Color& c) {
  const Lab lab = rgb_to_lab(c);
  return std::hypot(lab.a, lab.b);
}

TEST(ColorInterpolationTest, RandomBlendsStayColorsAndEndAtTheirStops) {
  orv::testing::for_each_model_seed(1, 5000, [&](std::uint64_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    // Channels from a few exact levels or anywhere, so greys, black and
    // white come up.
    const auto channel = [&] { return rng() % 3 == 0 ? (rng() % 5) / 4.0 : unit(rng); };
    const Color from{channel(), channel(), channel(), channel()}, to{channel(), channel(), channel(), channel()};
    for (ColorSpace space : {ColorSpace::Rgb, ColorSpace::Lab, ColorSpace::Hcl}) {
      const std::string where = "seed " + std::to_string(seed) + " space " + std::to_string(static_cast<int>(space));
      for (double t : {0.0, 1.0, unit(rng), 0.5}) {
        const Color c = interpolate_color(from, to, t, space);
        for (double v : {c.r, c.g, c.b}) ASSERT_TRUE(v >= 0 && v <= 1) << where << " t " << t;
        ASSERT_DOUBLE_EQ(c.a, from.a + t * (to.a - from.a)) << where;
        if (space == ColorSpace::Rgb) {
          ASSERT_DOUBLE_EQ(c.r, from.r + t * (to.r - from.r)) << where;
          ASSERT_DOUBLE_EQ(c.b, from.b + t * (to.b - from.b)) << where;
        }
        // At its ends a blend is its stop colour again, within far less
        // than an 8-bit step: the Lab matrices have seven digits, and the
        // encoding's threshold (0.00304) lies a little below the decoding's,
        // which moves dark channels near 0.04 by some 1e-5. A grey blended
        // with black keeps the other colour's chroma on purpose, so pairs
        // with black are left out there.
        const Color& end = t == 0 ? from : to;
        const bool black_rule = space == ColorSpace::Hcl && (rgb_to_lab(from).l == 0 || rgb_to_lab(to).l == 0);
        if ((t == 0 || t == 1) && !black_rule) {
          EXPECT_NEAR(c.r, end.r, 1e-4) << where << " t " << t;
          EXPECT_NEAR(c.g, end.g, 1e-4) << where << " t " << t;
          EXPECT_NEAR(c.b, end.b, 1e-4) << where << " t " << t;
        }
      }
    }
    // Halfway in hcl, the hue lies on the shorter arc between the two.
    if (chroma_of(from) > 5 && chroma_of(to) > 5) {
      const Color mid = interpolate_color(from, to, 0.5, ColorSpace::Hcl);
      if (chroma_of(mid) > 5 && mid.r > 0 && mid.r < 1 && mid.g > 0 && mid.g < 1 && mid.b > 0 && mid.b < 1) {
        const double h0 = hue_of(from), h1 = hue_of(to), hm = hue_of(mid);
        const auto arc = [](double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); };
        EXPECT_NEAR(arc(h0, hm) + arc(hm, h1), arc(h0, h1), 1e-3) << "seed " << seed;
      }
    }
  });
}

}  // namespace

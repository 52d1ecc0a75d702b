/*
 * Checks curve_value, which gives progress from elapsed time and a duration, and
 * animation_samples, which turns a duration in milliseconds into points of time fraction and
 * progress. The first tests compare with worked values; the later ones feed zero, huge and
 * non-finite parameters to check that the samples stay bounded and finite.
 */
#include "orv/spec/animation/animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using namespace orv_spec;

TEST(CurveValue, EasingsOfNormalisedTime) {
  struct Case {
    CurveKind curve;
    double elapsed, duration, value;
  };
  // Time is held to the range from 0 to duration: -1 gives 0, and 3 of 1 gives 1. A zero or
  // negative duration counts as finished.
  const Case cases[] = {
      {CurveKind::Linear, 0.25, 1, 0.25}, {CurveKind::EaseIn, 0.5, 1, 0.25},
      {CurveKind::EaseOut, 0.5, 1, 0.75}, {CurveKind::EaseInOut, 0.5, 1, 0.5},
      {CurveKind::EaseIn, -1, 1, 0},      {CurveKind::EaseOut, 3, 1, 1},
      {CurveKind::Linear, 0, 0, 1},       {CurveKind::EaseInOut, 0.5, -2, 1},
  };
  for (auto [curve, elapsed, duration, value] : cases) {
    EXPECT_DOUBLE_EQ(curve_value({curve}, elapsed, duration), value)
        << static_cast<int>(curve) << " at " << elapsed << "/" << duration;
  }
}

TEST(CurveValue, SpringsFollowElapsedTime) {
  // Period 0.5 makes the angular speed 2π / 0.5 = 4π, so 0.25 gives an angle of π, the value used
  // in the formula below.
  Animation critical{CurveKind::Spring, 0.5, 1};
  // A duration of 0 would finish an easing at once but leaves a spring alone.
  EXPECT_NEAR(curve_value(critical, 0.25, 0), 1 - (1 + std::numbers::pi) * std::exp(-std::numbers::pi), 1e-12);
  EXPECT_NEAR(curve_value(critical, 0.25, 0), 0.8210, 1e-4);
  EXPECT_EQ(curve_value(critical, 0, 1), 0);
  // With a period of 0 the spring has arrived at once.
  EXPECT_EQ(curve_value({CurveKind::Spring, 0, 0.5}, 0.1, 1), 1);
  // Overdamped: monotone, below 1; a negative ratio counts as undamped.
  Animation over{CurveKind::Spring, 0.5, 2};
  double a = curve_value(over, 0.1, 1), b = curve_value(over, 0.2, 1);
  EXPECT_GT(a, 0);
  EXPECT_LT(a, b);
  EXPECT_LT(b, 1);
  Animation undamped{CurveKind::Spring, 1, -3};
  EXPECT_NEAR(curve_value(undamped, 0.5, 1), 2, 1e-12);  // 1 - cos(π)
}

TEST(AnimationSamples, SixtyPerSecondEndingAtOne) {
  auto points = animation_samples({CurveKind::EaseInOut, 0, 0, 250});
  // 250 ms at 60 per second is 15 intervals, and both ends are included.
  ASSERT_EQ(points.size(), 16u);
  EXPECT_EQ(points.front(), (SamplePoint{0, 0}));
  EXPECT_EQ(points.back(), (SamplePoint{1, 1}));
  EXPECT_DOUBLE_EQ(points[5].x, 1.0 / 3);
  // 3t² − 2t³ at t = 1/3 is 9/27 − 2/27.
  EXPECT_NEAR(points[5].y, 7.0 / 27, 1e-12);
}

TEST(AnimationSamples, AWholeNumberOfFramesGetsNoExtraInterval) {
  struct Case {
    double ms;
    std::size_t intervals;
  };
  // 4.15 * 60 comes out just above 249 in doubles, so plain rounding up would give 250 intervals.
  // 4151 ms is 249.06 frames and does round up.
  const Case cases[] = {{4150, 249}, {8300, 498}, {16600, 996}, {4151, 250}, {1000.5, 61}};
  for (auto [ms, intervals] : cases) {
    auto points = animation_samples({CurveKind::Linear, 0, 0, ms});
    ASSERT_EQ(points.size(), intervals + 1) << ms;
    EXPECT_DOUBLE_EQ(points[1].x, 1.0 / intervals) << ms;
  }
}

TEST(AnimationSamples, ZeroDurationGivesTwoPoints) {
  auto easing = animation_samples({CurveKind::EaseIn, 0, 0, 0});
  // An easing with no duration is already done at its first point, while a spring still starts at
  // 0.
  EXPECT_EQ(easing, (std::vector<SamplePoint>{{0, 1}, {1, 1}}));
  auto spring = animation_samples({CurveKind::Spring, 0.5, 0.3, 0});
  EXPECT_EQ(spring, (std::vector<SamplePoint>{{0, 0}, {1, 1}}));
}

TEST(AnimationSamples, UnderdampedSpringOvershoots) {
  auto points = animation_samples({CurveKind::Spring, 0.4, 0.3, 1000});
  ASSERT_EQ(points.size(), 61u);
  bool overshoots = false;
  // The last point is left out: it must be exactly 1 and says nothing about the swing.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) overshoots |= points[i].y > 1;
  EXPECT_TRUE(overshoots);
  EXPECT_EQ(points.back(), (SamplePoint{1, 1}));
}

TEST(AnimationSamples, HugeOrNonFiniteDurationsStayBounded) {
  const double durations[] = {1e300, std::numeric_limits<double>::infinity(), std::nan(""), -5,
                              -std::numeric_limits<double>::infinity()};
  for (double duration : durations) {
    auto points = animation_samples({CurveKind::Linear, 0, 0, duration});
    EXPECT_LE(points.size(), kMaxSampleIntervals + 1) << duration;
    // Even a negative or NaN duration yields a start and an end point.
    EXPECT_GE(points.size(), 2u) << duration;
    EXPECT_EQ(points.back(), (SamplePoint{1, 1})) << duration;
  }
  auto capped = animation_samples({CurveKind::Linear, 0, 0, 1e9});
  ASSERT_EQ(capped.size(), kMaxSampleIntervals + 1);
  // Sample 18000 is halfway only if the cap is 36000 intervals, ten minutes at 60 per second.
  EXPECT_DOUBLE_EQ(capped[18000].y, 0.5);
}

// Spring parameters come from the caller; none of them may put a
// not-a-number progress on an element.
TEST(AnimationSamples, ExtremeSpringsGiveFiniteProgress) {
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  // Dividing by denorm_min overflows to infinity.
  const double periods[] = {std::numeric_limits<double>::denorm_min(), 1e-300, 0.5, 1e300, inf, std::nan("")};
  // 1e200 is finite, but its square overflows a double.
  const double dampings[] = {-inf, 0, 0.3, 1, 2, 1e200, huge, inf, std::nan("")};
  const double durations[] = {300, 1e300, huge};
  for (double period : periods)
    for (double damping : dampings)
      for (double duration : durations)
        for (const SamplePoint& point : animation_samples({CurveKind::Spring, period, damping, duration}))
          ASSERT_TRUE(std::isfinite(point.y)) << period << " " << damping << " " << duration << " at " << point.x;

  struct Case {
    double period, damping, elapsed, value;
  };
  const Case cases[] = {
      {inf, 0.3, 0.2, 0},            // an endless period never moves
      {inf, 2, 0.2, 0},
      {0.5, inf, 0.2, 0},            // nor does an endless damper
      {0.5, 1e200, 0.2, 0},
      {0.5, std::nan(""), 0.125, 1},  // taken as undamped: 1 − cos(π/2)
      {1e-300, 0.3, 0.2, 1},         // a vanishing period has arrived
      {0.5, 2, 0.1, 0.23136150910208753},  // an ordinary overdamped spring as before
  };
  for (auto [period, damping, elapsed, value] : cases)
    EXPECT_NEAR(curve_value({CurveKind::Spring, period, damping}, elapsed, 1), value, 1e-9)
        << period << " " << damping;
}

}  // namespace

/*
 * Checks build_orv_anim, which samples an animation's curve into a record whose sample pointer
 * refers to storage held by the OwnedAnim that returns it.
 */
#include "orv/toolkit_winui/anim_record.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace orv_toolkit_winui {
namespace {

orv_spec::Animation linear(double ms) {
  orv_spec::Animation animation;
  animation.duration = ms;
  return animation;
}

TEST(AnimRecord, SamplesAtSixtyPerSecond) {
  const OwnedAnim anim = build_orv_anim(linear(250));
  const OrvAnim* record = anim.get();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->duration_ms, 250);
  // 250 ms at 60 a second is 15 intervals, so 16 points with both ends counted.
  ASSERT_EQ(record->sample_count, 16);
  for (int i = 0; i <= 15; ++i) EXPECT_DOUBLE_EQ(record->samples[i], i / 15.0) << i;
}

TEST(AnimRecord, ShortAndAbsentAnimations) {
  const OwnedAnim zero = build_orv_anim(linear(0));
  // Even a zero duration keeps two samples, a start and an end.
  ASSERT_EQ(zero.get()->sample_count, 2);
  EXPECT_EQ(zero.get()->duration_ms, 0);
  EXPECT_DOUBLE_EQ(zero.get()->samples[1], 1.0);
  const OwnedAnim one = build_orv_anim(linear(1));
  EXPECT_EQ(one.get()->sample_count, 2);
  EXPECT_EQ(build_orv_anim(std::nullopt).get(), nullptr);
  // A duration beyond 32 bits saturates instead of wrapping.
  EXPECT_EQ(build_orv_anim(linear(1e13)).get()->duration_ms, 2147483647);
}

TEST(AnimRecord, MovingKeepsTheSamplesPointedAt) {
  OwnedAnim first = build_orv_anim(linear(100));
  OwnedAnim moved = std::move(first);
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(moved.get()->samples, moved.samples().data());
}

TEST(AnimRecord, CriticallyDampedSpringNearOne) {
  orv_spec::Animation spring;
  spring.curve = orv_spec::CurveKind::Spring;
  spring.spring_period = 0.5;
  // Strictly this is overdamped, yet the expected value below uses the critical formula, so a
  // damping this close to 1 has to be treated as exactly 1.
  spring.spring_damping = 1.0005;
  spring.duration = 500;
  const OwnedAnim anim = build_orv_anim(spring);
  const double omega = 2 * std::numbers::pi / 0.5;
  const int n = anim.get()->sample_count - 1;
  const double s = 0.5 * 0.5;  // half-way through the half second
  EXPECT_NEAR(anim.get()->samples[n / 2], 1 - (1 + omega * s) * std::exp(-omega * s), 1e-9);
}

}  // namespace
}  // namespace orv_toolkit_winui

/*
 * Checks with worked numbers how velocities are measured and which one a node reports. A
 * VelocityTracker keeps samples up to 0.2 s away from the newest and measures over those of the
 * last 0.1 s before the time asked about. GestureState keeps drag and pan motion apart for each
 * node and measures at each tracked phase, unless a reported velocity takes over at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/core/gesture/gesture_state.hpp"
#include "orv/core/gesture/velocity_tracker.hpp"

namespace orv_core::gesture {
namespace {

// Ten units in 0.05 s give 200 per second. At 1.30 the newest sample is 0.25 s old, so nothing is
// left to measure.
TEST(VelocityTracker, UsesOnlyTheLastTenthOfASecond) {
  VelocityTracker tracker;
  tracker.add_sample(1.00, {0, 0});
  tracker.add_sample(1.05, {10, 0});
  EXPECT_NEAR(tracker.velocity(1.05).x, 200, 1e-9);
  EXPECT_EQ(tracker.velocity(1.30), (Point{0, 0})) << "every sample older than 0.1 s";
}

// Of 41 samples, those from 0.20 to 0.40 remain, which makes 21. The motion is steady at one unit
// per 0.01 s, so any stretch of it gives 100.
TEST(VelocityTracker, KeepsTwoTenthsAndGrowsWithoutLosingOrder) {
  VelocityTracker tracker;
  for (int i = 0; i <= 40; ++i) tracker.add_sample(i * 0.01, {i * 1.0, 0});
  EXPECT_EQ(tracker.size(), 21u);  // 0.20 .. 0.40
  EXPECT_DOUBLE_EQ(tracker.at(0).time, 0.20);
  EXPECT_NEAR(tracker.velocity(0.40).x, 100, 1e-9);
}

// Dividing 50 units by 0.0005 s would give 100000 per second; so short a span yields zero instead.
TEST(VelocityTracker, SpanUnderOneMillisecondGivesNothing) {
  VelocityTracker tracker;
  tracker.add_sample(1.0000, {0, 0});
  tracker.add_sample(1.0005, {50, 0});
  EXPECT_EQ(tracker.velocity(1.0005), (Point{0, 0}));
}

// A stored NaN would never age out, because every comparison with it is false. The far position
// 1e9 would also spoil the velocity if the sample were kept.
TEST(VelocityTracker, TimesThatAreNotFiniteAreIgnored) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), inf, -inf}) {
    VelocityTracker tracker;
    tracker.add_sample(0, {0, 0});
    tracker.add_sample(bad, {1e9, 0});
    for (int i = 1; i <= 400; ++i) tracker.add_sample(i * 0.01, {i * 1.0, 0});
    EXPECT_EQ(tracker.size(), 21u) << bad << ": the window still slides";
    EXPECT_NEAR(tracker.velocity(4.0).x, 100, 1e-9) << bad;
  }
}

// Age is the absolute distance to the newest sample, so the window also slides when time falls.
// The newest sample then has the earliest time, which makes the span negative and the velocity
// zero.
TEST(VelocityTracker, TimesRunningBackwardsKeepOnlyTwoTenths) {
  VelocityTracker tracker;
  for (int i = 0; i <= 400; ++i) tracker.add_sample(-i * 0.01, {0, 0});
  EXPECT_EQ(tracker.size(), 21u);
  EXPECT_EQ(tracker.velocity(-4.0), (Point{0, 0})) << "no forward span to measure";
}

// Pans pass steps, not positions: the sums 10, 20 and 30 at 1.00 to 1.02 give 20 units in 0.02 s,
// which is 1000.
TEST(GestureState, PanVelocityFollowsTheAccumulatedTranslation) {
  GestureState state;
  state.track_pan(0, {10, 0}, 1.00, 7);
  state.track_pan(1, {10, 0}, 1.01, 7);
  state.track_pan(1, {10, 0}, 1.02, 7);
  EXPECT_NEAR(state.gesture_velocity(7, GestureKind::Pan).x, 1000, 1e-9);
  EXPECT_EQ(state.gesture_velocity(7, GestureKind::Drag), (Point{0, 0}));
}

// At 1.30 only the last sample is within 0.1 s, and a single sample has no span.
TEST(GestureState, DragThatRestsBeforeItEndsHasNoVelocity) {
  GestureState state;
  state.track_drag(0, 1.00, {0, 0}, 7);
  state.track_drag(1, 1.05, {20, 0}, 7);
  state.track_drag(2, 1.30, {20, 0}, 7);
  EXPECT_EQ(state.gesture_velocity(7, GestureKind::Drag), (Point{0, 0}));
  EXPECT_EQ(state.gesture_velocity(7, GestureKind::Tap), (Point{0, 0}));
}

TEST(GestureState, VelocityReportCountsOnlyWhenTheGestureEnds) {
  GestureState state;
  state.track_drag(0, 1.00, {0, 0}, 7);
  state.set_gesture_velocity_report(7, GestureKind::Drag, {500, 0});
  state.track_drag(1, 1.05, {10, 0}, 7);  // discards the report
  // With the report gone the velocity is measured, and the 0.25 s of rest make it zero.
  state.track_drag(2, 1.30, {10, 0}, 7);
  EXPECT_EQ(state.gesture_velocity(7, GestureKind::Drag), (Point{0, 0}));

  state.track_drag(0, 2.00, {0, 0}, 7);
  // The report has to come after the begin, which clears an older one. The end then takes it as it
  // is, although the samples alone would give zero.
  state.set_gesture_velocity_report(7, GestureKind::Drag, {500, 0});
  state.track_drag(2, 2.30, {10, 0}, 7);
  EXPECT_EQ(state.gesture_velocity(7, GestureKind::Press), (Point{500, 0}))
      << "every kind but Pan reads the drag velocity";
}

// Asking must not insert an entry for the node; only configuring it does, and removing it takes
// the entry away again.
TEST(GestureState, QueriesOfAnUnknownNodeCreateNothing) {
  GestureState state;
  EXPECT_FALSE(state.has_gesture_state(3));
  EXPECT_EQ(state.gesture_velocity(3, GestureKind::Pan), (Point{0, 0}));
  EXPECT_EQ(state.size(), 0u);
  state.configure_gesture(3, GestureKind::Tap);
  EXPECT_TRUE(state.has_gesture_state(3));
  state.remove_gesture_state(3);
  EXPECT_FALSE(state.has_gesture_state(3));
}

}  // namespace
}  // namespace orv_core::gesture

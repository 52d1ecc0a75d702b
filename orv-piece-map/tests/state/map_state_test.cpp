/*
 * Exercises MapState through its reactive fields: camera input is normalised, markers keep their
 * ids and places, and camera requests are numbered. The fixture creates one state inside its own
 * scope, and the tests that need further states or an effect create them in that same scope, which
 * is disposed after the test. Assertions read with get_untracked; the one tracked read is in the
 * effect that has to subscribe.
 */
#include "orv/piece_map/state/map_state.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace {

using namespace orv_piece_map;

MapMarker pin(std::string title, std::string tag) {
  MapMarker marker;
  marker.title = std::move(title);
  marker.tag = std::move(tag);
  return marker;
}

class MapStateTest : public ::testing::Test {
 protected:
  void TearDown() override { scope_.dispose(); }
  // Must stay above state_: members are initialised in declaration order, and state_ is created
  // inside this scope.
  orv_reactive::Scope scope_ = orv_reactive::Scope::new_child();
  MapState state_ = orv_reactive::with_scope(scope_, [] { return MapState::create(15, 22, 0.7); });
};

TEST_F(MapStateTest, CreateNormalisesItsCamera) {
  orv_reactive::with_scope(scope_, [] {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Longitude wraps (190 - 360 = -170), while latitude and zoom are clamped, so 30 becomes 22.
    const MapState wild = MapState::create(190, 95, 30);
    EXPECT_EQ(wild.center.get_untracked(), (LonLat{-170, 85.051129}));
    EXPECT_EQ(wild.zoom.get_untracked(), 22);
    // Non-finite input becomes 0: the infinite latitude is not clamped to the edge as 95 is.
    const MapState broken = MapState::create(nan, inf, nan);
    EXPECT_EQ(broken.center.get_untracked(), (LonLat{0, 0}));
    EXPECT_EQ(broken.zoom.get_untracked(), 0);
    EXPECT_EQ(broken.status.get_untracked(), MapStatus::loading());
    EXPECT_EQ(broken.gestures.get_untracked(), GestureOptions{});
  });
}

TEST_F(MapStateTest, MarkersGetIncreasingIdsAndKeepTheirPlace) {
  EXPECT_EQ(state_.add_marker(pin("Kyoto", "3")), 1u);
  EXPECT_EQ(state_.add_marker(pin("Lima", "7")), 2u);
  // An update replaces the whole marker in its place, so the empty title overwrites "Kyoto".
  EXPECT_TRUE(state_.update_marker(1, pin("", "3")));
  const MarkerList list = state_.markers.get_untracked();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, 1u);
  EXPECT_EQ(list[0].second.title, "");
  EXPECT_EQ(state_.marker(2)->tag, "7");
  EXPECT_EQ(state_.marker(9), std::nullopt);
}

TEST_F(MapStateTest, UnknownMarkerUpdatesNotifyNobody) {
  int runs = 0;
  orv_reactive::with_scope(scope_, [&] {
    orv_reactive::Effect::create([&] {
      // The tracked read subscribes the effect to the list; its value is not needed.
      state_.markers.get();
      ++runs;
    });
  });
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(state_.update_marker(42, {}));
  // Pending effects run here, so an unwanted notification would show up in the count.
  orv_reactive::Runtime::current().drain();
  EXPECT_EQ(runs, 1);
  state_.add_marker({});
  orv_reactive::Runtime::current().drain();
  EXPECT_EQ(runs, 2) << "one notification per add";
}

TEST_F(MapStateTest, ZoomByClamps) {
  state_.zoom.set(20);
  // 20 + 5 = 25 is cut to 22, and below 0.5 - 1 = -0.5 is raised to 0.
  state_.zoom_by(5);
  EXPECT_EQ(state_.zoom.get_untracked(), 22);
  state_.zoom.set(0.5);
  state_.zoom_by(-1);
  EXPECT_EQ(state_.zoom.get_untracked(), 0);
}

TEST_F(MapStateTest, FitBoundsNumbersRequestsAndCleansPadding) {
  state_.fit_bounds(-130, -40, 155, 89, -3);
  const std::optional<CameraRequest> first = state_.camera_request.get_untracked();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->seq, 1u);
  EXPECT_EQ(first->duration, 1.0);
  // Refers into the local copy, so later requests do not change it.
  const FitBounds& fit = std::get<FitBounds>(first->target);
  EXPECT_EQ(fit.padding, 0);
  EXPECT_EQ(fit.second, (LonLat{155, 85.051129}));
  state_.fit_bounds(0, 0, 1, 1, std::numeric_limits<double>::quiet_NaN());
  const std::optional<CameraRequest> second = state_.camera_request.get_untracked();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->seq, 2u);
  EXPECT_EQ(std::get<FitBounds>(second->target).padding, 0);
  state_.fit_bounds(0, 0, 1, 1, 24);
  const std::optional<CameraRequest> third = state_.camera_request.get_untracked();
  ASSERT_TRUE(third);
  EXPECT_EQ(std::get<FitBounds>(third->target).padding, 24);
}

}  // namespace

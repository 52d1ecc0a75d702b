// Gestures and camera motion on the frame clock: what a sequence of gesture
// calls and frames leaves in the map's signals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "support/piece_scene.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_pieces::testing::on_fresh_thread;
using testing::PieceScene;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

struct GestureCase {
  const char* name;
  double lon = 0, zoom = 3;
  std::function<void(PieceScene&, MapView&)> run;
};

const GestureCase kGestures[] = {
    {"a double tap 20 px apart at zoom 4.6 flies to 6 in 0.3 s and writes no tap", 0, 4.6,
     [](PieceScene& s, MapView& v) {
       v.on_tap(200, 200);
       s.frames(12);
       v.on_tap(220, 200);
       s.frames(9);
       EXPECT_GT(s.map.zoom.get_untracked(), 4.6);
       EXPECT_LT(s.map.zoom.get_untracked(), 6.0) << "still flying after 0.15 s";
       s.frames(15);
       EXPECT_EQ(s.map.zoom.get_untracked(), 6.0);
       s.frames(30);
       EXPECT_EQ(s.map.tapped.get_untracked(), std::nullopt);
     }},
    {"taps 40 px apart make one tap, at the second position", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.on_tap(200, 200);
       s.frames(12);
       v.on_tap(240, 200);
       s.frames(30);
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value());
       EXPECT_EQ(tap->screen_x, 240);
       EXPECT_EQ(tap->marker, std::nullopt);
       EXPECT_EQ(s.map.zoom.get_untracked(), 3);
     }},
    {"without frames no tap is reported", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.on_tap(100, 100);
       for (int i = 0; i < 50; ++i) s.run_posted();
       EXPECT_EQ(s.map.tapped.get_untracked(), std::nullopt);
       s.frames(20);
       EXPECT_TRUE(s.map.tapped.get_untracked().has_value());
     }},
    {"a fling at 59 px/s does nothing", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto centre = s.map.center.get_untracked();
       v.fling(59, 0);
       EXPECT_FALSE(v.inner.borrow()->motion.inertia.has_value());
       s.frames(10);
       EXPECT_EQ(s.map.center.get_untracked(), centre);
     }},
    {"a fling at 10000 px/s moves as one at 5000 px/s", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto start = s.map.center.get_untracked();
       auto travel = [&](double speed) {
         s.map.center.set(start);
         v.fling(-speed, 0);
         s.frames(10);
         v.stop_motion();
         return s.map.center.get_untracked().lon - start.lon;
       };
       const double fast = travel(10000), capped = travel(5000);
       EXPECT_GT(capped, 0) << "dragging left moves the centre east";
       EXPECT_NEAR(fast, capped, 1e-9);
     }},
    {"a rotation ending at 4 degrees snaps north, one ending at 7 stays", 0, 3,
     [](PieceScene& s, MapView& v) {
       auto rotate = [&](double degrees) {
         v.on_rotate(0, 0, 256, 192);
         v.on_rotate(1, radians(degrees), 256, 192);
         v.on_rotate(2, radians(degrees), 256, 192);
         s.frames(40);
         return s.map.bearing.get_untracked();
       };
       EXPECT_NEAR(rotate(-8), 0, 1e-9);  // bearing 0 - (-8 + 4) = 4
       EXPECT_NEAR(rotate(-11), 7, 1e-9);
     }},
    {"a rotation inside the dead zone leaves the bearing", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.on_rotate(0, 0, 256, 192);
       v.on_rotate(1, radians(3), 256, 192);
       s.frames(2);
       EXPECT_EQ(s.map.bearing.get_untracked(), 0);
       v.on_rotate(1, radians(10), 256, 192);
       s.frames(2);
       EXPECT_NEAR(s.map.bearing.get_untracked(), -6, 1e-9);
     }},
    {"a fly-to from longitude 170 to -170 crosses east", 170, 3,
     [](PieceScene& s, MapView& v) {
       v.fly_to(orv_piece_map::camera::Camera::make(-170, 0, 3, 0, PieceScene::kWidth, PieceScene::kHeight), 1.0);
       for (int i = 0; i < 70; ++i) {
         s.frames(1);
         EXPECT_GE(std::abs(s.map.center.get_untracked().lon), 170 - 1e-9) << "frame " << i;
       }
       EXPECT_NEAR(s.map.center.get_untracked().lon, -170, 1e-9);
     }},
};

TEST(MapMotion, GesturesOnTheFrameClock) {
  for (const GestureCase& c : kGestures) {
    SCOPED_TRACE(c.name);
    on_fresh_thread([&] {
      PieceScene scene(orv_piece_map::MapState::create(c.lon, 0, c.zoom));
      scene.frames(2);
      c.run(scene, *scene.view());
    });
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

// Gestures and camera motion on the frame clock: what a sequence of gesture
// calls and frames leaves in the map's signals.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "support/piece_scene.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using namespace std::chrono_literals;
using orv_pieces::testing::on_fresh_thread;
using testing::PieceScene;

// The rotation handler takes radians, while the cases and the bearing signal are in degrees.
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The centre of the pin's head as the last frame drew it (the outer ring of
// the head, 21 px wide), if a pin was drawn.
std::optional<std::pair<double, double>> pin_head_centre(const PieceScene& s) {
  // An ellipse's x and y are the corner of its box, so half of the 21 px width is added to reach
  // the centre. When several ellipses match, the last one drawn wins.
  std::optional<std::pair<double, double>> centre;
  for (const auto& item : s.items())
    if (const auto* fill = std::get_if<orv_spec::DrawItem::Fill>(&item.value))
      if (const auto* e = std::get_if<orv_spec::Shape::Ellipse>(&fill->shape.value); e && e->width == 21)
        centre = std::pair{e->x + 10.5, e->y + 10.5};
  return centre;
}

// One scripted gesture: `run_gestures` makes a new scene at this longitude and zoom, on the
// equator, draws two frames and then calls `run`. A failed ASSERT inside `run` returns from that
// lambda only, so the cases after it still run.
struct GestureCase {
  const char* name;
  double lon = 0, zoom = 3;
  std::function<void(PieceScene&, MapView&)> run;
};

const GestureCase kGestures[] = {
    {"a double tap 20 px apart at zoom 4.6 flies to 6 in 0.3 s and writes no tap", 0, 4.6,
     [](PieceScene& s, MapView& v) {
       // The taps are 12 frames, or 0.2 s, apart. The flight ends on the whole level 6, not on 4.6
       // + 1 = 5.6, and 9 + 15 frames make 0.4 s, enough for its 0.3 s.
       v.on_tap(200, 200);
       s.frames(12);
       v.on_tap(220, 200);
       s.frames(9);
       EXPECT_GT(s.map.zoom.get_untracked(), 4.6);
       EXPECT_LT(s.map.zoom.get_untracked(), 6.0) << "still flying after 0.15 s";
       s.frames(15);
       EXPECT_EQ(s.map.zoom.get_untracked(), 6.0);
       // Another half second gives a tap still waiting for confirmation the time to show up, if
       // the double tap had failed to use it up.
       s.frames(30);
       EXPECT_EQ(s.map.tapped.get_untracked(), std::nullopt);
     }},
    {"taps 40 px apart make one tap, at the second position", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.on_tap(200, 200);
       s.frames(12);
       v.on_tap(240, 200);
       // A tap is reported only after a wait on the frame clock, in case a second one makes it a
       // double tap. Half a second is long enough for that wait.
       s.frames(30);
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value());
       EXPECT_EQ(tap->screen_x, 240);
       EXPECT_EQ(tap->marker, std::nullopt);
       EXPECT_EQ(s.map.zoom.get_untracked(), 3);
     }},
    {"a confirmed tap on a pin names its marker and no features", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto id = s.map.add_marker({.title = "Here"});
       s.frames(2);
       // The marker is at the map's centre and its head is drawn above that point, so a tap 18 px
       // higher and 5 px to the right still hits the pin.
       v.on_tap(PieceScene::kWidth / 2 + 5, PieceScene::kHeight / 2 - 18);
       s.frames(30);
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value());
       EXPECT_EQ(tap->marker, std::optional(id));
       // At zoom 3 the world is 512 * 8 = 4096 px wide, so 5 px are 5 / 4096 * 360, about 0.44
       // degrees.
       EXPECT_NEAR(tap->lon, 5 / (512 * 8.0) * 360, 1e-9) << "the tapped point, not the pin's";
       EXPECT_TRUE(v.options.tapped_features.get_untracked().empty());
     }},
    {"with zoom gestures off the second of two near taps is confirmed alone", 0, 3,
     [](PieceScene& s, MapView& v) {
       s.map.gestures.set({.pan = true, .zoom = false, .rotate = true});
       // These taps are 10 px and 0.1 s apart, which would make a double tap if zoom gestures were
       // on.
       v.on_tap(200, 200);
       s.frames(6);
       v.on_tap(210, 200);
       s.frames(30);
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value());
       EXPECT_EQ(tap->screen_x, 210);
       EXPECT_EQ(s.map.zoom.get_untracked(), 3);
     }},
    {"a tap beyond the antimeridian names a longitude of this world", 170, 3,
     [](PieceScene& s, MapView& v) {
       // 200 px east of lon 170 at zoom 3 is 25 world units: 17.58 degrees on.
       v.on_tap(PieceScene::kWidth / 2 + 200, PieceScene::kHeight / 2);
       s.frames(30);
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value());
       // 170 + 17.58 is 187.58, which wraps by a full turn to -172.42.
       EXPECT_NEAR(tap->lon, 170 + 25 / 512.0 * 360 - 360, 1e-9);
       EXPECT_NEAR(tap->lat, 0, 1e-9);
     }},
    {"a tap at no finite point is no tap and starts no double tap", 30, 3,
     [](PieceScene& s, MapView& v) {
       v.on_tap(std::nan(""), 100);
       s.frames(30);
       EXPECT_EQ(s.map.tapped.get_untracked(), std::nullopt);
       // The infinite tap comes 0.1 s after a finite one, soon enough to pair with it. It must
       // neither complete a double tap, which would change the zoom, nor replace the waiting tap.
       v.on_tap(200, 200);
       s.frames(6);
       v.on_tap(std::numeric_limits<double>::infinity(), 200);
       s.frames(30);
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value()) << "the finite tap still counts";
       EXPECT_EQ(tap->screen_x, 200);
       EXPECT_EQ(s.map.zoom.get_untracked(), 3);
     }},
    {"without frames no tap is reported", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.on_tap(100, 100);
       // Running posted work alone does not move the frame clock, so the tap stays unconfirmed
       // however often that happens. The 20 frames that follow, a third of a second, are enough.
       for (int i = 0; i < 50; ++i) s.run_posted();
       EXPECT_EQ(s.map.tapped.get_untracked(), std::nullopt);
       s.frames(20);
       EXPECT_TRUE(s.map.tapped.get_untracked().has_value());
     }},
    {"a fling at 59 px/s does nothing", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto centre = s.map.center.get_untracked();
       v.fling(59, 0);
       // The speed is below the least one that starts a glide, so no inertia is stored in the
       // first place, rather than a glide that ends at once.
       EXPECT_FALSE(v.inner.borrow()->motion.inertia.has_value());
       s.frames(10);
       EXPECT_EQ(s.map.center.get_untracked(), centre);
     }},
    {"a fling at 10000 px/s moves as one at 5000 px/s", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto start = s.map.center.get_untracked();
       // Each run starts from the same centre and ends with `stop_motion`, so the second one
       // inherits neither the position nor the glide of the first. Equal distances after equal
       // time then show that both began at the same speed.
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
    {"a fling glides until it is slower than 2 px/s on screen, at any zoom", 0, 6,
     [](PieceScene& s, MapView& v) {
       v.fling(-1000, 0);  // 1000 * 0.998^(1000 t) px/s: 6.7 after 2.5 s, 0.9 after 3.5 s
       s.frames(150);
       EXPECT_TRUE(v.inner.borrow()->motion.inertia.has_value()) << "still gliding after 2.5 s";
       // 150 + 60 frames make the 3.5 s. At zoom 6 a world unit is 64 px, so 2 px/s is only about
       // 0.03 units a second: a limit kept in world units would end the glide at another time for
       // each zoom.
       s.frames(60);
       EXPECT_FALSE(v.inner.borrow()->motion.inertia.has_value()) << "still gliding after 3.5 s";
     }},
    {"a rotation ending at 4 degrees snaps north, one ending at 7 stays", 0, 3,
     [](PieceScene& s, MapView& v) {
       // The first 4 degrees of a turn are a dead zone taken off the angle, and the bearing moves
       // against the finger. The 40 frames after the end leave time for the snap to north.
       auto rotate = [&](double degrees) {
         v.on_rotate(0, 0, 256, 192);
         v.on_rotate(1, radians(degrees), 256, 192);
         v.on_rotate(2, radians(degrees), 256, 192);
         s.frames(40);
         return s.map.bearing.get_untracked();
       };
       EXPECT_NEAR(rotate(-8), 0, 1e-9);  // bearing 0 - (-8 + 4) = 4
       // This starts from the bearing 0 that the snap above left behind, so the order of the two
       // calls matters: 0 - (-11 + 4) = 7, too far from north to snap.
       EXPECT_NEAR(rotate(-11), 7, 1e-9);
     }},
    {"a rotation by an angle that is no finite number leaves the bearing", 0, 3,
     [](PieceScene& s, MapView& v) {
       const double inf = std::numeric_limits<double>::infinity();
       v.on_rotate(0, 0, 256, 192);
       v.on_rotate(1, radians(30), 256, 192);
       s.frames(2);
       // 30 degrees less the dead zone of 4 gives 26, and the sign turns over.
       ASSERT_NEAR(s.map.bearing.get_untracked(), -26, 1e-9);
       v.on_rotate(1, std::nan(""), 256, 192);
       v.on_rotate(1, inf, 256, 192);
       s.frames(2);
       EXPECT_NEAR(s.map.bearing.get_untracked(), -26, 1e-9);
       // An end with an infinite angle must still close the gesture with the last good bearing.
       // -26 is too far from north to snap, so any change here would come from the bad angle.
       v.on_rotate(2, -inf, 256, 192);
       s.frames(40);
       EXPECT_NEAR(s.map.bearing.get_untracked(), -26, 1e-9) << "not snapped north";
     }},
    {"a rotation inside the dead zone leaves the bearing", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.on_rotate(0, 0, 256, 192);
       v.on_rotate(1, radians(3), 256, 192);
       s.frames(2);
       EXPECT_EQ(s.map.bearing.get_untracked(), 0);
       // The dead zone is subtracted, not just waited out, so the bearing grows from 0 without a
       // jump once the angle passes 4 degrees: 10 - 4 = 6.
       v.on_rotate(1, radians(10), 256, 192);
       s.frames(2);
       EXPECT_NEAR(s.map.bearing.get_untracked(), -6, 1e-9);
     }},
    {"a fly-to from longitude 170 to -170 crosses east", 170, 3,
     [](PieceScene& s, MapView& v) {
       // East is 20 degrees across the antimeridian, west would be 340 across the whole map. On
       // the short way the longitude is never nearer to 0 than 170, which the loop checks on each
       // frame. 70 frames outlast the flight's 60.
       v.fly_to(orv_piece_map::camera::Camera::make(-170, 0, 3, 0, PieceScene::kWidth, PieceScene::kHeight), 1.0);
       for (int i = 0; i < 70; ++i) {
         s.frames(1);
         EXPECT_GE(std::abs(s.map.center.get_untracked().lon), 170 - 1e-9) << "frame " << i;
       }
       EXPECT_NEAR(s.map.center.get_untracked().lon, -170, 1e-9);
     }},
    {"a flight's camera reaches the signals on every frame of it, not every other one", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.fly_to(v.camera().zoomed_about(6, {100, 80}), 1.0);
       s.frames(2);  // the first frame starts the flight's clock
       int moved = 0;
       // 2 + 50 frames stay inside the 60 of the one-second flight, so the zoom has to differ
       // after every single one. Signals written on every other frame would count to about 25.
       for (int i = 0; i < 50; ++i) {
         const double zoom = s.map.zoom.get_untracked();
         s.frames(1);
         moved += s.map.zoom.get_untracked() != zoom;
       }
       EXPECT_EQ(moved, 50);
       // This brings the total to 72 frames, past the end of the flight, so the exact target zoom
       // must be in the signal.
       s.frames(20);
       EXPECT_EQ(s.map.zoom.get_untracked(), 6);
       EXPECT_FALSE(v.inner.borrow()->motion.commit.has_value()) << "the commit ends once nothing is left to write";
     }},
    {"a fit asked for during a flight after a resize fits the canvas as it is now", 0, 3,
     [](PieceScene& s, MapView&) {
       s.map.fit_bounds(10, 10, 20, 20, 0);
       s.frames(10);
       // The resize falls between the two requests, so the second must be fitted with the new size
       // even though the first was worked out for the old one.
       s.resize(300, 520);
       s.map.fit_bounds(-30, -10, 40, 30, 24);
       s.frames(90);
       const auto fitted = orv_piece_map::camera::Camera::fit(-30, -10, 40, 30, 300, 520, 24);
       EXPECT_NEAR(s.map.zoom.get_untracked(), fitted.zoom, 1e-9) << "not the zoom for the old 512 by 384";
       EXPECT_NEAR(s.map.center.get_untracked().lat, fitted.lat, 1e-9);
     }},
    {"a fit asked for while the canvas has no size waits for the canvas", 0, 3,
     [](PieceScene& s, MapView&) {
       s.resize(0, 0);
       s.map.fit_bounds(-30, -10, 40, 30, 24);
       // The request is neither dropped nor answered with a camera for an empty canvas; it waits.
       // The resize below gives it a size, and only then does the zoom change.
       s.frames(90);
       EXPECT_EQ(s.map.zoom.get_untracked(), 3) << "nothing to fit into";
       s.resize(300, 520);
       s.frames(90);
       const auto fitted = orv_piece_map::camera::Camera::fit(-30, -10, 40, 30, 300, 520, 24);
       EXPECT_NEAR(s.map.zoom.get_untracked(), fitted.zoom, 1e-9) << "not the whole world";
       EXPECT_NEAR(s.map.center.get_untracked().lat, fitted.lat, 1e-9);
     }},
    {"a tap during a flight after a resize names the pin drawn under it", 0, 3,
     [](PieceScene& s, MapView& v) {
       ASSERT_TRUE(s.settle([&] { return v.inner.borrow()->style != nullptr; })) << "pins are drawn over a style";
       const auto id = s.map.add_marker({.title = "Here", .lon = 10, .lat = 0});
       v.fly_to(orv_piece_map::camera::Camera::make(10, 0, 4, 0, PieceScene::kWidth, PieceScene::kHeight), 3.0);
       // 10 + 20 frames are 0.5 s of a 3 s flight, so the canvas changes its shape while the
       // camera is moving. The tap has to be matched with the camera for the new size, since that
       // is the one the pin was last drawn with.
       s.frames(10);
       s.resize(900, 200);
       s.frames(20);
       ASSERT_TRUE(v.inner.borrow()->motion.flight.has_value()) << "still flying";
       const auto head = pin_head_centre(s);
       ASSERT_TRUE(head.has_value());
       v.on_tap(head->first, head->second);
       s.frames(30);
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value());
       EXPECT_EQ(tap->marker, std::optional(id));
     }},
    {"a tap on a pin during a glide names that pin and the place tapped, not what glided under it", 0, 3,
     [](PieceScene& s, MapView& v) {
       ASSERT_TRUE(s.settle([&] { return v.inner.borrow()->style != nullptr; })) << "pins are drawn over a style";
       const auto id = s.map.add_marker({.title = "Here", .lon = 0, .lat = 0});
       v.fling(-2000, 0);
       s.frames(3);
       // The camera is kept from the moment of the tap. In the half second until the tap is
       // confirmed the glide carries the map on by hundreds of pixels, so reading the position or
       // the marker at confirmation would give another place and miss the pin.
       const Camera seen = v.camera();
       const auto head = pin_head_centre(s);
       ASSERT_TRUE(head.has_value());
       v.on_tap(head->first, head->second);
       s.frames(30);
       ASSERT_TRUE(v.inner.borrow()->motion.inertia.has_value()) << "still gliding when the tap is confirmed";
       const auto tap = s.map.tapped.get_untracked();
       ASSERT_TRUE(tap.has_value());
       EXPECT_EQ(tap->marker, std::optional(id));
       const auto world = seen.screen_to_world({head->first, head->second});
       EXPECT_NEAR(tap->lon, orv_piece_map::world_to_lonlat(world.x, world.y).lon, 1e-9);
     }},
    {"a camera request of infinite duration jumps instead of flying for ever", 0, 3,
     [](PieceScene& s, MapView& v) {
       s.map.camera_request.set(
           orv_piece_map::CameraRequest{orv_piece_map::FlyTo{20, 10, 5, std::nullopt}, INFINITY, 1});
       // Two frames are enough for a jump to reach the signals. A flight with an infinite duration
       // would make no progress from frame to frame and would never clear itself.
       s.frames(2);
       EXPECT_EQ(s.map.center.get_untracked(), (orv_piece_map::LonLat{20, 10}));
       EXPECT_EQ(s.map.zoom.get_untracked(), 5);
       EXPECT_FALSE(v.inner.borrow()->motion.flight.has_value());
     }},
};

using PanEvent = MapView::PanEvent;
using orv_piece_map::camera::ScreenPoint;

// The world point under a screen point of the view's current camera.
orv_piece_map::WorldPoint world_under(MapView& v, ScreenPoint p) { return v.camera().screen_to_world(p); }

// The tolerance is in world units, of which the whole world is 512 wide. At zoom 3 one unit is 8
// px, so it is far below a pixel.
void expect_same_world(orv_piece_map::WorldPoint a, orv_piece_map::WorldPoint b) {
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
}

// Gesture times (the pinch's velocity, the tap-drag window) are the
// process's monotonic clock, not frame time: the cases sleep where the
// gaps between events matter.
void pause_for(std::chrono::milliseconds gap) { std::this_thread::sleep_for(gap); }

// A pinch that grows by 1.2x every 10 ms over three steps, about (100, 80).
void quick_pinch(PieceScene& s, MapView& v) {
  // The scales count from the pinch's start, so the end at 1.728 is 1.2 cubed and the whole pinch
  // zooms in by log2(1.728), about 0.79 levels. Each 10 ms step is 0.26 levels, some 26 a second,
  // far above the limit of 6 that the momentum test names, which leaves room for sleeps that run
  // long.
  v.on_pinch(1, 100, 80, 0);
  s.frames(1);
  for (double scale : {1.2, 1.44}) {
    pause_for(10ms);
    v.on_pinch(scale, 100, 80, 1);
    s.frames(1);
  }
  pause_for(10ms);
  v.on_pinch(1.728, 100, 80, 2);
  s.frames(1);
}

bool momentum_running(MapView& v) { return v.inner.borrow()->motion.momentum.has_value(); }

const GestureCase kZoomGestures[] = {
    {"a pinch or a rotation about no finite point turns about the view's centre", 30, 3,
     [](PieceScene& s, MapView& v) {
       const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
       const auto centre = s.map.center.get_untracked();
       // One coordinate that is not finite is enough to give up the whole point, so each call
       // spoils a different one. The scale itself is good: 2 still adds one level, from 3 to 4.
       // The start at longitude 30 would show a centre that had been reset to 0.
       v.on_pinch(1, nan, 80, 0);
       v.on_pinch(2, inf, nan, 1);
       v.on_pinch(2, nan, -inf, 2);
       s.frames(30);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 4, 1e-9);
       EXPECT_NEAR(s.map.center.get_untracked().lon, centre.lon, 1e-9);
       EXPECT_NEAR(s.map.center.get_untracked().lat, centre.lat, 1e-9);
       v.on_rotate(0, 0, nan, nan);
       v.on_rotate(1, radians(30), nan, inf);
       v.on_rotate(2, radians(30), nan, inf);
       s.frames(30);
       EXPECT_NEAR(s.map.bearing.get_untracked(), -26, 1e-9);
       EXPECT_NEAR(s.map.center.get_untracked().lon, centre.lon, 1e-9);
       EXPECT_NEAR(s.map.center.get_untracked().lat, centre.lat, 1e-9);
     }},
    {"a slow pinch to twice the scale zooms in one level about its centre, without momentum", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto anchor = world_under(v, {100, 80});
       v.on_pinch(1, 100, 80, 0);
       s.frames(1);
       v.on_pinch(1.5, 100, 80, 1);
       s.frames(10);
       v.on_pinch(2, 100, 80, 1);
       s.frames(20);
       // Frames pass without real time, and the pinch's speed is measured in real time. This sleep
       // puts the last change of scale more than 0.1 s before the end, so no speed is left to
       // carry on.
       pause_for(150ms);
       v.on_pinch(2, 100, 80, 2);
       EXPECT_FALSE(momentum_running(v)) << "no zoom change in the last 0.1 s";
       s.frames(30);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 4, 1e-9);
       expect_same_world(world_under(v, {100, 80}), anchor);
     }},
    {"a quick pinch carries on zooming about its centre, slowing, and stops", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto anchor = world_under(v, {100, 80});
       quick_pinch(s, v);
       const double released = 3 + std::log2(1.728);
       EXPECT_NEAR(s.map.zoom.get_untracked(), released, 1e-9);
       ASSERT_TRUE(momentum_running(v));
       // At 6 levels a second, decaying by 0.992 per ms, five frames add about 0.36 levels and the
       // next five about 0.19. The whole run adds 6 / 8.03, or 0.75, which lies between the bounds
       // of 0.5 and 1.2 below.
       s.frames(5);
       const double early = s.map.zoom.get_untracked() - released;
       s.frames(5);
       const double later = s.map.zoom.get_untracked() - released - early;
       EXPECT_GT(early, 0.2);
       EXPECT_LT(later, early) << "the momentum decays";
       s.frames(120);
       EXPECT_FALSE(momentum_running(v));
       const double end = s.map.zoom.get_untracked();
       EXPECT_GT(end, released + 0.5);
       EXPECT_LT(end, released + 1.2) << "6 levels/s at most, decaying by 0.992 per ms";
       expect_same_world(world_under(v, {100, 80}), anchor);
       s.frames(10);
       EXPECT_EQ(s.map.zoom.get_untracked(), end);
     }},
    {"a pinch scale that is not a number counts as the smallest scale", 0, 21.5,
     [](PieceScene& s, MapView& v) {
       v.on_pinch(1, 100, 80, 0);
       s.frames(1);
       v.on_pinch(std::nan(""), 100, 80, 1);
       s.frames(1);
       // log2(1e-6) is about -19.9, which takes 21.5 down to 1.57. The case starts near the upper
       // limit so that the result is still a valid zoom and no limit hides it.
       EXPECT_NEAR(s.map.zoom.get_untracked(), 21.5 + std::log2(1e-6), 1e-9);
       v.on_pinch(1, 100, 80, 2);
       s.frames(60);
     }},
    {"a pinch spread to an infinite scale zooms all the way in about its centre", 10, 3,
     [](PieceScene& s, MapView& v) {
       const auto under = world_under(v, {100, 80});
       v.on_pinch(1, 100, 80, 0);
       v.on_pinch(INFINITY, 100, 80, 1);
       s.frames(1);
       // The zoom stops exactly at the upper limit of 22, and the point under the fingers has to
       // be held for that limited zoom, not for the infinite one asked for.
       EXPECT_EQ(s.map.zoom.get_untracked(), 22);
       expect_same_world(world_under(v, {100, 80}), under);
     }},
    {"a pan start stops the zoom momentum", 0, 3,
     [](PieceScene& s, MapView& v) {
       quick_pinch(s, v);
       s.frames(3);
       // A PanEvent lists the position, the translation since the start, the phase and, where
       // given, the velocity at release.
       v.on_pan(PanEvent{300, 300, 0, 0, 0});
       EXPECT_FALSE(momentum_running(v));
       // One frame lets the camera as it was when the momentum stopped reach the signal; the ten
       // after it must then change nothing.
       s.frames(1);
       const double stopped = s.map.zoom.get_untracked();
       s.frames(10);
       EXPECT_EQ(s.map.zoom.get_untracked(), stopped);
     }},
    {"a pinch begun during a fling stops the glide and zooms about its centre", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.fling(-3000, 0);
       s.frames(2);
       v.on_pinch(1, 100, 80, 0);
       EXPECT_FALSE(v.inner.borrow()->motion.inertia.has_value());
       // The anchor is read anew for each step, so each one is checked by itself. The repeated 2.0
       // adds no zoom because scales count from the start, and the end is at 3 + log2(2) = 4.
       for (double scale : {1.5, 2.0, 2.0}) {
         s.frames(1);
         const auto anchor = world_under(v, {100, 80});
         v.on_pinch(scale, 100, 80, 1);
         s.frames(1);
         expect_same_world(world_under(v, {100, 80}), anchor);
       }
       EXPECT_NEAR(s.map.zoom.get_untracked(), 4, 1e-9);
       const auto settled = s.map.center.get_untracked();
       s.frames(3);
       EXPECT_EQ(s.map.center.get_untracked().lon, settled.lon) << "nothing glides on";
     }},
    {"a pinch begun during zoom momentum or a flight stops it", 0, 3,
     [](PieceScene& s, MapView& v) {
       quick_pinch(s, v);
       ASSERT_TRUE(momentum_running(v));
       v.on_pinch(1, 100, 80, 0);
       EXPECT_FALSE(momentum_running(v));
       // The first pinch is ended at scale 1, which leaves the zoom alone, so that the next start
       // is a new gesture meeting only the flight.
       v.on_pinch(1, 100, 80, 2);
       v.fly_to(v.camera().zoomed_about(8, {100, 80}), 1.0);
       s.frames(3);
       v.on_pinch(1, 100, 80, 0);
       EXPECT_FALSE(v.inner.borrow()->motion.flight.has_value());
       v.on_pinch(1, 100, 80, 2);
     }},
    {"a pinch whose began was missed zooms from the current camera and leaves no momentum", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto anchor = world_under(v, {100, 80});
       // Without a start there is no camera to count the scale from, so each change is applied to
       // the current one: 3 to 4, then 4 to 5 with the same scale of 2. The end's scale of 4 is
       // not applied at all, or the zoom would go on to 7.
       v.on_pinch(2, 100, 80, 1);
       s.frames(1);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 4, 1e-9);
       pause_for(10ms);
       v.on_pinch(2, 100, 80, 1);
       s.frames(1);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 5, 1e-9) << "each change zooms from the camera";
       pause_for(10ms);
       v.on_pinch(4, 100, 80, 2);
       EXPECT_FALSE(momentum_running(v)) << "no samples were taken";
       s.frames(10);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 5, 1e-9) << "an unmatched end keeps the zoom";
       expect_same_world(world_under(v, {100, 80}), anchor);
     }},
    {"zoom momentum stops at the zoom limit", 0, 21.5,
     [](PieceScene& s, MapView& v) {
       // The pinch alone asks for 21.5 + 0.79 = 22.29, over the limit of 22, so there is nothing
       // left for momentum to do and it must not stay stored.
       quick_pinch(s, v);
       s.frames(30);
       EXPECT_EQ(s.map.zoom.get_untracked(), 22);
       EXPECT_FALSE(momentum_running(v));
     }},
    {"dragging down 240 px after a tap zooms out two levels about the tap, and writes no tap", 0, 5,
     [](PieceScene& s, MapView& v) {
       const auto anchor = world_under(v, {200, 150});
       v.on_tap(200, 150);
       s.frames(6);
       v.on_pan(PanEvent{205, 150, 0, 0, 0});
       // 120 px of downward drag are one level out, so 240 px are two. The drag starts 5 px beside
       // the tap, and the point held still is the one under the tap, not under the finger.
       v.on_pan(PanEvent{205, 270, 0, 120, 1});
       s.frames(1);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 4, 1e-9);
       v.on_pan(PanEvent{205, 390, 0, 240, 2, 0, 3000});
       s.frames(1);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 3, 1e-9);
       expect_same_world(world_under(v, {200, 150}), anchor);
       EXPECT_FALSE(v.inner.borrow()->motion.inertia.has_value()) << "the drag's release is no fling";
       // The half second is there for the first tap: it became part of the drag and must not be
       // confirmed afterwards.
       s.frames(30);
       EXPECT_EQ(s.map.tapped.get_untracked(), std::nullopt);
     }},
    {"a tap-drag by a translation that is no number leaves the zoom", 0, 5,
     [](PieceScene& s, MapView& v) {
       v.on_tap(200, 150);
       s.frames(6);
       v.on_pan(PanEvent{205, 150, 0, 0, 0});
       v.on_pan(PanEvent{205, 270, 0, 120, 1});
       s.frames(1);
       ASSERT_NEAR(s.map.zoom.get_untracked(), 4, 1e-9);
       v.on_pan(PanEvent{205, 270, 0, std::nan(""), 1});
       s.frames(2);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 4, 1e-9) << "not out to the whole world";
       // The translation is the total since the drag began, so after the bad event the next good
       // one gives the full two levels, 5 - 240 / 120 = 3, with nothing lost.
       v.on_pan(PanEvent{205, 390, 0, 240, 2});
       s.frames(2);
       EXPECT_NEAR(s.map.zoom.get_untracked(), 3, 1e-9) << "the drag goes on";
     }},
    {"a drag starting 0.6 s after a tap, or 40 px from it, pans instead", 0, 5,
     [](PieceScene& s, MapView& v) {
       auto drag_after_tap = [&](std::chrono::milliseconds gap, double start_x) {
         v.on_tap(200, 150);
         // These six frames move only the frame clock. The tap-drag window runs on real time, so
         // the gap itself has to be slept.
         s.frames(6);
         pause_for(gap);
         const auto centre = s.map.center.get_untracked();
         v.on_pan(PanEvent{start_x, 150, 0, 0, 0});
         v.on_pan(PanEvent{start_x, 270, 0, 120, 1});
         v.on_pan(PanEvent{start_x, 270, 0, 120, 2});
         s.frames(1);
         EXPECT_EQ(s.map.zoom.get_untracked(), 5);
         EXPECT_GT(s.map.center.get_untracked().lat, centre.lat) << "dragging down moves the centre north";
         // The half second of frames lets the tap of this round be confirmed, so that it cannot
         // pair with the tap that opens the next round at the same place.
         s.frames(30);
       };
       // Each call breaks one condition only: the first is at the tapped point but too late, the
       // second is in time but 40 px away.
       drag_after_tap(600ms, 200);
       drag_after_tap(0ms, 240);
     }},
    {"with zoom gestures off pinches and tap-drags leave the zoom", 0, 5,
     [](PieceScene& s, MapView& v) {
       s.map.gestures.set({.pan = true, .zoom = false, .rotate = true});
       quick_pinch(s, v);
       v.on_tap(200, 150);
       s.frames(6);
       v.on_pan(PanEvent{200, 150, 0, 0, 0});
       v.on_pan(PanEvent{200, 270, 0, 120, 2});
       s.frames(30);
       EXPECT_EQ(s.map.zoom.get_untracked(), 5);
     }},
};

const GestureCase kPanGestures[] = {
    {"scrolling pans by each delta and ends in a fling", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto start = v.camera();
       // Scroll events carry the step since the last event, unlike a pan's running total, and the
       // step of the start event counts as well: 10 + 20 = 30 px, then 35 with the end's 5.
       v.on_scroll(-10, 0, 0, 0, 0);
       v.on_scroll(-20, 0, 1, 0, 0);
       s.frames(1);
       EXPECT_NEAR(s.map.center.get_untracked().lon, start.panned_by(-30, 0).lon, 1e-9);
       v.on_scroll(-5, 0, 2, -1000, 0);
       s.frames(1);
       const double released = s.map.center.get_untracked().lon;
       EXPECT_NEAR(released, start.panned_by(-35, 0).lon, 1e-9);
       ASSERT_TRUE(v.inner.borrow()->motion.inertia.has_value());
       s.frames(5);
       EXPECT_GT(s.map.center.get_untracked().lon, released) << "the fling carries on east";
       v.on_scroll(0, 0, 0, 0, 0);
       EXPECT_FALSE(v.inner.borrow()->motion.inertia.has_value()) << "a scroll start stops it";
     }},
    {"with pan gestures off scrolls and pans move nothing", 0, 3,
     [](PieceScene& s, MapView& v) {
       s.map.gestures.set({.pan = false, .zoom = true, .rotate = true});
       const auto centre = s.map.center.get_untracked();
       v.on_scroll(-10, 0, 0, 0, 0);
       // The release speed is well above what starts a fling, here and in the pan below, so the
       // switch has to stop the fling as well as the movement.
       v.on_scroll(-10, 0, 2, -3000, 0);
       v.on_pan(PanEvent{100, 100, 0, 0, 0});
       v.on_pan(PanEvent{150, 100, 50, 0, 2, 3000, 0});
       s.frames(10);
       EXPECT_EQ(s.map.center.get_untracked(), centre);
     }},
    {"a drag that ends without a change moves by the two translations' difference and flings", 0, 3,
     [](PieceScene& s, MapView& v) {
       const auto start = v.camera();
       // The start already carries a translation of 5, which is the base and not a movement: the
       // end at 40 moves the map by 35 px.
       v.on_pan(PanEvent{105, 100, 5, 0, 0});
       v.on_pan(PanEvent{140, 100, 40, 0, 2, 3000, 0});
       // Read from the view's camera, because no frame has yet run to write the signals.
       const double released = v.camera().lon;
       EXPECT_NEAR(released, start.panned_by(35, 0).lon, 1e-9);
       ASSERT_TRUE(v.inner.borrow()->motion.inertia.has_value());
       s.frames(5);
       EXPECT_LT(s.map.center.get_untracked().lon, released) << "the fling carries on west";
     }},
    {"a pan whose translation repeats moves nothing", 0, 3,
     [](PieceScene& s, MapView& v) {
       v.on_pan(PanEvent{100, 100, 0, 0, 0});
       v.on_pan(PanEvent{110, 100, 10, 0, 1});
       s.frames(1);
       const auto moved = s.map.center.get_untracked();
       v.on_pan(PanEvent{110, 100, 10, 0, 1});
       // An end at the same translation of 10 moves by 10 - 10 = 0, and with no release velocity
       // given there is no fling to move the map either.
       v.on_pan(PanEvent{110, 100, 10, 0, 2});
       s.frames(5);
       EXPECT_EQ(s.map.center.get_untracked(), moved);
     }},
    {"a pan or scroll by no number leaves the map where it is", 30, 3,
     [](PieceScene& s, MapView& v) {
       const double nan = std::nan("");
       const auto centre = s.map.center.get_untracked();
       // The bad numbers come in different phases and on both axes. The start at longitude 30
       // matters: a centre that fell back to 0 would go unnoticed on a map already there.
       v.on_scroll(nan, 0, 0, 0, 0);
       v.on_scroll(0, std::numeric_limits<double>::infinity(), 1, 0, 0);
       v.on_pan(PanEvent{100, 100, 0, 0, 0});
       v.on_pan(PanEvent{100, 100, nan, 0, 1});
       s.frames(5);
       EXPECT_EQ(s.map.center.get_untracked(), centre);
     }},
};

void run_gestures(std::span<const GestureCase> cases) {
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own thread, map state and scene, so no motion, marker or waiting tap
    // passes from one to the next.
    on_fresh_thread([&] {
      PieceScene scene(orv_piece_map::MapState::create(c.lon, 0, c.zoom));
      scene.frames(2);
      c.run(scene, *scene.view());
    });
  }
}

TEST(MapMotion, PinchMomentumAndTapDragZoomOnTheFrameClock) { run_gestures(kZoomGestures); }

TEST(MapMotion, ScrollsAndPansOnTheFrameClock) { run_gestures(kPanGestures); }

TEST(MapMotion, GesturesOnTheFrameClock) { run_gestures(kGestures); }

// Until a frame draws a new style, a tap finds none of the old style's
// tiles: read with the new style's layers they would name features of a
// map no longer there.
TEST(MapMotion, ATapAfterTheStyleIsReplacedFindsOnlyWhatTheNewStyleDrew) {
  on_fresh_thread([] {
    // At zoom 2 a tile's square lies just right of and below the centre.
    PieceScene scene(orv_piece_map::MapState::create(0, 0, 2));
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle_painted());
    const double x = PieceScene::kWidth / 2 + 5, y = PieceScene::kHeight / 2 + 5;
    // `tap_at` looks the features up at once, without the wait for a double tap that `on_tap` has,
    // so the lambda can ask between two frames.
    const auto layers = [&] {
      view->tap_at(x, y);
      std::vector<std::string> names;
      for (const auto& feature : view->options.tapped_features.get_untracked()) names.push_back(feature.layer);
      return names;
    };
    ASSERT_EQ(layers(), (std::vector<std::string>{"roads", "water"}));

    std::string next = testing::MapFiles::style();
    // Only the layer's id changes, so the new style draws the same tiles under another name. If
    // the text were not found, `replace` would throw rather than leave the style as it was.
    next.replace(next.find(R"("id": "water")"), std::string_view(R"("id": "water")").size(), R"("id": "shore")");
    view->reset();
    view->load_style(next, std::nullopt);  // an inline style is installed at once
    // A view without a style would find no features either. With the style known to be in place,
    // the empty answer below shows that the old tiles are no longer consulted.
    ASSERT_NE(view->inner.borrow()->style, nullptr);
    EXPECT_TRUE(layers().empty()) << "no frame has drawn the new style yet";

    ASSERT_TRUE(scene.settle_painted());
    EXPECT_EQ(layers(), (std::vector<std::string>{"roads", "shore"}));
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

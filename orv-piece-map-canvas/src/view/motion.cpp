// Gestures and camera motion. Every change is staged as the pending camera
// and written to the signals once per frame; inertia alone writes the
// centre directly. Timing is frame time, so nothing moves without frames.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map/render/feature_query.hpp"
#include "orv/piece_map/render/overlays.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"

namespace orv_piece_map_canvas::view {
namespace {

namespace frame = orv_core::frame;
using orv_piece_map::WorldPoint;
using orv_piece_map::camera::ScreenPoint;
using orv_piece_map::camera::normalize_bearing;

constexpr double kTapConfirm = 0.3;       // seconds of frame time
constexpr double kDoubleTapRadius = 30;   // pixels
constexpr double kDoubleTapZoomTime = 0.3;
constexpr double kDragZoomWindow = 0.5;   // seconds after the first tap
constexpr double kDragZoomPixelsPerLevel = 120;
constexpr double kFlingMinSpeed = 60;     // pixels per second
constexpr double kFlingMaxSpeed = 5000;
constexpr double kRotateDeadZone = 4;     // degrees
constexpr double kNorthSnap = 5;          // degrees
constexpr double kNorthSnapTime = 0.5;

double clamp_zoom_level(double z) { return std::clamp(z, 0.0, 22.0); }

WorldPoint world_of(const Camera& camera) { return orv_piece_map::lonlat_to_world(camera.lon, camera.lat); }

Camera camera_with_zoom(Camera camera, double zoom) {
  return Camera::make(camera.lon, camera.lat, zoom, camera.bearing, camera.width, camera.height);
}

// Keeps the world point under `anchor` while the zoom changes.
Camera zoom_keeping(const Camera& camera, double zoom, ScreenPoint anchor) {
  const WorldPoint w = camera.screen_to_world(anchor);
  return camera_with_zoom(camera, zoom).with_point_at(w, anchor);
}

// A gesture's point that is no finite number would put the whole world
// under it and send the centre to 0, 0: the gesture turns about the view's
// centre instead.
ScreenPoint gesture_point(const Camera& camera, double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) return {x, y};
  return {camera.width / 2, camera.height / 2};
}

using Slot = MotionState::Subscription MotionState::*;

// Replaces the subscription in `slot` with one running `tick` on the
// view's node until it answers finished.
template <class Tick>
void subscribe(MapView& view, Slot slot, Tick tick) {
  auto weak = std::weak_ptr<MapView>(view.shared_from_this());
  auto old = take_slot(view.inner.borrow_mut()->motion.*slot);
  old.reset();
  auto subscription = frame::frame_subscribe(
      view.node.to_word(), [weak, tick = std::move(tick)](const frame::FrameTick& t) mutable {
        const auto v = weak.lock();
        return !v || tick(*v, t.now.as_seconds(), t.delta.as_seconds());
      });
  (view.inner.borrow_mut()->motion.*slot).emplace(std::move(subscription));
}

// Ends the subscription; a callback may end its own while it runs.
void cancel(MapView& view, Slot slot) {
  auto old = take_slot(view.inner.borrow_mut()->motion.*slot);
}

}  // namespace

void MapView::set_camera(const Camera& camera) {
  {
    auto in = inner.borrow_mut();
    in->motion.pending = camera;
    // Before the build no frame ticks on the node: the build starts the commit.
    if (in->motion.commit || node.is_null()) return;
  }
  // The commit stays for one more frame after it wrote: a flight or zoom
  // momentum stages its camera during a frame, and a commit subscribed then
  // would first run a frame later, so that every other frame showed nothing new.
  subscribe(*this, &MotionState::commit, [](MapView& view, double, double) {
    std::optional<Camera> pending;
    {
      auto in = view.inner.borrow_mut();
      std::swap(pending, in->motion.pending);
    }
    if (!pending) {
      cancel(view, &MotionState::commit);
      return true;
    }
    const auto& state = view.options.state;
    state.center.set({pending->lon, pending->lat});
    state.zoom.set(pending->zoom);
    const double bearing = state.bearing.get_untracked();
    if (!(bearing == pending->bearing)) state.bearing.set(pending->bearing);
    return false;
  });
}

void MapView::stop_motion() {
  cancel(*this, &MotionState::inertia);
  cancel(*this, &MotionState::momentum);
  cancel(*this, &MotionState::flight);
}

void MapView::pan_by(double dx, double dy) {
  // A delta that is no finite number would move the centre to 0, 0.
  if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  set_camera(camera().panned_by(dx, dy));
}

void MapView::fly_to(const Camera& target, double seconds) {
  const Camera from = camera();
  stop_motion();
  // An endless flight would never arrive and tick every frame for good.
  if (!(seconds > 0) || std::isinf(seconds) ||
      (target.lon == from.lon && target.lat == from.lat && target.zoom == from.zoom &&
       target.bearing == from.bearing)) {
    set_camera(target);
    return;
  }
  const WorldPoint a = world_of(from);
  WorldPoint b = world_of(target);
  if (std::abs(b.x - a.x) > 256) b.x += b.x > a.x ? -512 : 512;  // the shorter way around
  const double dist = std::hypot(b.x - a.x, b.y - a.y);
  double arc = 0;
  if (dist > 0) {
    const double fit = std::log2(std::min(from.width, from.height) / dist);
    arc = std::clamp(std::min(from.zoom, target.zoom) - fit, 0.0, 6.0);
    if (!std::isfinite(arc)) arc = 0;
  }
  const double turn = normalize_bearing(target.bearing - from.bearing);
  std::optional<double> start;
  subscribe(*this, &MotionState::flight, [=](MapView& view, double now, double) mutable {
    if (!start) start = now;
    const double p = std::clamp((now - *start) / seconds, 0.0, 1.0);
    if (p >= 1) {
      cancel(view, &MotionState::flight);
      view.set_camera(target);
      return true;
    }
    const double e = p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    const auto centre = orv_piece_map::world_to_lonlat(a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e);
    const double zoom = from.zoom + (target.zoom - from.zoom) * e - arc * std::sin(std::numbers::pi * e);
    view.set_camera(Camera::make(centre.lon, centre.lat, zoom, normalize_bearing(from.bearing + turn * e), from.width,
                                 from.height));
    return false;
  });
}

void MapView::fling(double vx, double vy) {
  const double speed = std::hypot(vx, vy);
  if (!(speed >= kFlingMinSpeed)) return;
  const Camera from = camera();
  const WorldPoint a = world_of(from);
  const WorldPoint b = world_of(from.panned_by(vx * 0.001, vy * 0.001));
  double dx = b.x - a.x, dy = b.y - a.y;
  if (std::abs(dx) > 256) dx += dx > 0 ? -512 : 512;
  const double factor = std::min(kFlingMaxSpeed / speed, 1.0) / 0.001;
  double ux = dx * factor, uy = dy * factor;
  const double scale = std::exp2(from.zoom);
  subscribe(*this, &MotionState::inertia, [=](MapView& view, double, double dt) mutable {
    if (!(dt > 0)) return false;
    const double decay = std::pow(0.998, 1000 * dt);
    ux *= decay;
    uy *= decay;
    if (std::hypot(ux, uy) * scale < 2) {
      cancel(view, &MotionState::inertia);
      return true;
    }
    const auto centre = view.options.state.center.get_untracked();
    const WorldPoint w = orv_piece_map::lonlat_to_world(centre.lon, centre.lat);
    const auto moved = orv_piece_map::world_to_lonlat(w.x + ux * dt, w.y + uy * dt);
    view.options.state.center.set(orv_piece_map::normalize_lonlat(moved.lon, moved.lat));
    return false;
  });
}

void MapView::zoom_momentum(double zoom, double time) {
  double v = 0;
  ScreenPoint anchor;
  {
    auto in = inner.borrow_mut();
    auto& pinch = in->motion.pinch;
    pinch.tracker.add_sample(time, {zoom, 0});
    v = pinch.tracker.velocity(time).x;
    pinch.tracker.reset();
    anchor = pinch.anchor;
  }
  if (!(std::abs(v) >= 0.4)) return;
  v = std::clamp(v, -6.0, 6.0);
  subscribe(*this, &MotionState::momentum, [=](MapView& view, double, double dt) mutable {
    if (!(dt > 0)) return false;
    v *= std::pow(0.992, 1000 * dt);
    const Camera current = view.camera();
    const double z = clamp_zoom_level(current.zoom + v * dt);
    if (std::abs(v) < 0.02 || z == current.zoom) {
      cancel(view, &MotionState::momentum);
      return true;
    }
    view.set_camera(zoom_keeping(current, z, anchor));
    return false;
  });
}

void MapView::on_tap(double x, double y) {
  // No place on the map is under it, and it is no first tap of a pair.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  bool is_double = false;
  {
    auto in = inner.borrow_mut();
    auto& first = in->motion.first_tap;
    if (in->motion.tap_confirm)
      is_double = first.set && std::hypot(first.x - x, first.y - y) <= kDoubleTapRadius;
  }
  cancel(*this, &MotionState::tap_confirm);
  inner.borrow_mut()->motion.first_tap = {!is_double, x, y, gesture_clock()};
  options.interacted.set(true);
  if (is_double && options.state.gestures.get_untracked().zoom) {
    const Camera current = camera();
    const double z = clamp_zoom_level(std::round(current.zoom + 1));
    fly_to(zoom_keeping(current, z, {x, y}), kDoubleTapZoomTime);
    return;
  }
  double elapsed = 0;
  subscribe(*this, &MotionState::tap_confirm, [=, seen = seen_map()](MapView& view, double, double dt) mutable {
    elapsed += dt;
    if (elapsed < kTapConfirm) return false;
    cancel(view, &MotionState::tap_confirm);
    view.tap_at(x, y, seen);
    return true;
  });
}

MapView::SeenMap MapView::seen_map() const {
  SeenMap seen{camera(), nullptr, {}};
  const auto in = inner.borrow();
  seen.style = in->style;
  seen.tiles = in->placed_tiles;
  return seen;
}

void MapView::tap_at(double x, double y) { tap_at(x, y, seen_map()); }

void MapView::tap_at(double x, double y, const SeenMap& seen) {
  const Camera& current = seen.camera;
  // A tap on a copy of the world beyond the antimeridian names the place in this one.
  const WorldPoint world = current.screen_to_world({x, y});
  const auto unwrapped = orv_piece_map::world_to_lonlat(world.x, world.y);
  const auto point = orv_piece_map::normalize_lonlat(unwrapped.lon, unwrapped.lat);
  const auto& state = options.state;
  if (const auto marker = orv_piece_map::render::marker_at(current, state.markers.get_untracked(), x, y)) {
    options.tapped_features.set({});
    state.tapped.set(orv_piece_map::MapTap{marker, x, y, point.lon, point.lat});
    return;
  }
  std::vector<RenderedFeature> features;
  if (seen.style) features = orv_piece_map::render::query_features(*seen.style, current, seen.tiles, x, y);
  options.tapped_features.set(std::move(features));
  state.tapped.set(orv_piece_map::MapTap{std::nullopt, x, y, point.lon, point.lat});
}

bool MapView::drag_zoom(const PanEvent& event) {
  if (event.phase == 0) {
    bool start = false;
    {
      auto in = inner.borrow_mut();
      const auto& first = in->motion.first_tap;
      start = first.set && gesture_clock() - first.time <= kDragZoomWindow &&
              std::hypot(event.x - event.tx - first.x, event.y - event.ty - first.y) <= kDoubleTapRadius &&
              options.state.gestures.get_untracked().zoom;
      in->motion.drag_zoom.active = false;
    }
    if (!start) return false;
    cancel(*this, &MotionState::tap_confirm);
    stop_motion();
    const double zoom = camera().zoom;
    auto in = inner.borrow_mut();
    in->motion.first_tap.set = false;
    in->motion.drag_zoom = {true, zoom, {in->motion.first_tap.x, in->motion.first_tap.y}};
    return true;
  }
  MotionState::DragZoom drag;
  {
    auto in = inner.borrow_mut();
    drag = in->motion.drag_zoom;
    if (!drag.active) return false;
    if (event.phase == 2) in->motion.drag_zoom.active = false;
  }
  const double z = clamp_zoom_level(drag.start_zoom - event.ty / kDragZoomPixelsPerLevel);
  // A translation that is no number would zoom out to the whole world.
  if (!std::isnan(z)) set_camera(zoom_keeping(camera(), z, drag.anchor));
  return true;
}

void MapView::on_pan(const PanEvent& event) {
  if (drag_zoom(event)) return;
  if (!options.state.gestures.get_untracked().pan) return;
  options.interacted.set(true);
  double dx = 0, dy = 0;
  {
    auto in = inner.borrow_mut();
    dx = event.tx - in->motion.pan_tx;
    dy = event.ty - in->motion.pan_ty;
    in->motion.pan_tx = event.tx;
    in->motion.pan_ty = event.ty;
  }
  if (event.phase == 0) {
    stop_motion();
    return;
  }
  pan_by(dx, dy);
  if (event.phase == 2) fling(event.vx, event.vy);
}

void MapView::on_scroll(double dx, double dy, std::uint8_t phase, double vx, double vy) {
  if (!options.state.gestures.get_untracked().pan) return;
  options.interacted.set(true);
  if (phase == 0) stop_motion();
  pan_by(dx, dy);
  if (phase == 2) fling(vx, vy);
}

void MapView::on_pinch(double scale, double x, double y, std::uint8_t phase) {
  if (!options.state.gestures.get_untracked().zoom) return;
  options.interacted.set(true);
  const double now = gesture_clock();
  const Camera current = camera();
  const ScreenPoint centre = gesture_point(current, x, y);
  // Written as a comparison so that a NaN scale counts as the smallest too.
  const double step = std::log2(scale > 0.000001 ? scale : 0.000001);
  double z = current.zoom;
  if (phase == 0) stop_motion();
  {
    auto in = inner.borrow_mut();
    auto& pinch = in->motion.pinch;
    pinch.anchor = centre;
    if (phase == 0) {
      pinch.active = true;
      pinch.start_zoom = z;
      pinch.tracker.reset();
      pinch.tracker.add_sample(now, {z, 0});
    } else if (phase == 1) {
      z = (pinch.active ? pinch.start_zoom : current.zoom) + step;
      if (pinch.active) pinch.tracker.add_sample(now, {z, 0});
    } else if (pinch.active) {
      z = pinch.start_zoom + step;
      pinch.active = false;
    }
  }
  set_camera(current.zoomed_about(z, centre));
  if (phase == 2) zoom_momentum(z, now);
}

void MapView::on_rotate(std::uint8_t phase, double radians, double x, double y) {
  if (!options.state.gestures.get_untracked().rotate) return;
  options.interacted.set(true);
  const Camera current = camera();
  auto rotation = inner.borrow()->motion.rotation;
  if (phase == 0) {
    inner.borrow_mut()->motion.rotation = {true, false, current.bearing};
    return;
  }
  const double a = radians * 180.0 / std::numbers::pi;
  const double f = a >= 0 ? a - kRotateDeadZone : a + kRotateDeadZone;
  // An angle that is no finite number would turn the map to north: the
  // bearing stays where it is.
  const bool turns = std::isfinite(a);
  double bearing = current.bearing;
  if (phase == 1) {
    if (!turns) return;
    if (!rotation.tracking) {
      bearing = current.bearing - a;
    } else if (rotation.rotating || std::abs(a) >= kRotateDeadZone) {
      if (!rotation.rotating) {
        rotation.rotating = true;
        cancel(*this, &MotionState::inertia);
        cancel(*this, &MotionState::flight);
      }
      bearing = rotation.start_bearing - f;
    } else {
      return;  // still inside the dead zone
    }
  } else {
    if (rotation.tracking && rotation.rotating && turns) bearing = rotation.start_bearing - f;
    rotation.tracking = rotation.rotating = false;
  }
  inner.borrow_mut()->motion.rotation = rotation;
  const Camera turned = current.rotated_about(bearing, gesture_point(current, x, y));
  if (phase == 2 && std::abs(normalize_bearing(bearing)) < kNorthSnap) {
    Camera north = turned;
    north.bearing = 0;
    fly_to(north, kNorthSnapTime);
  } else {
    set_camera(turned);
  }
}

void MapView::apply_camera_request() {
  const auto request = options.state.camera_request.get();
  // Before the piece is built no frame would ever tick on the node; the
  // build applies the request.
  if (!request || node.is_null()) return;
  {
    auto in = inner.borrow_mut();
    if (request->seq == in->motion.applied_request) return;
    // A fit needs the canvas's size: before the first draw, or while the
    // canvas has none, it would fit the bounds into a point and show the
    // whole world. The first draw with a size applies it.
    const bool sized = in->frame_count > 0 && in->viewport_width > 0 && in->viewport_height > 0;
    if (!sized && std::holds_alternative<orv_piece_map::FitBounds>(request->target)) return;
    in->motion.applied_request = request->seq;
  }
  const Camera current = camera();
  Camera target;
  if (const auto* fit = std::get_if<orv_piece_map::FitBounds>(&request->target))
    target = Camera::fit(fit->first.lon, fit->first.lat, fit->second.lon, fit->second.lat, current.width,
                         current.height, fit->padding);
  else {
    const auto& fly = std::get<orv_piece_map::FlyTo>(request->target);
    target = Camera::make(fly.lon, fly.lat, fly.zoom, fly.bearing.value_or(current.bearing), current.width,
                          current.height);
  }
  fly_to(target, request->duration);
}

}  // namespace orv_piece_map_canvas::view

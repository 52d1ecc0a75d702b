#pragma once
// What the gestures and camera animations of a map view keep between
// events: the camera waiting for the next frame's commit, the one-shot and
// running frame subscriptions, and the state of each recogniser.

#include <cstdint>
#include <optional>

#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/gesture/velocity_tracker.hpp"
#include "orv/piece_map/camera/camera.hpp"

namespace orv_piece_map_canvas::view {

// Empties a slot of a move-only value and answers what it held; dropping
// the answer ends a subscription.
template <class T>
std::optional<T> take_slot(std::optional<T>& slot) {
  std::optional<T> out;
  if (slot) {
    out.emplace(std::move(*slot));
    slot.reset();
  }
  return out;
}

struct MotionState {
  using Subscription = std::optional<orv_core::frame::FrameSubscription>;

  // Gesture events of one frame coalesce into one commit of this camera.
  std::optional<orv_piece_map::camera::Camera> pending;
  Subscription commit;
  Subscription inertia, momentum, flight, tap_confirm;

  struct FirstTap {
    bool set = false;
    double x = 0, y = 0, time = 0;
  } first_tap;
  struct DragZoom {
    bool active = false;
    double start_zoom = 0;
    orv_piece_map::camera::ScreenPoint anchor;
  } drag_zoom;
  struct Pinch {
    bool active = false;
    double start_zoom = 0;
    orv_piece_map::camera::ScreenPoint anchor;  // of the zoom momentum
    orv_core::gesture::VelocityTracker tracker;  // (time, zoom) samples
  } pinch;
  struct Rotation {
    bool tracking = false, rotating = false;
    double start_bearing = 0;
  } rotation;
  double pan_tx = 0, pan_ty = 0;  // the last pan translation
  std::uint64_t applied_request = 0;
};

}  // namespace orv_piece_map_canvas::view

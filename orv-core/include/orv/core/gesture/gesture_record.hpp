#pragma once
// What the shell keeps per node on top of the native recognisers: which
// gestures the node listens for, the bookkeeping of the press, tap, double
// tap and pan in progress, and the drag and pan velocity trackers.

#include <array>
#include <cstdint>
#include <optional>

#include "orv/core/gesture/gesture_kind.hpp"
#include "orv/core/gesture/velocity_tracker.hpp"
#include "orv/geometry/point.hpp"

namespace orv_core::gesture {

using orv_geometry::Point;

// Where a pan (drag) stands with respect to the node's allowed axis.
enum class PanState : std::uint8_t { idle = 0, undecided = 1, active = 2, rejected = 3 };

struct GestureRecord {
  // --- what the node listens for ---
  bool tap_listened = false;         // Tap
  bool long_press = false;           // LongPress
  bool double_tap = false;           // DoubleTap switched on
  bool double_tap_listened = false;  // a DoubleTap listener exists
  bool press_reports = false;        // Press
  bool touch_reports = false;        // Touches
  bool drag_enabled = false;         // Drag
  DragAxis axis = DragAxis::Free;
  std::array<std::uint8_t, 10> options{};  // the option byte each kind was enabled with

  // --- press and long press ---
  bool down = false;
  Point down_position;
  bool moved = false;
  bool long_press_fired = false;
  std::uint64_t long_press_id = 0;  // 0: none armed
  double last_release = 0;
  double taps_suppressed_until = 0;  // 0: none
  std::uint64_t timer_counter = 0;

  // --- taps ---
  bool pending_tap = false;
  Point pending_position;
  double pending_time = 0;
  std::uint64_t pending_id = 0;
  bool last_tap = false;
  Point last_tap_position;
  double last_tap_time = 0;

  // --- pan (tag 22) axis decision ---
  PanState pan_state = PanState::idle;
  Point pan_start_position;
  Point pan_start_translation;

  // --- velocity ---
  VelocityTracker drag_samples;
  VelocityTracker pan_samples;
  Point pan_translation;  // accumulated since the pan began
  std::optional<Point> drag_velocity_report;
  std::optional<Point> pan_velocity_report;
  Point drag_velocity;
  Point pan_velocity;

  std::uint64_t next_timer_id() { return ++timer_counter; }
};

}  // namespace orv_core::gesture

/*
 * Keeps a record per node of the gestures it was configured for and of its pan and drag
 * velocities. A tracked update adds a position to the record's samples and stores the resulting
 * velocity, which gesture_velocity hands out later. A native velocity report has to arrive before
 * the ended update it belongs to, because the next update of the same kind uses it up.
 */
#include "orv/core/gesture/gesture_state.hpp"

#include <optional>
#include <utility>

#include "gesture/pan_phase.hpp"

namespace orv_core::gesture {
namespace {

// One velocity update: the report the native side sent since the last
// update counts only for the ended phase; any update discards it.
void track(VelocityTracker& samples, std::optional<Point>& report, Point& velocity,
           std::uint8_t phase, double time, Point position) {
  samples.add_sample(time, position);
  const std::optional<Point> reported = std::exchange(report, std::nullopt);
  // Without a report the samples decide: translations of x 0 at 0 s and 30 at 0.05 s give 600 per
  // second.
  velocity = phase == kEnded && reported ? *reported : samples.velocity(time);
}

}  // namespace

void GestureState::configure_gesture(std::uint64_t node, GestureKind kind, std::uint8_t option) {
  GestureRecord& record = entry(node);
  switch (kind) {
    case GestureKind::Tap: record.tap_listened = true; break;
    case GestureKind::Drag: record.drag_enabled = true; break;
    case GestureKind::LongPress: record.long_press = true; break;
    // recognize_tap looks for double taps only when both flags are set; with tap_listened set as
    // well, it holds single taps back for the tap window.
    case GestureKind::DoubleTap: record.double_tap = record.double_tap_listened = true; break;
    case GestureKind::Press: record.press_reports = true; break;
    case GestureKind::Touches: record.touch_reports = true; break;
    default: break;  // recognised natively; the record only has to exist
  }
  record.options[static_cast<std::uint8_t>(kind)] = option;
}

void GestureState::set_gesture_drag_axis(std::uint64_t node, DragAxis axis) {
  entry(node).axis = axis;
}

Point GestureState::gesture_velocity(std::uint64_t node, GestureKind kind) const {
  const auto it = records_.find(node);
  // A node without a record reads as zero velocity, and asking does not create one.
  if (it == records_.end()) return {};
  return kind == GestureKind::Pan ? it->second.pan_velocity : it->second.drag_velocity;
}

void GestureState::set_gesture_velocity_report(std::uint64_t node, GestureKind kind,
                                               Point velocity) {
  GestureRecord& record = entry(node);
  (kind == GestureKind::Pan ? record.pan_velocity_report : record.drag_velocity_report) = velocity;
}

void GestureState::track_drag(std::uint8_t phase, double time, Point translation,
                              std::uint64_t node) {
  GestureRecord& record = entry(node);
  // Samples or a report left from the previous drag would otherwise leak into this one's velocity.
  if (phase == kBegan) {
    record.drag_samples.reset();
    record.drag_velocity_report.reset();
  }
  track(record.drag_samples, record.drag_velocity_report, record.drag_velocity, phase, time,
        translation);
}

void GestureState::track_pan(std::uint8_t phase, Point increment, double time,
                             std::uint64_t node) {
  GestureRecord& record = entry(node);
  if (phase == kBegan) {
    record.pan_samples.reset();
    record.pan_velocity_report.reset();
    // The sum restarts with each pan: x increments of 4 and then 6 are tracked as positions 4 and
    // 10.
    record.pan_translation = {};
  }
  // Pans report increments; the tracker follows their sum.
  record.pan_translation = {record.pan_translation.x + increment.x,
                            record.pan_translation.y + increment.y};
  track(record.pan_samples, record.pan_velocity_report, record.pan_velocity, phase, time,
        record.pan_translation);
}

}  // namespace orv_core::gesture

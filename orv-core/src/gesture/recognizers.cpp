#include "orv/core/gesture/recognizers.hpp"

#include <cmath>
#include <utility>

#include "gesture/pan_phase.hpp"

namespace orv_core::gesture {
namespace {

using Kind = GestureOutput::Kind;

constexpr double kTapWindowSeconds = 0.3;
constexpr double kDoubleTapDistance = 40;
constexpr double kAxisDecisionDistance = 3;
constexpr double kBeganMoveDistance = 5;
constexpr double kSlopDistance = 10;

enum TouchPhase : std::uint8_t { kTouchBegan = 0, kTouchMoved = 1, kTouchEnded = 3 };

double length(Point p) { return std::hypot(p.x, p.y); }
double distance(Point a, Point b) { return length({a.x - b.x, a.y - b.y}); }

GestureOutput at(Kind kind, Point position) { return {.kind = kind, .position = position}; }
GestureOutput press(Point position, bool pressed) {
  return {.kind = Kind::press, .position = position, .pressed = pressed};
}
GestureOutput pan(Point position, Point translation, std::uint8_t phase) {
  return {.kind = Kind::pan, .position = position, .translation = translation, .phase = phase};
}
GestureOutput touch(Point position, std::uint8_t phase) {
  return {.kind = Kind::touches, .position = position, .phase = phase};
}

bool along_axis(DragAxis axis, Point translation) {
  const double dx = std::abs(translation.x);
  const double dy = std::abs(translation.y);
  return axis == DragAxis::Vertical ? dy >= dx : dy <= dx;
}

void arm_long_press(GestureRecord& record, GestureOutputs& out) {
  record.long_press_id = record.next_timer_id();
  out.push_back({.kind = Kind::long_press_timer, .timer_id = record.long_press_id});
}

// Ends a press: a long press that fired swallows the tap that the native
// side reports for the same touch.
void release(GestureRecord& record, double now) {
  record.down = false;
  record.long_press_id = 0;
  record.last_release = now;
  if (record.long_press_fired) record.taps_suppressed_until = now + kTapWindowSeconds;
}

// A new press starts a new touch: the tap that ended the last long press
// can no longer come (the native side swallows a mouse's itself), and the
// next tap is this press's own.
void begin_press(GestureRecord& record, Point position) {
  record.down = true;
  record.down_position = position;
  record.long_press_fired = false;
  record.taps_suppressed_until = 0;
}

bool listens_for_press(const GestureRecord& record) {
  return record.press_reports || record.long_press;
}

}  // namespace

void recognize_press(GestureRecord& record, bool pressed, Point position, double now,
                     GestureOutputs& out) {
  if (pressed) {
    begin_press(record, position);
    record.moved = false;
    out.push_back(press(position, true));
    if (record.long_press) arm_long_press(record, out);
    return;
  }
  if (!record.down) return;  // a release without a press produces nothing
  release(record, now);
  out.push_back(press(position, false));
}

void recognize_tap(GestureRecord& record, Point position, double now, GestureOutputs& out) {
  if (now < record.taps_suppressed_until) {
    record.taps_suppressed_until = 0;
    return;
  }
  // A tap reported without press reports still gives press listeners a
  // press and a release.
  if (record.press_reports && !record.down && now - record.last_release > kTapWindowSeconds) {
    out.push_back(press(position, true));
    out.push_back(press(position, false));
    record.last_release = now;
  }
  if (!(record.double_tap && record.double_tap_listened)) {
    out.push_back(at(Kind::tap, position));
    return;
  }
  auto is_second = [&](Point first, double first_time) {
    return now - first_time <= kTapWindowSeconds &&
           distance(first, position) <= kDoubleTapDistance;
  };
  if (record.tap_listened) {
    // Single taps wait for the window: a second tap in it is a double tap
    // and no single tap at all.
    if (std::exchange(record.pending_tap, false)) {
      if (is_second(record.pending_position, record.pending_time)) {
        out.push_back(at(Kind::double_tap, position));
        return;
      }
      out.push_back(at(Kind::tap, record.pending_position));
    }
    record.pending_tap = true;
    record.pending_position = position;
    record.pending_time = now;
    record.pending_id = record.next_timer_id();
    out.push_back({.kind = Kind::tap_timer, .timer_id = record.pending_id});
    return;
  }
  // Nobody waits for single taps: deliver at once, and a quick second tap
  // adds a double tap before its own tap.
  if (std::exchange(record.last_tap, false) &&
      is_second(record.last_tap_position, record.last_tap_time)) {
    out.push_back(at(Kind::double_tap, position));
    out.push_back(at(Kind::tap, position));
    return;
  }
  record.last_tap = true;
  record.last_tap_position = position;
  record.last_tap_time = now;
  out.push_back(at(Kind::tap, position));
}

void recognize_pan(GestureRecord& record, std::uint8_t phase, Point position, Point translation,
                   double now, GestureOutputs& out) {
  const double d = length(translation);
  const bool axis_free = record.axis == DragAxis::Free;

  if (phase == kBegan) {
    if (listens_for_press(record)) {
      begin_press(record, {position.x - translation.x, position.y - translation.y});
      record.moved = d > kBeganMoveDistance;
      if (record.press_reports) out.push_back(press(record.down_position, true));
      if (d <= kBeganMoveDistance && record.long_press) arm_long_press(record, out);
    }
    if (record.touch_reports) out.push_back(touch(position, kTouchBegan));
    if (!axis_free) {
      if (d < kAxisDecisionDistance) {
        record.pan_state = PanState::undecided;
        record.pan_start_position = position;
        record.pan_start_translation = translation;
        return;
      }
      if (!along_axis(record.axis, translation)) {
        record.pan_state = PanState::rejected;
        return;
      }
      record.pan_state = PanState::active;
    }
    out.push_back(pan(position, translation, kBegan));
    return;
  }

  if (phase == kChanged) {
    if (d > kSlopDistance && !record.moved && listens_for_press(record)) {
      record.moved = true;
      record.long_press_id = 0;  // the armed long press will not fire
    }
    if (record.touch_reports) out.push_back(touch(position, kTouchMoved));
    if (axis_free || record.pan_state == PanState::active) {
      out.push_back(pan(position, translation, kChanged));
    } else if (record.pan_state == PanState::undecided && d >= kAxisDecisionDistance) {
      if (along_axis(record.axis, translation)) {
        record.pan_state = PanState::active;
        out.push_back(pan(record.pan_start_position, record.pan_start_translation, kBegan));
        out.push_back(pan(position, translation, kChanged));
      } else {
        record.pan_state = PanState::rejected;
      }
    }
    return;
  }

  if (listens_for_press(record) && record.down) {
    release(record, now);
    if (record.press_reports) out.push_back(press(position, false));
  }
  if (record.touch_reports) out.push_back(touch(position, kTouchEnded));
  if (axis_free) {
    out.push_back(pan(position, translation, phase));
    return;
  }
  const PanState state = std::exchange(record.pan_state, PanState::idle);
  if (state == PanState::active) {
    out.push_back(pan(position, translation, phase));
  } else if (state == PanState::undecided && d >= kAxisDecisionDistance &&
             along_axis(record.axis, translation)) {
    out.push_back(pan(record.pan_start_position, record.pan_start_translation, kBegan));
    out.push_back(pan(position, translation, phase));
  }
}

void on_gesture_timer(GestureRecord& record, TimerKind kind, std::uint64_t id,
                      GestureOutputs& out) {
  if (kind == TimerKind::tap_window) {
    // Otherwise a second tap already took it, or a newer tap replaced it.
    if (record.pending_tap && record.pending_id == id) {
      record.pending_tap = false;
      out.push_back(at(Kind::tap, record.pending_position));
    }
    return;
  }
  // Otherwise the press ended, moved past the slop or was replaced.
  if (id != 0 && id == record.long_press_id && !record.moved && record.down) {
    record.long_press_id = 0;
    record.long_press_fired = true;
    out.push_back(at(Kind::long_press, record.down_position));
  }
}

}  // namespace orv_core::gesture

// Continuous gestures played to an element's node: a began event, `steps`
// evenly spaced changed events and an ended event, with a drain after each
// so that every intermediate state is rendered as a real gesture's would
// be; and raw touches as one event.

#include <fmt/format.h>

#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script::cases {
namespace {

namespace kind = orv_core::tree::event_kind;
using input::deliver;
using input::native_event;
using orv_core::tree::DragEvent;
using orv_core::tree::PanEvent;
using orv_core::tree::PinchEvent;
using orv_core::tree::RotateEvent;

constexpr std::uint8_t kBegan = 0, kChanged = 1, kEnded = 2;
// The gesture kind under which the backend reports a drag's velocity.
constexpr std::uint8_t kDragGestureKind = 5;

Point point_of(const orv_script_protocol::Point& p) { return Point{p.x, p.y}; }

std::optional<std::uint8_t> touch_phase(const std::optional<std::string>& text) {
  if (!text || *text == "began") return 0;
  if (*text == "moved") return 1;
  if (*text == "ended") return 3;
  if (*text == "cancelled") return 4;
  return std::nullopt;
}

void drag_event(NodeId node, Point start, std::uint8_t phase, Point at) {
  deliver(node, native_event(kind::drag, DragEvent{at, Point{at.x - start.x, at.y - start.y}, phase}));
}

// The element and the gesture's step count, or the outcome that stops it.
struct Gesture {
  NodeId node;
  std::uint32_t steps = 0;
};
std::expected<Gesture, StepOutcome> begin_gesture(std::string_view op, std::string_view id,
                                                  const std::optional<std::uint32_t>& steps) {
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(id);
  if (!node) return std::unexpected(node.error());
  const std::expected<std::uint32_t, StepOutcome> n = input::step_count(op, steps);
  if (!n) return std::unexpected(n.error());
  return Gesture{*node, *n};
}

// Began, `steps` changed events from `value(k)`, ended, each at the
// element's centre and each drained.
template <class MakeEvent, class ValueAt, class V>
void play_at_centre(const Gesture& gesture, MakeEvent make_event, ValueAt value, V began, V ended) {
  const Point centre = input::point_in_element(gesture.node, std::nullopt);
  deliver(gesture.node, make_event(began, centre, kBegan));
  drain();
  for (std::uint32_t k = 1; k <= gesture.steps; ++k) {
    deliver(gesture.node, make_event(value(k), centre, kChanged));
    drain();
  }
  deliver(gesture.node, make_event(ended, centre, kEnded));
  drain();
}

// A scale or an angle: every event carries its value since the gesture
// began, stepping evenly from `from` to `to`.
template <class MakeEvent>
void play_absolute(const Gesture& gesture, MakeEvent make_event, double from, double to) {
  const double n = gesture.steps;
  play_at_centre(gesture, make_event, [&](std::uint32_t k) { return from + (k * (to - from)) / n; }, from, to);
}

}  // namespace

StepOutcome run(const steps::Touches& step, std::uint32_t) {
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const std::optional<std::uint8_t> phase = touch_phase(step.phase);
  if (!phase)
    return failure_outcome(
        fmt::format("unknown touch phase {} (began, moved, ended or cancelled)", string_literal(*step.phase)), false);
  orv_core::tree::TouchesEvent touches;
  touches.reserve(step.points.size());
  for (std::size_t i = 0; i < step.points.size(); ++i) {
    orv_core::tree::TouchRecord touch;
    touch.position = point_of(step.points[i]);
    touch.identifier = i;
    touch.force = 1.0;
    touch.phase = *phase;
    touches.push_back(touch);
  }
  deliver(*node, native_event(kind::touches, std::move(touches)));
  drain();
  return success_outcome();
}

StepOutcome run(const steps::Drag& step, std::uint32_t) {
  const auto gesture = begin_gesture("drag", step.id, step.steps);
  if (!gesture) return gesture.error();
  const Point from = point_of(step.from), to = point_of(step.to);
  const input::StepModifierScope modifiers(step.modifiers);
  drag_event(gesture->node, from, kBegan, from);
  drain();
  for (std::uint32_t k = 1; k <= gesture->steps; ++k) {
    const double t = static_cast<double>(k) / gesture->steps;
    drag_event(gesture->node, from, kChanged, Point{(to.x - from.x) * t + from.x, (to.y - from.y) * t + from.y});
    drain();
  }
  if (step.velocity)
    deliver(gesture->node, native_event(kind::gesture_velocity,
                                        orv_core::tree::GestureReport{kDragGestureKind, point_of(*step.velocity)}));
  drag_event(gesture->node, from, kEnded, to);
  drain();
  return success_outcome();
}

StepOutcome run(const steps::Pan& step, std::uint32_t) {
  const auto gesture = begin_gesture("pan", step.id, step.steps);
  if (!gesture) return gesture.error();
  // Changed events carry the increment, which adds up to `by`.
  const Point increment{step.by.x / gesture->steps, step.by.y / gesture->steps};
  const auto event = [](Point moved, Point at, std::uint8_t phase) {
    return native_event(kind::pan, PanEvent{moved, phase, at});
  };
  play_at_centre(*gesture, event, [&](std::uint32_t) { return increment; }, Point{0, 0}, Point{0, 0});
  return success_outcome();
}

StepOutcome run(const steps::Pinch& step, std::uint32_t) {
  const auto gesture = begin_gesture("pinch", step.id, step.steps);
  if (!gesture) return gesture.error();
  const auto event = [](double scale, Point at, std::uint8_t phase) {
    return native_event(kind::pinch, PinchEvent{scale, at, phase});
  };
  play_absolute(*gesture, event, 1.0, step.scale);
  return success_outcome();
}

StepOutcome run(const steps::Rotate& step, std::uint32_t) {
  const auto gesture = begin_gesture("rotate", step.id, step.steps);
  if (!gesture) return gesture.error();
  const auto event = [](double angle, Point at, std::uint8_t phase) {
    return native_event(kind::rotate, RotateEvent{angle, at, phase});
  };
  play_absolute(*gesture, event, 0.0, step.rotation);
  return success_outcome();
}

}  // namespace orv_script::cases

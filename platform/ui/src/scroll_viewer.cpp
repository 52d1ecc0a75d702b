/*
 * Moves and zooms scroll viewers in answer to program calls, wheel turns and pans, and raises the
 * events that report it. The view state lives in each viewer's ScrollState, and its
 * view_generation ties the parts together: change_view and pan_started advance it, which silences
 * older animations, coasts and pending final events. A pan runs from pan_started through pan_moved
 * and pan_zoomed to pan_released, which may coast on. Wheel input first looks up the tree for a
 * viewer that can take it.
 */
#include "orv/ui/scroll_viewer.hpp"

#include <algorithm>
#include <cmath>

#include "orv/ui/driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"
#include "flow_direction.hpp"

namespace orv_ui {
namespace {

// Coasting after a pan: the speed decays with this time constant and the
// view rests once it is slower than the rest speed.
constexpr double kCoastTimeConstantMs = 325;
// Equal to 10 pixels per second.
constexpr double kRestSpeed = 0.01;  // pixels per millisecond

void raise_view_event(Element& viewer, Event event, ViewChangeData data = {}) {
  EventArgs args{event, &viewer, false, data};
  viewer.invoke_handlers(args);
}

Loop* loop_of(const Element& e) { return e.window() ? &e.window()->loop() : nullptr; }

// Raises the final view change on a later turn, as the platform does after
// the view settled. Changes made before then (a burst of wheel notches)
// settle as one: only the latest raises it.
void post_final(Element& viewer) {
  Loop* loop = loop_of(viewer);
  if (!loop) return;
  // The weak reference lets the viewer go away before the turn comes. If three notches advance the
  // generation to 5, 6 and 7, three callbacks run but only the one holding 7 raises the event.
  loop->post([weak = Weak<Element>(&viewer), generation = viewer.scroll().view_generation] {
    if (Ref<Element> v = weak.lock(); v && v->scroll().view_generation == generation)
      raise_view_event(*v, Event::view_changed);
  });
}

double elapsed_ms(Loop& loop, std::int64_t since_ns) { return double(loop.clock().now_ns() - since_ns) / 1e6; }

// Runs `step(elapsed ms)` on every frame until it answers false or a newer
// view change overtakes this one.
template <class Step>
void run_frames(Element& viewer, Step step) {
  Loop* loop = loop_of(viewer);
  if (!loop) return;
  // The callback has to cancel itself, yet its token is known only once subscribe_frames returns;
  // the shared slot is filled in afterwards.
  auto token = std::make_shared<FrameToken>(0);
  // A caller that starts a new movement has to advance the generation before this point, or the
  // older animation keeps running beside the new one.
  std::uint64_t generation = viewer.scroll().view_generation;
  std::int64_t start = loop->clock().now_ns();
  *token = loop->subscribe_frames([loop, token, generation, start, step = std::move(step),
                                   weak = Weak<Element>(&viewer)](double) mutable {
    Ref<Element> v = weak.lock();
    // The order matters: a vanished or overtaken viewer is cancelled without running the step, so
    // an overtaken coast raises no completion events.
    if (!v || v->scroll().view_generation != generation || !step(*v, elapsed_ms(*loop, start)))
      loop->cancel_frame(*token);
  });
}

}  // namespace

// How far the view can move, 0 when the mode is not enabled or the content fits. An extent of 500
// at zoom 2 in a viewport of 400 leaves 600.
double scrollable_width(const Element& viewer) {
  const ScrollState& s = viewer.scroll();
  if (viewer.get_enum<ScrollMode>(Prop::horizontal_scroll_mode) != ScrollMode::enabled) return 0;
  return std::max(0.0, s.extent.width * s.zoom - s.viewport.width);
}

double scrollable_height(const Element& viewer) {
  const ScrollState& s = viewer.scroll();
  if (viewer.get_enum<ScrollMode>(Prop::vertical_scroll_mode) != ScrollMode::enabled) return 0;
  return std::max(0.0, s.extent.height * s.zoom - s.viewport.height);
}

// Right to left, the offset counts from the right edge, so moving right lowers it: from 100, a
// move of 30 gives 70 instead of 130.
double horizontal_offset_moved(const Element& viewer, double rightward) {
  const double offset = viewer.scroll().horizontal_offset;
  return is_right_to_left(viewer) ? offset - rightward : offset + rightward;
}

// Leaves the generation alone, so a movement under way is not stopped by the report.
void report_coerced_view(Element& viewer) { post_final(viewer); }

ZoomLimits zoom_limits(const Element& viewer) {
  const double low = viewer.get_double(Prop::min_zoom_factor), high = viewer.get_double(Prop::max_zoom_factor);
  // A maximum below the minimum is raised to it: 2 and 1 become 2 and 2. NaN is passed through on
  // purpose, since std::max(low, NaN) would return low and hide it.
  return {low, std::isnan(high) ? high : std::max(low, high)};
}

// An absent offset or zoom keeps its current value. False means the request was refused, and
// nothing has changed, not even the generation.
bool change_view(Element& viewer, std::optional<double> horizontal, std::optional<double> vertical,
                 std::optional<double> zoom, bool disable_animation) {
  if (viewer.kind() != Kind::scroll_viewer) return false;
  ScrollState& s = viewer.scroll();
  if (zoom && (!viewer.get_bool(Prop::zoom_mode) || !zoom_limits(viewer).allows(*zoom))) return false;
  ++s.view_generation;
  double from_h = s.horizontal_offset, from_v = s.vertical_offset, from_z = s.zoom;
  double to_h = horizontal.value_or(from_h), to_v = vertical.value_or(from_v), to_z = zoom.value_or(from_z);
  if (disable_animation || !loop_of(viewer)) {
    // Zoom is stored before the offsets because the scrollable range is computed from it.
    s.zoom = to_z;
    viewer.change_view(to_h, to_v);
    post_final(viewer);
    return true;
  }
  run_frames(viewer, [=](Element& v, double ms) {
    double t = std::min(1.0, ms / kViewAnimationMs);
    // Cubic ease-out: halfway in time the view has covered 1 - 0.5^3 = 0.875 of the way, so a move
    // from 0 to 200 stands at 175.
    double eased = 1 - std::pow(1 - t, 3);
    v.scroll().zoom = from_z + (to_z - from_z) * eased;
    v.change_view(from_h + (to_h - from_h) * eased, from_v + (to_v - from_v) * eased);
    // The last frame has t equal to 1, so it lands on the target, raises the final event and ends
    // the animation.
    raise_view_event(v, Event::view_changed, {.intermediate = t < 1});
    return t < 1;
  });
  return true;
}

namespace {

std::uint32_t held_modifiers(const Element& over) {
  const Window* window = over.window();
  return window ? window->loop().driver().held_modifiers() : 0;
}

// The view's movement along the turn's axis: a turn away from the user
// shows what lies above, or with Shift held what lies to the left; a turn
// to the right what lies to the right.
double wheel_step(const PointerData& wheel) {
  // A wheel delta of 120 is one notch. Turning away from the user gives +1 notch, negated for a
  // vertical wheel so that the offset falls.
  const double notches = wheel.wheel_delta / 120.0;
  return (wheel.horizontal_wheel ? notches : -notches) * kWheelPixelsPerNotch;
}

// The same movement as a change of `viewer`'s offset along the axis.
double offset_step(const Element& viewer, double step, bool sideways) {
  return sideways ? horizontal_offset_moved(viewer, step) - viewer.scroll().horizontal_offset : step;
}

}  // namespace

bool wheel_turn_zooms(const Element& over) { return (held_modifiers(over) & kModControl) != 0; }

bool wheel_turn_sideways(const Element& over, const PointerData& wheel) {
  return wheel.horizontal_wheel || (held_modifiers(over) & kModShift) != 0;
}

// Climbs from `from` to the nearest enabled viewer that can still move that way, so an inner list
// at its end hands the turn to the page around it. NaN needs its own test because it compares
// unequal to 0.
Element* viewer_with_room(Element* from, double step, bool sideways) {
  if (!(step != 0) || std::isnan(step)) return nullptr;
  for (Element* e = from; e; e = e->parent()) {
    if (e->kind() != Kind::scroll_viewer || !e->is_enabled_in_tree()) continue;
    const ScrollState& s = e->scroll();
    const double offset = sideways ? s.horizontal_offset : s.vertical_offset;
    const double limit = sideways ? scrollable_width(*e) : scrollable_height(*e);
    // A falling offset needs room above 0, a rising one room below the limit. The sign is taken
    // after offset_step, which flips it for sideways moves right to left.
    if (offset_step(*e, step, sideways) < 0 ? offset > 0 : offset < limit) return e;
  }
  return nullptr;
}

Element* wheel_viewer(Element* from, const PointerData& wheel) {
  if (!from || wheel_turn_zooms(*from)) return nullptr;
  return viewer_with_room(from, wheel_step(wheel), wheel_turn_sideways(*from, wheel));
}

namespace {

// The offsets at `zoom` that keep the content under `centre` (a window
// point) where it is.
Point offsets_keeping(const Element& viewer, double zoom, Point centre) {
  // Scales the distance from the content's edge to the point, then takes the point's place in the
  // viewport off again. Offset 100 with the point at 50, going from zoom 1 to 2: 150 becomes 300,
  // and the new offset is 250.
  const ScrollState& s = viewer.scroll();
  const Point at = viewer.transform_to_window().inverse().apply(centre);
  if (!is_right_to_left(viewer))
    return {(s.horizontal_offset + at.x) / s.zoom * zoom - at.x, (s.vertical_offset + at.y) / s.zoom * zoom - at.y};
  // Right to left, the offsets count from the right edge of the content.
  const double right = s.horizontal_offset + s.viewport.width - at.x;
  // With a viewport of 400, offset 100 and the point at 50, the point lies 450 from the right
  // edge; doubling the zoom gives 900 - 350 = 550.
  return {right / s.zoom * zoom - (s.viewport.width - at.x), (s.vertical_offset + at.y) / s.zoom * zoom - at.y};
}

}  // namespace

bool wheel_zoom(Element* from, const PointerData& wheel) {
  Element* viewer = from;
  while (viewer && !(viewer->kind() == Kind::scroll_viewer && viewer->get_bool(Prop::zoom_mode) &&
                     viewer->is_enabled_in_tree()))
    viewer = viewer->parent();
  if (!viewer || !std::isfinite(wheel.wheel_delta)) return false;
  const ScrollState& s = viewer->scroll();
  const ZoomLimits limits = zoom_limits(*viewer);
  if (limits.empty()) return false;
  // The exponential makes equal turns equal ratios: one notch multiplies by e^0.1, about 1.105,
  // and the opposite notch undoes it unless a limit was met.
  const double zoom = std::clamp(s.zoom * std::exp(wheel.wheel_delta / 1200), limits.low, limits.high);
  if (zoom == s.zoom) return false;
  const Point offsets = offsets_keeping(*viewer, zoom, wheel.position);
  return change_view(*viewer, offsets.x, offsets.y, zoom, true);
}

// Moves the given viewer at once, without animation. Its range is not tested here; wheel_viewer
// does that when choosing a viewer.
void wheel_scroll(Element& viewer, const PointerData& wheel) {
  const ScrollState& s = viewer.scroll();
  const double step = wheel_step(wheel);
  if (wheel_turn_sideways(viewer, wheel)) change_view(viewer, horizontal_offset_moved(viewer, step), std::nullopt, std::nullopt, true);
  else change_view(viewer, std::nullopt, s.vertical_offset + step, std::nullopt, true);
}

void pan_started(Element& viewer) {
  // Stops a coast or animation still running, so the view does not move under the finger.
  ++viewer.scroll().view_generation;
  raise_view_event(viewer, Event::direct_manipulation_started);
}

// The translation is applied to the current offsets, so it has to be the movement since the last
// call, not since the pan began.
void pan_moved(Element& viewer, Point translation) {
  ScrollState& s = viewer.scroll();
  viewer.change_view(horizontal_offset_moved(viewer, -translation.x), s.vertical_offset - translation.y);
  raise_view_event(viewer, Event::view_changed, {.intermediate = true});
}

void pan_zoomed(Element& viewer, double factor, Point centre) {
  ScrollState& s = viewer.scroll();
  const ZoomLimits limits = zoom_limits(viewer);
  if (limits.empty() || !std::isfinite(factor) || !(factor > 0)) return;
  const double zoom = std::clamp(s.zoom * factor, limits.low, limits.high);
  if (zoom == s.zoom || !limits.allows(zoom)) return;
  // Offsets are worked out while s.zoom still holds the old value, which offsets_keeping divides
  // by; only then is the new zoom stored.
  const Point offsets = offsets_keeping(viewer, zoom, centre);
  s.zoom = zoom;
  viewer.change_view(offsets.x, offsets.y);
}

// Velocity is in pixels per millisecond. An axis with nothing to scroll is zeroed, so it cannot
// prolong the coast.
void pan_released(Element& viewer, Point velocity) {
  ScrollState& s = viewer.scroll();
  // The content moves with the finger, so the view moves against it.
  double vx = scrollable_width(viewer) > 0 ? horizontal_offset_moved(viewer, -velocity.x) - s.horizontal_offset : 0, vy = scrollable_height(viewer) > 0 ? -velocity.y : 0;
  double speed = std::hypot(vx, vy);
  auto finish = [](Element& v) {
    raise_view_event(v, Event::view_changed);
    raise_view_event(v, Event::direct_manipulation_completed);
  };
  // Besides skipping a coast too slow to see, this keeps a speed of 0 away from the logarithm
  // below.
  if (speed <= kRestSpeed || !loop_of(viewer)) {
    finish(viewer);
    return;
  }
  raise_view_event(viewer, Event::view_changing, {.inertial = true});
  // The time at which exponential decay reaches the rest speed: from 1 pixel per millisecond, 325
  // * ln(100) is about 1497 ms.
  double end_ms = kCoastTimeConstantMs * std::log(speed / kRestSpeed);
  double from_h = s.horizontal_offset, from_v = s.vertical_offset;
  run_frames(viewer, [=](Element& v, double ms) {
    double t = std::min(ms, end_ms);
    // The decaying speed integrated over time, so position depends on the clock and not on the
    // frame count. Starting at 1 pixel per millisecond the whole coast covers 325 * 0.99, about
    // 322 pixels.
    double travelled = kCoastTimeConstantMs * (1 - std::exp(-t / kCoastTimeConstantMs));
    v.change_view(from_h + vx * travelled, from_v + vy * travelled);
    if (t < end_ms) {
      raise_view_event(v, Event::view_changed, {.intermediate = true});
      return true;
    }
    finish(v);
    return false;
  });
}

}  // namespace orv_ui

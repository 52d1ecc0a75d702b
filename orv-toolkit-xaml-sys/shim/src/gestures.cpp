/*
 * Turns an element's pointer, manipulation and wheel events into numbered reports through a plain
 * callback, and sets the hit slop and drag axis that shape them. enable_gesture finds or makes the
 * element's record, packs it with the callback and context word into a Wiring, and hands copies to
 * the handlers that the wire functions attach. Those handlers share the record, so one gesture can
 * silence another: a mouse long press swallows the tap that follows it. Delayed decisions run from
 * timers that are never cancelled; each compares a sequence number and the record's entry in the
 * table before it reports.
 */
#include "gestures.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

#include "callbacks.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "host.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/settings.hpp"
#include "posting.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::Point;

// The handlers hold references of their own, so a record can outlive its entry here. Losing the
// entry is what makes them fall silent.
SideTable<std::shared_ptr<OrvGestures>> gesture_records;

// How long a mouse press rests before it is a long press.
constexpr uint32_t kLongPressMs = 500;

// These values arrive as the kind argument of enable_gesture, so the order is part of the
// interface: kTap is 0 and kTouches is 10.
enum GestureKind : int32_t {
  kTap, kLongPress, kDrag, kHover, kPinch, kPan, kPanHorizontal, kRotateKind, kDoubleTap, kPress, kTouches
};

// The first two numbers of a report are a position local to the element. The others depend on the
// code: translation for drag changes and ends, velocity for kDragVelocity, a scale factor for a
// pinch, radians for a rotation, scroll distances for kPanned.
enum GestureCode : int32_t {
  kTapped = 0, kDragBegan = 1, kDragChanged = 2, kDragEnded = 3, kLongPressed = 4, kPinchBegan = 5,
  kPinchChanged = 6, kPinchEnded = 7, kPanned = 8, kHoverEntered = 10, kHoverMoved = 11, kHoverExited = 12,
  kRotateBegan = 13, kRotateChanged = 14, kRotateEnded = 15, kDoubleTapped = 16, kPressed = 17, kReleased = 18,
  kDragVelocity = 19,
};

// A delayed decision still has work only while the element keeps its
// handle: destroying the handle ends the element's gestures, and the handle
// is what keeps the element alive.
bool still_wired(const Element* element, const std::shared_ptr<OrvGestures>& g) {
  // Comparing the record itself, not just its presence, keeps old handlers silent when a new
  // record has since been made under the same key.
  const std::shared_ptr<OrvGestures>* record = gesture_records.find(element);
  return record && *record == g;
}

// One element's wiring: reports go to its callback with its context word,
// while its handle lives. An element outlives its handle when the backend
// destroys it mid-gesture, or from inside one of its reports: its lost
// capture and its unloading still come with the next layout, and a report
// sequence runs on, for a view that is gone.
struct Wiring {
  Element* element;  // the handlers live on it, so it outlives them
  uint64_t ctx;
  OrvXamlGestureCallback report;
  std::shared_ptr<OrvGestures> record;
  bool live() const { return still_wired(element, record); }
  void operator()(int32_t code, double a = 0, double b = 0, double c = 0, double d = 0) const {
    if (live()) report(ctx, code, a, b, c, d);
  }
  // The transform is read at the time of the event. Timers therefore carry a position computed
  // beforehand instead of converting one when they fire.
  Point local(Point window_point) const { return element->transform_to_window().inverse().apply(window_point); }
  // Positions travel as 32-bit floats on the platform.
  Point local_f(Point window_point) const {
    Point p = local(window_point);
    return {double(float(p.x)), double(float(p.y))};
  }
};

bool is_down(const orv_ui::PointerData& p) { return (p.buttons & 1) != 0; }
bool is_mouse(const orv_ui::PointerData& p) { return p.device == orv_ui::PointerDevice::mouse; }
uint32_t held_modifiers() { return host().loop->driver().held_modifiers(); }

// A mode of exactly kSystem is replaced, while anything else gains the bits: kSystem plus the two
// translate bits gives 3, and adding kScale then gives 35.
void add_mode(Element& e, int64_t bits) {
  int64_t mode = e.get_int(Prop::manipulation_mode);
  e.set(Prop::manipulation_mode, mode == kSystem ? bits : mode | bits);
}

// One pair of handlers serves both tap kinds. They read the enabled flags when an event comes, so
// turning on the second kind later needs no new handler.
void wire_taps(const Wiring& w, std::shared_ptr<OrvGestures> g) {
  w.element->add_handler(Event::tapped, [w, g](Element&, EventArgs& args) {
    if (g->suppress_next_tap) {
      g->suppress_next_tap = false;
      return;
    }
    if (!g->tap_enabled) return;
    Point p = w.local_f(args.pointer().position);
    // Without double taps there is nothing to wait for, so the tap goes out at once. Otherwise it
    // waits out the double-click time: a first tap takes number 1, a double tap raises the count
    // to 2, and the timer holding 1 reports nothing.
    if (!g->double_tap_enabled) return w(kTapped, p.x, p.y);
    int32_t due = ++g->tap_sequence;
    auto ms = static_cast<uint32_t>(orv_ui::system_settings().double_click_ms);
    run_after_ms(ms, [w, g, due, p] {
      if (g->tap_sequence == due && still_wired(w.element, g)) w(kTapped, p.x, p.y);
    });
  });
  w.element->add_handler(Event::double_tapped, [w, g](Element&, EventArgs& args) {
    ++g->tap_sequence;
    Point p = w.local_f(args.pointer().position);
    // With only single taps enabled, the double tap is reported as a tap, so the second click of a
    // quick pair still counts.
    if (g->double_tap_enabled) w(kDoubleTapped, p.x, p.y);
    else if (g->tap_enabled) w(kTapped, p.x, p.y);
  });
}

// Two routes lead to a long press: the holding event, and a timer started by a mouse press. Both
// give way to a context flyout.
void wire_long_press(const Wiring& w, std::shared_ptr<OrvGestures> g) {
  Element& e = *w.element;
  e.add_handler(Event::holding, [w](Element&, EventArgs& args) {
    const auto& h = std::get<orv_ui::HoldingData>(args.payload);
    if (h.state != orv_ui::HoldingState::started || has_context_flyout(w.element)) return;
    Point p = w.local_f(h.position);
    w(kLongPressed, p.x, p.y);
  });
  e.add_handler(
      Event::pointer_pressed,
      [w, g](Element&, EventArgs& args) {
        // A long press whose release produced no tap leaves this flag set. Clearing it at the next
        // press, before the device is checked, keeps it from swallowing a genuine tap.
        g->suppress_next_tap = false;
        if (!is_mouse(args.pointer()) || !is_down(args.pointer())) return;
        Point p = w.local_f(args.pointer().position);
        g->hold_armed = true;
        g->hold_x = float(p.x);
        g->hold_y = float(p.y);
        int32_t due = ++g->hold_sequence;
        run_after_ms(kLongPressMs, [w, g, due] {
          // Release, exit, lost capture or movement raises the sequence, and a later press does
          // too, so an old timer cannot report for a newer press. The flyout is looked up now, so
          // one attached during the hold also counts.
          if (g->hold_sequence != due || !g->hold_armed || !still_wired(w.element, g) ||
              has_context_flyout(w.element))
            return;
          g->suppress_next_tap = true;
          w(kLongPressed, g->hold_x, g->hold_y);
        });
      },
      true);
  e.add_handler(
      Event::pointer_moved,
      [w, g](Element&, EventArgs& args) {
        if (!g->hold_armed) return;
        Point p = w.local(args.pointer().position);
        double slop = orv_ui::system_settings().drag_threshold;
        // The distance is measured per axis from the press point, and reaching the threshold
        // exactly keeps the hold. With a threshold of 4, a move of (4, 4) keeps it and (5, 0) ends
        // it.
        if (std::abs(p.x - g->hold_x) > slop || std::abs(p.y - g->hold_y) > slop) {
          g->hold_armed = false;
          ++g->hold_sequence;
        }
      },
      true);
  // Leaving the element ends the hold too: without a capture the element
  // would see neither the moves outside nor the release there.
  for (Event ev : {Event::pointer_released, Event::pointer_canceled, Event::pointer_capture_lost,
                   Event::pointer_exited})
    e.add_handler(
        ev,
        [g](Element&, EventArgs&) {
          g->hold_armed = false;
          ++g->hold_sequence;
        },
        true);
}

// With no axis set, a drag begins with the manipulation. With an axis, it begins at the first
// movement, provided that runs along the axis.
void wire_drag(const Wiring& w, std::shared_ptr<OrvGestures> g) {
  // State of one manipulation, reset when the next starts. The position is where it started, so a
  // began report that was held back still names that point.
  struct Drag {
    bool cancelled = false, started = false;
    float x = 0, y = 0;
  };
  auto d = std::make_shared<Drag>();
  Element& e = *w.element;
  e.add_handler(Event::manipulation_started, [w, g, d](Element&, EventArgs& args) {
    Point p = w.local_f(std::get<orv_ui::ManipulationData>(args.payload).position);
    *d = {false, false, float(p.x), float(p.y)};
    if (g->drag_axis != 0) return;  // the began event waits for the first movement
    d->started = true;
    w(kDragBegan, d->x, d->y);
  });
  e.add_handler(Event::manipulation_delta, [w, g, d](Element&, EventArgs& args) {
    if (d->cancelled) return;
    const auto& m = std::get<orv_ui::ManipulationData>(args.payload);
    Point p = w.local_f(m.position);
    double tx = m.translation.x, ty = m.translation.y;
    if (!d->started) {
      // A delta without translation has no direction yet, and the comparison below would take 0 >=
      // 0 as movement along the axis.
      if (tx == 0 && ty == 0) return;
      // For axis 1, a translation of (6, 4) begins the drag and (3, 8) gives it up; a tie counts
      // as along. Nothing was reported before giving up, so no end is reported either.
      bool along = g->drag_axis == 1 ? std::abs(tx) >= std::abs(ty) : std::abs(ty) >= std::abs(tx);
      if (!along) {
        d->cancelled = true;
        m.complete();
        return;
      }
      d->started = true;
      w(kDragBegan, d->x, d->y);
    }
    // The drag ends here, without a velocity report. The cancelled flag then silences later deltas
    // and the completed handler, so a second end never follows.
    if (std::abs(m.scale - 1) > 0.0001 || std::abs(m.rotation) > 0.001) {
      d->cancelled = true;  // it became a pinch or a rotation
      w(kDragEnded, p.x, p.y, tx, ty);
    } else {
      w(kDragChanged, p.x, p.y, tx, ty);
    }
  });
  e.add_handler(Event::manipulation_completed, [w, d](Element&, EventArgs& args) {
    if (d->cancelled || !d->started) return;
    const auto& m = std::get<orv_ui::ManipulationData>(args.payload);
    Point p = w.local_f(m.position);
    // Velocity goes out before the end, so the receiver has it when the drag finishes. It is
    // scaled by 1000: 0.5 is reported as 500.
    w(kDragVelocity, p.x, p.y, m.velocity.x * 1000, m.velocity.y * 1000);
    w(kDragEnded, p.x, p.y, m.translation.x, m.translation.y);
  });
}

// The three handlers share the last position. An exit reports the last point seen by an enter or
// move, not its own.
void wire_hover(const Wiring& w) {
  auto last = std::make_shared<Point>();
  auto on = [w, last](int32_t code) {
    return [w, last, code](Element&, EventArgs& args) {
      if (args.pointer().device == orv_ui::PointerDevice::touch) return;
      if (code != kHoverExited) *last = w.local(args.pointer().position);
      w(code, last->x, last->y);
    };
  };
  w.element->add_handler(Event::pointer_entered, on(kHoverEntered));
  w.element->add_handler(Event::pointer_moved, on(kHoverMoved));
  w.element->add_handler(Event::pointer_exited, on(kHoverExited));
}

// Pinch (scale) and rotate share their shape: a began event once the
// measure leaves rest, changes, and an end.
template <class Measure>
void wire_two_finger(const Wiring& w, Measure measure, double rest, int32_t began, int32_t changed, int32_t ended,
                     double began_value) {
  // The handlers are separate copies, so the flag is shared through a pointer. Resetting it on
  // start covers a manipulation that never completed.
  auto active = std::make_shared<bool>(false);
  Element& e = *w.element;
  e.add_handler(Event::manipulation_started, [active](Element&, EventArgs&) { *active = false; });
  e.add_handler(Event::manipulation_delta, [=](Element&, EventArgs& args) {
    const auto& m = std::get<orv_ui::ManipulationData>(args.payload);
    Point p = w.local_f(m.position);
    if (!*active) {
      // Written as a negated comparison so that a deviation that is not a number also counts as
      // rest.
      if (!(measure.deviation(m) > rest)) return;
      *active = true;
      // The delta that leaves rest produces two reports. A first scale of 1.05 gives a began with
      // 1.0, then a changed with 1.05.
      w(began, p.x, p.y, began_value);
    }
    w(changed, p.x, p.y, measure.value(m));
  });
  e.add_handler(Event::manipulation_completed, [=](Element&, EventArgs& args) {
    if (!*active) return;
    *active = false;
    const auto& m = std::get<orv_ui::ManipulationData>(args.payload);
    Point p = w.local_f(m.position);
    w(ended, p.x, p.y, measure.value(m));
  });
}

struct ScaleMeasure {
  double deviation(const orv_ui::ManipulationData& m) const { return std::abs(m.scale - 1); }
  double value(const orv_ui::ManipulationData& m) const { return m.scale; }
};
// The deviation stays in the manipulation's degrees, so the rest threshold is in degrees too,
// while reports carry radians: 90 goes out as about 1.571.
struct RotationMeasure {
  double deviation(const orv_ui::ManipulationData& m) const { return std::abs(m.rotation); }
  double value(const orv_ui::ManipulationData& m) const { return m.rotation * std::numbers::pi / 180; }
};

void wire_pinch(const Wiring& w) {
  wire_two_finger(w, ScaleMeasure{}, 0.0001, kPinchBegan, kPinchChanged, kPinchEnded, 1.0);
  // Ctrl and the wheel zoom by a factor per step, with no began or end.
  w.element->add_handler(Event::pointer_wheel_changed, [w](Element&, EventArgs& args) {
    if (!(held_modifiers() & orv_ui::kModControl)) return;
    Point p = w.local(args.pointer().position);
    // The exponential makes steps multiply, so equal steps in opposite directions cancel out. A
    // delta of 120 gives about 1.105 and -120 about 0.905.
    w(kPinchChanged, p.x, p.y, std::exp(args.pointer().wheel_delta / 1200));
    args.handled = true;
  });
}

void wire_pan(const Wiring& w, bool horizontal_only) {
  w.element->add_handler(Event::pointer_wheel_changed, [w, horizontal_only](Element&, EventArgs& args) {
    uint32_t held = held_modifiers();
    if (held & orv_ui::kModControl) return;  // the pinch's
    const auto& pointer = args.pointer();
    // A wheel delta of 120 becomes a distance of 40.
    double step = pointer.wheel_delta / 120 * 40;
    double dx = 0, dy = 0;
    // A horizontal wheel is negated, but Shift with the vertical wheel keeps its sign. The early
    // returns leave the event unhandled, so it can still reach another handler.
    if (pointer.horizontal_wheel) dx = -step;
    else if (held & orv_ui::kModShift) dx = step;
    else if (horizontal_only) return;  // an enclosing vertical scroller takes it
    else dy = step;
    Point p = w.local(pointer.position);
    w(kPanned, p.x, p.y, dx, dy);
    args.handled = true;
  });
}

// Follows one pointer from press to release. The release reports the last position inside the
// widened bounds, not the point where the pointer left.
void wire_press(const Wiring& w, std::shared_ptr<OrvGestures> g) {
  Element& e = *w.element;
  // The flag drops before the report, so whichever end event comes first reports the release and
  // the rest find no active press.
  auto end = [w, g] {
    g->press_active = false;
    w(kReleased, g->press_x, g->press_y);
  };
  e.add_handler(
      Event::pointer_pressed,
      [w, g](Element&, EventArgs& args) {
        // A second pointer that goes down during a press is ignored, and its moves and release
        // fail the id checks below.
        if (g->press_active || !is_down(args.pointer())) return;
        Point p = w.local_f(args.pointer().position);
        g->press_active = true;
        g->press_pointer = args.pointer().pointer_id;
        g->press_x = float(p.x);
        g->press_y = float(p.y);
        w(kPressed, p.x, p.y);
      },
      true);
  e.add_handler(
      Event::pointer_moved,
      [w, g, end](Element& self, EventArgs& args) {
        if (!g->press_active || args.pointer().pointer_id != g->press_pointer) return;
        Point p = w.local_f(args.pointer().position);
        orv_ui::Size size = self.actual_size();
        // The bounds use the current size and slop on each move. For a width of 100 and a right
        // slop of 10, x = 110 is still inside and 111 ends the press.
        bool inside = p.x >= -g->slop_left && p.x <= size.width + g->slop_right && p.y >= -g->slop_top &&
                      p.y <= size.height + g->slop_bottom;
        if (!inside) return end();
        g->press_x = float(p.x);
        g->press_y = float(p.y);
      },
      true);
  for (Event ev : {Event::pointer_released, Event::pointer_canceled, Event::pointer_capture_lost, Event::pointer_exited})
    e.add_handler(
        ev,
        [g, end](Element&, EventArgs& args) {
          if (g->press_active && args.pointer().pointer_id == g->press_pointer) end();
        },
        true);
  // An element taken out of the tree mid-press may see no pointer event, so unloading closes the
  // press.
  e.add_handler(Event::unloaded, [g, end](Element&, EventArgs&) {
    if (g->press_active) end();
  });
}

// The text is built before the records change, so an ended pointer appears once with its final
// phase and is then dropped. The others become stationary: if pointer 5 moves next while 7 rests,
// the trace shows 5 with phase 1 and 7 with phase 2.
void gesture_trace_write(const Wiring& w, OrvGestures& g) {
  std::string text = gesture_trace_text(g.pointers);
  for (auto it = g.pointers.begin(); it != g.pointers.end();) {
    if (it->second.phase >= 3) {
      it = g.pointers.erase(it);
    } else {
      it->second.phase = 2;
      ++it;
    }
  }
  // Traces go through the process-wide trace callback, not the one given to enable_gesture, so
  // liveness is checked here by hand.
  if (auto trace = callbacks().trace; trace && !text.empty() && w.live()) trace(w.ctx, text.c_str());
}

void wire_touches(const Wiring& w, std::shared_ptr<OrvGestures> g) {
  auto record_of = [w](const orv_ui::PointerData& p, int32_t phase) {
    Point at = w.local(p.position);
    int32_t device = p.device == orv_ui::PointerDevice::mouse ? 1 : p.device == orv_ui::PointerDevice::pen ? 2 : 0;
    // A mouse is given full pressure; other devices pass on their own.
    return TraceRecord{at.x, at.y, device == 1 ? 1.0 : p.pressure, device, phase};
  };
  // The mouse is stored under 0 whatever its pointer id, which also sorts it first in the text.
  auto key_of = [](const orv_ui::PointerData& p) { return is_mouse(p) ? 0u : p.pointer_id; };
  Element& e = *w.element;
  e.add_handler(
      Event::pointer_pressed,
      [=](Element& self, EventArgs& args) {
        if (!is_down(args.pointer())) return;
        g->pointers[key_of(args.pointer())] = record_of(args.pointer(), 0);
        // Capturing the pointer keeps its moves and release coming to this element after it leaves
        // the bounds.
        if (orv_ui::Window* window = self.window()) window->capture_pointer(self, args.pointer().pointer_id);
        gesture_trace_write(w, *g);
      },
      true);
  auto update = [=](int32_t phase) {
    return [=](Element&, EventArgs& args) {
      auto found = g->pointers.find(key_of(args.pointer()));
      // Pointers that were never pressed here, such as a hovering mouse, are skipped. So is a
      // capture loss after a release, since the release already removed the record.
      if (found == g->pointers.end()) return;
      found->second = record_of(args.pointer(), phase);
      gesture_trace_write(w, *g);
    };
  };
  e.add_handler(Event::pointer_moved, update(1), true);
  e.add_handler(Event::pointer_released, update(3), true);
  e.add_handler(Event::pointer_canceled, update(4), true);
  e.add_handler(Event::pointer_capture_lost, update(4), true);
}

// Lays the four strips around the panel: above, below, left, right.
void lay_out_slop(Element& panel, const OrvGestures& g) {
  if (!g.slop_host) return;
  // Before the first layout the actual size is 0, so the requested size stands in; an unset one is
  // not a number and counts as 0.
  auto length = [&](double actual, Prop prop) {
    if (actual > 0) return actual;
    double set = panel.get_double(prop);
    return std::isnan(set) ? 0.0 : set;
  };
  double w = length(panel.actual_size().width, Prop::width), h = length(panel.actual_size().height, Prop::height);
  double l = g.slop_left, t = g.slop_top, r = g.slop_right, b = g.slop_bottom;
  // Each row is left, top, width, height. A 100 by 40 panel with a slop of 10 on all sides gets
  // strips at (-10, -10) and (-10, 40), both 120 by 10, and at (-10, 0) and (100, 0), both 10 by
  // 40. The corners belong to the upper and lower strips, so none overlap.
  const double strips[4][4] = {{-l, -t, l + w + r, t}, {-l, h, l + w + r, b}, {-l, 0, l, h}, {w, 0, r, h}};
  auto children = g.slop_host->children();
  for (std::size_t i = 0; i < children.size() && i < 4; ++i) {
    Element& strip = *children[i];
    strip.set(Prop::canvas_left, strips[i][0]);
    strip.set(Prop::canvas_top, strips[i][1]);
    strip.set(Prop::width, std::max(0.0, strips[i][2]));
    strip.set(Prop::height, std::max(0.0, strips[i][3]));
  }
}

}  // namespace

std::shared_ptr<OrvGestures> gestures_for(Element& element) {
  auto& record = gesture_records[&element];
  if (!record) record = std::make_shared<OrvGestures>();
  return record;
}

// Handlers stay attached to their elements but fail still_wired from now on. Enabling a gesture
// again makes a new record and wires anew.
void reset_gestures() {
  gesture_records.clear();
}

bool has_context_flyout(ElementKey element) { return element && orv_ui::context_flyout(*element); }

std::string gesture_trace_text(const std::map<uint32_t, TraceRecord>& pointers) {
  // A record is cut to what a 128-byte buffer holds with its terminator, as
  // the platform's formatter has it; the scratch holds any record whole.
  constexpr std::size_t kRecordLimit = 127;
  std::string text;
  for (const auto& [id, r] : pointers) {
    char scratch[1024];
    char* const end = scratch + sizeof scratch;
    char* at = scratch;
    auto put_char = [&](char c) {
      if (at < end) *at++ = c;
    };
    // When a value does not fit, to_chars returns the end of the buffer, and the later writes then
    // add nothing.
    auto put_int = [&](auto v) { at = std::to_chars(at, end, v).ptr; };
    auto put_fixed = [&](double v, int precision) { at = std::to_chars(at, end, v, std::chars_format::fixed, precision).ptr; };
    // A mouse pressed at (12.5, 3) reads "0,0,12.500,3.000,1.0000,1".
    put_int(id);
    put_char(',');
    put_int(r.phase);
    put_char(',');
    put_fixed(r.x, 3);
    put_char(',');
    put_fixed(r.y, 3);
    put_char(',');
    put_fixed(r.pressure, 4);
    put_char(',');
    put_int(r.device);
    put_char(';');
    text.append(scratch, std::min(std::size_t(at - scratch), kRecordLimit));
  }
  // A last record that was cut may have lost its separator already, hence the check.
  if (!text.empty() && text.back() == ';') text.pop_back();
  return text;
}

// A gesture is wired once per record, with the callback and context word of the call that wired
// it; enabling it again changes neither. An unknown kind attaches no handlers.
void enable_gesture(ElementHandle* element, uint64_t ctx, int32_t kind, OrvXamlGestureCallback on_gesture) {
  Element* e = element_of(element);
  if (!e) return;
  // This comes before the callback check, so a call without a callback still makes the element
  // hit-testable.
  make_hit_testable(*e);
  if (!on_gesture) return;
  auto g = gestures_for(*e);
  Wiring w{e, ctx, on_gesture, g};
  switch (kind) {
    case kTap:
    case kDoubleTap: {
      // Read before the flag is set below; afterwards it would always be true and the handlers
      // would never be attached.
      bool wired = g->tap_enabled || g->double_tap_enabled;
      (kind == kTap ? g->tap_enabled : g->double_tap_enabled) = true;
      e->set(Prop::is_double_tap_enabled, true);
      if (!wired) wire_taps(w, g);
      return;
    }
    case kLongPress:
      if (std::exchange(g->long_press_enabled, true)) return;
      e->set(Prop::is_holding_enabled, true);
      return wire_long_press(w, g);
    case kDrag:
      if (std::exchange(g->drag_enabled, true)) return;
      add_mode(*e, kTranslateX | kTranslateY);
      return wire_drag(w, g);
    case kHover:
      if (std::exchange(g->hover_enabled, true)) return;
      return wire_hover(w);
    case kPinch:
      if (std::exchange(g->pinch_enabled, true)) return;
      add_mode(*e, kScale);
      return wire_pinch(w);
    case kPan:
      if (std::exchange(g->pan_enabled, true)) return;
      return wire_pan(w, false);
    case kPanHorizontal:
      if (std::exchange(g->pan_horizontal_enabled, true)) return;
      return wire_pan(w, true);
    case kRotateKind:
      if (std::exchange(g->rotate_enabled, true)) return;
      add_mode(*e, kRotate);
      return wire_two_finger(w, RotationMeasure{}, 0.001, kRotateBegan, kRotateChanged, kRotateEnded, 0.0);
    case kPress:
      if (std::exchange(g->press_enabled, true)) return;
      return wire_press(w, g);
    case kTouches:
      if (std::exchange(g->touches_enabled, true)) return;
      return wire_touches(w, g);
    default: return;
  }
}

void set_hit_slop(ElementHandle* element, double left, double top, double right, double bottom) {
  Element* e = element_of(element);
  // The slop strips are added as children, which takes a panel.
  if (!e || !e->has(orv_ui::kPanel)) return;
  auto g = gestures_for(*e);
  // Negative insets, and those that are no number, are none.
  auto inset = [](double v) { return v > 0 ? v : 0.0; };
  g->slop_left = inset(left);
  g->slop_top = inset(top);
  g->slop_right = inset(right);
  g->slop_bottom = inset(bottom);
  if (g->slop_left > 0 || g->slop_top > 0 || g->slop_right > 0 || g->slop_bottom > 0) {
    if (!g->slop_host) {
      orv_ui::Ref<Element> host = create_element(orv_ui::Kind::canvas);
      host->set(Prop::name, std::string("orv_slop"));
      host->set(Prop::canvas_left, 0.0);
      host->set(Prop::canvas_top, 0.0);
      for (int i = 0; i < 4; ++i) {
        orv_ui::Ref<Element> strip = create_element(orv_ui::Kind::rectangle);
        // The fill is fully transparent, so the strip stays invisible yet takes pointer input,
        // which a shape without a fill does not.
        strip->set(Prop::fill, orv_ui::solid({0, 0, 0, 0}));
        (void)host->append_child(strip);
      }
      (void)e->append_child(host);
      g->slop_host = host;
      // One size handler per panel, however often the host comes and goes.
      if (!std::exchange(g->slop_layout_wired, true)) {
        // The weak reference means this handler does not keep the record alive.
        std::weak_ptr<OrvGestures> weak = g;
        e->add_handler(Event::size_changed, [weak](Element& self, EventArgs&) {
          if (auto record = weak.lock()) lay_out_slop(self, *record);
        });
      }
    }
    // Size events come only when the size changes, so new insets are laid out right away.
    lay_out_slop(*e, *g);
    return;
  }
  // With all insets at zero the strips go, but the size handler stays and returns early until a
  // host exists again.
  if (g->slop_host) {
    e->remove_child(*g->slop_host);
    g->slop_host = nullptr;
  }
}

void set_drag_axis(ElementHandle* element, int32_t axis) {
  Element* e = element_of(element);
  if (!e) return;
  gestures_for(*e)->drag_axis = axis;
  int64_t mode = e->get_int(Prop::manipulation_mode);
  if (mode == kSystem) mode = 0;
  mode &= ~(kSystem | kTranslateX | kTranslateY);
  // A single axis keeps kSystem beside its translate bit, while any value but 1 and 2 allows both
  // directions without it. Unrelated bits survive: mode 35 with axis 1 becomes 32 + 65536 + 1 =
  // 65569.
  mode |= axis == 1 ? kSystem | kTranslateX : axis == 2 ? kSystem | kTranslateY : kTranslateX | kTranslateY;
  e->set(Prop::manipulation_mode, mode);
}

}  // namespace orv_toolkit_xaml_sys::shim

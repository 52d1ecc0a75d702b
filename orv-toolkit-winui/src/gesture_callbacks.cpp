/*
 * Translates the shim's gesture codes and touch traces into native events. A gesture is a single
 * code with a position and two further numbers whose meaning depends on the code. A trace is text
 * holding several touch samples, which are parsed one record at a time and sent together as one
 * event.
 */
#include "orv/toolkit_winui/gesture_callbacks.hpp"

#include <functional>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/process/ffi_guard.hpp"
#include "orv/toolkit_winui/collections.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/gesture_record.hpp"
#include "orv/toolkit_winui/shim_text.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using namespace orv_core::tree;

// The gesture kind whose velocity a fling reports: a drag.
constexpr std::uint8_t kDragGestureKind = 5;

// Where a gesture has phases they are consecutive codes, and the phase is the distance from the
// first: pinch code 6 gives 6 - 5 = 1. In a and b, pinch and rotate use only a, while drag, pan
// and velocity read both as a point.
NativeEvent gesture_event(std::uint32_t code, double x, double y, double a, double b) {
  const Point at{x, y};
  switch (code) {
    case 0: return native_event(kind::tap, at);
    // A starting drag reports a zero second point whatever a and b hold.
    case 1: return native_event(kind::drag, DragEvent{at, Point{0, 0}, 0});
    case 3: return native_event(kind::drag, DragEvent{at, Point{a, b}, 2});
    case 4: return native_event(kind::long_press, at);
    case 5: case 6: case 7:
      return native_event(kind::pinch, PinchEvent{a, at, static_cast<std::uint8_t>(code - 5)});
    case 8: return native_event(kind::pan, PanEvent{Point{a, b}, 1, at});
    case 10: case 11: case 12:
      return native_event(kind::hover, HoverEvent{at, static_cast<std::uint8_t>(code - 10)});
    case 13: case 14: case 15:
      return native_event(kind::rotate, RotateEvent{a, at, static_cast<std::uint8_t>(code - 13)});
    case 16: return native_event(kind::double_tap, at);
    // Both codes send a press event; the flag is true for 17 and false for 18.
    case 17: case 18: return native_event(kind::press, PressEvent{at, code == 17});
    case 19: return native_event(kind::gesture_velocity, GestureReport{kDragGestureKind, Point{a, b}});
    default:  // 2, 9 and anything unknown: the pan goes on
      return native_event(kind::drag, DragEvent{at, Point{a, b}, 1});
  }
}

// Expects a sample from read_gesture_record, which has already limited the phase to 4 and the
// pressure to 0 through 1.
TouchRecord touch_record(const TouchSample& sample) {
  TouchRecord record;
  record.position = Point{sample.x, sample.y};
  record.identifier = sample.id;
  record.force = sample.pressure;
  record.phase = sample.phase;
  record.device = sample.device;
  return record;
}

}  // namespace

extern "C" void on_gesture(std::uint64_t context, std::int32_t code, double x, double y, double a,
                           double b) {
  orv_process::ffi_guard([&] {
    // A negative code becomes a large unsigned one and so takes the default branch: -1 turns into
    // 4294967295.
    emit_native_event(context, gesture_event(static_cast<std::uint32_t>(code), x, y, a, b));
  });
}

extern "C" void on_gesture_trace(std::uint64_t context, const char* trace) {
  orv_process::ffi_guard([&] {
    if (trace == nullptr) return;
    const std::function<std::optional<TouchSample>(std::string_view)> read = read_gesture_record;
    // Records are separated by ";" and their fields by ",". The record "3,9,10,20,1.5,7" reads as
    // touch 3 at (10, 20), with phase 9 capped to 4, pressure 1.5 to 1 and device 7 mapped to 1.
    const std::vector<TouchSample> samples =
        parse_record_list<TouchSample>(from_shim_text(trace), ";", read);
    // A trace without samples is dropped, so listeners never get an empty touch list.
    if (samples.empty()) return;
    TouchesEvent touches;
    touches.reserve(samples.size());
    for (const TouchSample& sample : samples) touches.push_back(touch_record(sample));
    emit_native_event(context, native_event(kind::touches, std::move(touches)));
  });
}

}  // namespace orv_toolkit_winui

#pragma once
// Gesture recognition on native elements: one recogniser per gesture kind,
// each reporting through one plain callback (the element's context word,
// an event code and four numbers), and the pointer trace that reports all
// tracked pointers as text. Beside them: the hit slop that widens where a
// panel takes pointer input, the drag axis, and an element's composite
// transform.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "orv/ui/element.hpp"
#include "orv_xaml.h"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

// One pointer of the trace.
struct TraceRecord {
  double x = 0, y = 0, pressure = 0;
  int32_t device = 0;  // 0 touch, 1 mouse, 2 pen
  int32_t phase = 0;   // 0 down, 1 moved, 2 stationary, 3 up, 4 cancelled
};

// The recognisers' state of one element, shared by all its handlers.
struct OrvGestures {
  bool tap_enabled = false;
  bool double_tap_enabled = false;
  bool long_press_enabled = false;
  bool press_enabled = false;
  bool touches_enabled = false;
  // Wired once as well: a second wiring would report every event twice.
  bool drag_enabled = false, hover_enabled = false, pinch_enabled = false, pan_enabled = false,
       pan_horizontal_enabled = false, rotate_enabled = false;
  int32_t tap_sequence = 0;   // a pending single tap fires only while unchanged
  int32_t hold_sequence = 0;  // a pending mouse long press fires only while unchanged
  bool hold_armed = false;
  bool suppress_next_tap = false;  // the click that ends a mouse long press
  float hold_x = 0, hold_y = 0;
  bool press_active = false;
  uint32_t press_pointer = 0;
  float press_x = 0, press_y = 0;
  std::map<uint32_t, TraceRecord> pointers;  // by pointer id, 0 the mouse
  int32_t drag_axis = 0;                     // 0 both, 1 horizontal, 2 vertical
  double slop_left = 0, slop_top = 0, slop_right = 0, slop_bottom = 0;
  orv_ui::Ref<orv_ui::Element> slop_host;
  bool slop_layout_wired = false;
};

// The element's record, made on first use.
std::shared_ptr<OrvGestures> gestures_for(orv_ui::Element& element);

void enable_gesture(ElementHandle* element, uint64_t ctx, int32_t kind, OrvXamlGestureCallback on_gesture);
void set_hit_slop(ElementHandle* element, double left, double top, double right, double bottom);
void set_drag_axis(ElementHandle* element, int32_t axis);

// The text the trace callback receives for these pointers: one
// "%u,%d,%.3f,%.3f,%.4f,%d" record per pointer, ascending, joined by ";",
// with "." as the decimal point whatever the locale; a record with its ";"
// is cut at 127 bytes.
std::string gesture_trace_text(const std::map<uint32_t, TraceRecord>& pointers);

// Elements with a context menu never report a long press: the menu opens
// instead.
bool has_context_flyout(ElementKey element);

// Test support: forgets every element's record.
void reset_gestures();

// ManipulationModes bits.
inline constexpr int64_t kTranslateX = 1, kTranslateY = 2, kRotate = 16, kScale = 32, kSystem = 65536;

}  // namespace orv_toolkit_xaml_sys::shim

#pragma once
// The press, tap and pan recognisers and the gesture-timer check. Each runs
// on one node's record, appends what it recognises to the caller's list and
// calls nothing; timers are asked for with markers the caller arms.

#include <cstdint>
#include <vector>

#include "orv/core/gesture/gesture_record.hpp"

namespace orv_core::gesture {

// One recognised event, or a timer the caller must arm for the node.
struct GestureOutput {
  enum class Kind : std::uint8_t {
    press,        // position, pressed
    tap,          // position
    long_press,   // position
    double_tap,   // position
    touches,      // one touch at position with phase (0 began, 1 moved, 3 ended)
    pan,          // position, translation, phase (0 began, 1 changed, 2 ended)
    long_press_timer,  // timer_id; fires on_gesture_timer after 500 ms
    tap_timer,         // timer_id; fires on_gesture_timer after 300 ms
  };
  Kind kind = Kind::tap;
  Point position{};
  Point translation{};
  bool pressed = false;
  std::uint8_t phase = 0;
  std::uint64_t timer_id = 0;

  bool is_timer() const { return kind == Kind::long_press_timer || kind == Kind::tap_timer; }
  friend bool operator==(const GestureOutput&, const GestureOutput&) = default;
};
using GestureOutputs = std::vector<GestureOutput>;

// Timer delays of the two markers.
inline constexpr std::uint32_t kLongPressDelayMs = 500;
inline constexpr std::uint32_t kTapWindowDelayMs = 300;

enum class TimerKind : std::uint8_t { long_press = 0, tap_window = 1 };

void recognize_press(GestureRecord& record, bool pressed, Point position, double now,
                     GestureOutputs& out);
void recognize_tap(GestureRecord& record, Point position, double now, GestureOutputs& out);
// `translation` is the pan's offset from where it started.
void recognize_pan(GestureRecord& record, std::uint8_t phase, Point position, Point translation,
                   double now, GestureOutputs& out);
void on_gesture_timer(GestureRecord& record, TimerKind kind, std::uint64_t id,
                      GestureOutputs& out);

}  // namespace orv_core::gesture

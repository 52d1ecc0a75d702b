#pragma once
// The gestures a piece can listen for, and the native event tag that carries
// each of them.

#include <cstdint>

namespace orv_core::gesture {

enum class GestureKind : std::uint8_t {
  Tap, LongPress, DoubleTap, Press, Touches, Drag, Hover, Pinch, Rotate, Pan,
};

// Allowed direction of a drag.
enum class DragAxis : std::uint8_t { Horizontal = 0, Vertical = 1, Free = 2 };

// Event tags of the gestures the recognisers produce or read.
namespace tag {
inline constexpr std::uint8_t tap = 12;
inline constexpr std::uint8_t long_press = 15;
inline constexpr std::uint8_t double_tap = 16;
inline constexpr std::uint8_t press = 17;
inline constexpr std::uint8_t touches = 18;
inline constexpr std::uint8_t velocity = 19;  // the native side's velocity (or anchor) report
inline constexpr std::uint8_t drag = 22;
inline constexpr std::uint8_t pinch = 23;
inline constexpr std::uint8_t rotate = 24;
inline constexpr std::uint8_t pan = 25;
inline constexpr std::uint8_t hover = 26;
}  // namespace tag

constexpr std::uint8_t event_tag(GestureKind kind) {
  constexpr std::uint8_t kTags[] = {tag::tap,  tag::long_press, tag::double_tap, tag::press,
                                    tag::touches, tag::drag,   tag::hover,      tag::pinch,
                                    tag::rotate,  tag::pan};
  return kTags[static_cast<std::uint8_t>(kind)];
}

// The kind a gesture tag carries, if it is one of the ten.
constexpr bool gesture_of_tag(std::uint8_t event_tag_value, GestureKind& kind) {
  for (std::uint8_t k = 0; k <= 9; ++k) {
    if (event_tag(static_cast<GestureKind>(k)) == event_tag_value) {
      kind = static_cast<GestureKind>(k);
      return true;
    }
  }
  return false;
}

}  // namespace orv_core::gesture

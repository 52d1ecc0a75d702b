#pragma once
// The gestures a piece can listen for.

#include <cstdint>

namespace orv_core::gesture {

enum class GestureKind : std::uint8_t {
  Tap, LongPress, DoubleTap, Press, Touches, Drag, Hover, Pinch, Rotate, Pan,
};

// Allowed direction of a drag.
enum class DragAxis : std::uint8_t { Horizontal = 0, Vertical = 1, Free = 2 };

}  // namespace orv_core::gesture

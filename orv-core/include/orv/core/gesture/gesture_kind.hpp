#pragma once
// The gestures a piece can listen for.

#include <cstdint>

#include "orv/core/tree/node_ops_types.hpp"

namespace orv_core::gesture {

// The tree's own list (0 Tap … 9 Pan), so gesture state and the tree's
// listened kinds can never disagree.
using GestureKind = tree::GestureKind;

// Allowed direction of a drag.
enum class DragAxis : std::uint8_t { Horizontal = 0, Vertical = 1, Free = 2 };

}  // namespace orv_core::gesture

/*
 * Looks up a node's last tracked pan or drag velocity in the shared gesture state.
 */
#include "orv/core/gesture/gesture_offset.hpp"

#include "orv/core/shell/core_state.hpp"

namespace orv_core::gesture {

orv_geometry::Point gesture_offset(tree::NodeId node, GestureKind kind) {
  return shell::core_state().gestures.borrow()->gesture_velocity(node.to_word(), kind);
}

}  // namespace orv_core::gesture

#pragma once
// The release velocity the thread's gesture state tracks for a node, as the
// code that flings content on release reads it.

#include "orv/core/gesture/gesture_kind.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/geometry/point.hpp"

namespace orv_core::gesture {

// The pan's velocity for Pan, the drag's for every other kind; (0, 0) for a
// node without gesture state (none is made by asking).
orv_geometry::Point gesture_offset(tree::NodeId node, GestureKind kind);

}  // namespace orv_core::gesture

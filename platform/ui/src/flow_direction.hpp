#pragma once
// The direction an element reads and moves in: its own flow direction, else
// the nearest ancestor's. A right-to-left control draws, hit-tests and takes
// input mirrored.

#include "orv/ui/element.hpp"

namespace orv_ui {

inline bool is_right_to_left(const Element& e) {
  return e.get_enum<FlowDirection>(Prop::flow_direction) == FlowDirection::right_to_left;
}

}  // namespace orv_ui

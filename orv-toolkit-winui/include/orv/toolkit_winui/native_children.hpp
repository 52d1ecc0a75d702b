#pragma once
// The order of plain containers' native children. The shim only appends, so
// a child inserted before others is appended and the later siblings are
// appended again after it: the native order (and so the drawing order)
// stays the node order.

#include <cstddef>

#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

void add_native_child(Element container, Element child, std::size_t position);
void remove_native_child(Element container, Element child);
// The shim rebuilt `old_child` as `new_child` in place.
void replace_native_child(Element old_child, Element new_child);
// Drops the element's records as a container and as a child.
void forget_native_children(Element element);

}  // namespace orv_toolkit_winui

#pragma once
// Drag regions of windows with a custom title area, and the layout of a
// window's fixed children with the reports that follow it.

#include <cstdint>

#include "orv/ui/window.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

void set_drag_region(ElementHandle* element, int32_t on);
bool has_drag_regions();
// 2 on a drag region, 1 on an enabled interactive control, 0 neither, for
// the topmost elements under a window point (logical units).
int32_t hit_test_drag_regions(orv_ui::Window& window, orv_ui::Point point);
void clear_drag_regions();

// Lays out the window's bars and content and reports the content size (and,
// for a caption in the client area, the inset) to the backend.
void layout_window(orv_ui::Window& window);

}  // namespace orv_toolkit_xaml_sys::shim

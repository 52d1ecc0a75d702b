#pragma once
// The feedback toast: a short text in a popup centred near the bottom of
// its window, for three seconds.

#include "orv/ui/geometry.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

void toast(ElementHandle* element, const char* text);
// Where a toast of `desired` size sits in a root of `root` size: centred,
// 16 pixels above the bottom, never off the top left.
orv_ui::Point toast_offset(orv_ui::Size root, orv_ui::Size desired);

}  // namespace orv_toolkit_xaml_sys::shim

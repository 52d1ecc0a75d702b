#pragma once
// Placing an element: its canvas position and size, with the decorations
// that follow its size brought along at once.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

void set_geometry(ElementHandle* element, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace orv_toolkit_xaml_sys::shim

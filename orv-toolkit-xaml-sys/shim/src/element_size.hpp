#pragma once
// An element's laid-out size, and its requested one.

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// The actual size from the last layout; zeros for a null handle.
void width_height(ElementHandle* element, double* out_width, double* out_height);
// Sets Width and Height.
void resize(ElementHandle* element, double width, double height);

}  // namespace orv_toolkit_xaml_sys::shim

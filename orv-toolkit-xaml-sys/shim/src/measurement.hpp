#pragma once
// How large an element wants to be for an available size, and where its
// first text baseline lies, for the framework's own layout.

#include "orv/ui/geometry.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// A negative available side is unconstrained.
void measure(ElementHandle* element, double available_width, double available_height, double* out_width,
             double* out_height);
// From the top; -1 when the element has no baseline this can tell.
double baseline(ElementHandle* element, double height);
// The estimate for a control's text line centred in its inner height:
// `padding` and `border` as left, top, right, bottom.
double control_baseline(double font_size, orv_ui::Thickness padding, orv_ui::Thickness border, double height);

}  // namespace orv_toolkit_xaml_sys::shim

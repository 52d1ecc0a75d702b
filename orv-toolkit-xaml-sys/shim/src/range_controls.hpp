#pragma once
// Sliders, progress bars and rings, and spinners. Progress counts
// thousandths: a bar's range is 0..1000.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* slider_new(double value, double minimum, double maximum, double step, uint64_t ctx,
                          OrvXamlSliderCallback on_change);
// Writes without calling back.
void slider_set_value(ElementHandle* slider, double value);

ElementHandle* progress_new(int32_t bar, int32_t thousandths);
void progress_set_value(ElementHandle* progress, int32_t thousandths);
int32_t progress_is_ring(ElementHandle* progress);
// An indeterminate ring; a text "…" where no ring can be made.
ElementHandle* spinner_new(int32_t large, int32_t active);
void spinner_set_active(ElementHandle* spinner, int32_t active);

}  // namespace orv_toolkit_xaml_sys::shim

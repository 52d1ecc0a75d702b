#pragma once
// Toggle switches and check boxes: a boolean whose changes, from the user
// or from the program, report through on_toggle.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* toggle_new(int32_t on, uint64_t ctx, OrvXamlIntCallback on_toggle);
ElementHandle* checkbox_new(int32_t checked, uint64_t ctx, OrvXamlIntCallback on_toggle);
// Writes only a different state (a check box's unset state always differs).
void toggle_set_on(ElementHandle* toggle, int32_t on);

}  // namespace orv_toolkit_xaml_sys::shim

#pragma once
// A one-pixel line between groups of content.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* divider_new(int32_t vertical);

}  // namespace orv_toolkit_xaml_sys::shim

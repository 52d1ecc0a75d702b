#pragma once
// Test support for the real shim, outside the C interface: what is behind
// a handle, for driving it with orv_ui::test_control, and a fresh shim for
// every test.

#include "orv/ui/element.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim::testing {

orv_ui::Element* element_of(ElementHandle* handle);
// A new handle of `element`, as the shim's constructors make them.
ElementHandle* handle_of(orv_ui::Ref<orv_ui::Element> element);
// The native window of a main or secondary window record.
orv_ui::Window* window_of(void* window);
orv_ui::Loop& loop();
// Number of side tables that still hold state for the element.
int side_tables_holding(const orv_ui::Element* element);
// Closes every window and forgets all process-wide state; the next entry
// starts a new shim on the driver ORV_DISPLAY_DRIVER names (tests set
// "headless").
void reset();

}  // namespace orv_toolkit_xaml_sys::shim::testing

#pragma once
// The pinned section header of a virtualised list: a copy of the header of
// the section at the top of the viewport, shown while that section's own
// header has scrolled away, and pushed up by the next section's header.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

struct WinuiList;

// Made by the first header rows of a list.
void make_pinned_header(WinuiList& list);
// After every view or size change.
void update_pinned_header(WinuiList& list);
// The height the pinned header covers above a row (0 for header rows).
double pinned_inset(const WinuiList& list, int32_t row);

int32_t list_pinned_header(ElementHandle* list, ElementHandle** out_host, double* out_width);
void list_pinned_header_place(ElementHandle* list, int32_t row, double width, double height);

}  // namespace orv_toolkit_xaml_sys::shim

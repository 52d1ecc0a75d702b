#pragma once
// The virtualised list along its scroll axis: reveal requests checked after
// each frame until the row is really in place, keyboard navigation with a
// cursor row that skips header and inert rows, detection of the user's own
// scrolling, and the settling query.

#include <cstdint>
#include <memory>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

struct WinuiList;

// Registers the list's key and scroll handlers (at creation).
void install_list_scrolling(const std::shared_ptr<WinuiList>& list);

void list_set_reveal(ElementHandle* list, int32_t row, int32_t align, int32_t animated);
void list_layout_reveal(ElementHandle* list);
int32_t list_settling(ElementHandle* list);

}  // namespace orv_toolkit_xaml_sys::shim

#pragma once
// The navigation list: a single-selection list of titles with optional
// section headers above them, reporting the selected title's index (headers
// are not counted).

#include <cstdint>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* navlist_new(uint64_t ctx, OrvXamlIntCallback on_select);
// Line i of `headers`, when not empty, is shown above title i.
void navlist_set_items(ElementHandle* list, const char* titles, const char* headers);
// Selects the index-th title; an index that names none clears the selection.
void navlist_set_selected(ElementHandle* list, int32_t index);

}  // namespace orv_toolkit_xaml_sys::shim

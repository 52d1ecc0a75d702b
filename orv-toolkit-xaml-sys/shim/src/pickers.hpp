#pragma once
// Pickers choose one option by index, as a drop-down, a segmented row of
// toggle buttons or an inline column of radio buttons; the combo box is an
// editable drop-down whose value is free text.

#include <cstdint>

#include "orv_xaml.h"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* picker_new(uint32_t style, const char* options, int32_t selected, uint64_t ctx,
                          OrvXamlIntCallback on_select);
// Keeps the selection, clamped to the new options.
void picker_set_options(ElementHandle* picker, const char* options);
void picker_set_selected(ElementHandle* picker, int32_t index);
void picker_set_enabled(ElementHandle* picker, int32_t enabled);

ElementHandle* combo_new(const char* items, const char* text, const char* placeholder, uint64_t ctx,
                         OrvXamlTextCallback on_change);
// Keeps the text shown.
void combo_set_items(ElementHandle* combo, const char* items);
void combo_set_text(ElementHandle* combo, const char* text);

// The style of a registered picker (0 drop-down, 1 segmented, else
// inline), or null.
const uint32_t* picker_style_of(ElementKey picker);

}  // namespace orv_toolkit_xaml_sys::shim

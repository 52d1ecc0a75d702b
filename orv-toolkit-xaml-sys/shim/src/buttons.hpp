#pragma once
// Push buttons: a label or an icon with a label as content, style kinds as
// per-button resource overrides, and the selected look on top of any style.

#include <cstdint>

#include "orv_xaml.h"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* button_new(const char* label, uint64_t ctx, OrvXamlCallback on_click);
int32_t button_set_content(ElementHandle* button, const char* label, const char* glyph, const char* image_name,
                           const char* vector_icon, uint8_t icon_only);
void button_set_text(ElementHandle* button, const char* text);
// 0 and 1 standard, 2 accent, 3 colours (background, text), 4 transparent at
// rest, 5 transparent in every state.
void button_set_style(ElementHandle* button, int32_t kind, uint32_t color1, uint32_t color2);
void button_set_selected(ElementHandle* button, int32_t selected);

// The selected flag of a button registered as selectable, or null.
const bool* button_selected_flag(ElementKey button);

}  // namespace orv_toolkit_xaml_sys::shim

#pragma once
// Single-line text fields (a text box, or a password box when its
// characters are hidden), the rebuild between the two, and text areas.

#include <cstdint>
#include <memory>

#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* text_field_new(const char* text, const char* placeholder, uint64_t ctx, OrvXamlTextCallback on_change);
void text_field_set_text(ElementHandle* field, const char* text);
void text_field_set_placeholder(ElementHandle* field, const char* text);
void text_field_set_plain(ElementHandle* field);
// Start and end count code points; a count past the end stops there.
void text_field_select(ElementHandle* field, int32_t start, int32_t end);
int32_t field_is_secure(ElementHandle* field);
ElementHandle* field_set_secure(ElementHandle* field, int32_t secure, uint64_t ctx, OrvXamlTextCallback on_change,
                                OrvXamlIntCallback on_focus);
void field_set_type(ElementHandle* field, int32_t read_only, int32_t keyboard_kind, int32_t no_assist);
// Whether a field still reports: false once a rebuild has replaced it. Null
// for an element that is no such field.
std::shared_ptr<const bool> field_reporting_flag(ElementHandle* field);

ElementHandle* textarea_new(const char* placeholder, const char* text, uint64_t ctx, OrvXamlTextCallback on_change);
void textarea_set_text(ElementHandle* area, const char* text);
void textarea_set_editable(ElementHandle* area, int32_t editable);
void textarea_set_font(ElementHandle* area, double size, int32_t weight, int32_t italic);
void textarea_set_selectable(ElementHandle* area, int32_t selectable);
void textarea_set_spellcheck(ElementHandle* area, int32_t on);

}  // namespace orv_toolkit_xaml_sys::shim

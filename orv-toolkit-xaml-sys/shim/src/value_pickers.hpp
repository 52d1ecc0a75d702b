#pragma once
// Pickers of a value: a colour swatch opening a colour picker, a search
// field, date pickers (drop-down or inline calendar) and a time picker.

#include <cstdint>
#include <string>

#include "orv_xaml.h"
#include "orv/ui/color.hpp"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* colorpicker_new(double red, double green, double blue, double alpha, int32_t alpha_shown,
                               const char* label, uint64_t ctx, OrvXamlColorCallback on_change);
// Writes without calling back and repaints the swatch.
void colorpicker_set_color(ElementHandle* picker, double red, double green, double blue, double alpha);
// "#rrggbb", or "#rrggbbaa" when alpha is shown and not opaque.
std::string color_hex(orv_ui::Color color, bool alpha_shown);

ElementHandle* search_new(const char* placeholder, const char* text, uint64_t ctx, OrvXamlTextCallback on_change);
void search_set_text(ElementHandle* search, const char* text);
// Suggestions separated by 0x1F; empty pieces are dropped.
void search_set_suggestions(ElementHandle* search, const char* suggestions);

ElementHandle* date_new(int32_t inline_calendar, OrvCivilDate value, int32_t has_minimum, OrvCivilDate minimum,
                        int32_t has_maximum, OrvCivilDate maximum, uint64_t ctx, OrvXamlDateCallback on_change);
void date_set(ElementHandle* picker, OrvCivilDate value);
ElementHandle* time_new(int64_t seconds, uint64_t ctx, OrvXamlTimeCallback on_change);
// Applies only a change of the minute.
void time_set(ElementHandle* picker, int64_t seconds);

}  // namespace orv_toolkit_xaml_sys::shim

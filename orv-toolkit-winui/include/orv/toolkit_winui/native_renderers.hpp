#pragma once
// The pieces this backend draws with dedicated native controls: the
// disclosure, the colour picker, the search field, the combo box and the
// date and time pickers. Each renderer creates its control from the piece's
// properties record (another type is a programming error), applies the
// piece's changes (other types are ignored), measures the control and
// reports the user's changes to the node.

#include <cstdint>
#include <string>

#include "orv/spec/renderer.hpp"

namespace orv_toolkit_winui {

orv_spec::Renderer disclosure_renderer();
orv_spec::Renderer colorpicker_renderer();
orv_spec::Renderer searchfield_renderer();
orv_spec::Renderer combobox_renderer();
orv_spec::Renderer datepicker_renderer();
orv_spec::Renderer timepicker_renderer();

// The colour picker's event text: the four channels in the shortest form
// that reads back the same, without exponent ("1 0 0.5 1").
std::string color_text(double red, double green, double blue, double alpha);

extern "C" {
void disclosure_on_toggle(std::uint64_t context, std::int32_t expanded);
void colorpicker_on_change(std::uint64_t context, double red, double green, double blue, double alpha);
void text_choice_on_change(std::uint64_t context, const char* text);
void datepicker_on_change(std::uint64_t context, std::int32_t year, std::int32_t month, std::int32_t day);
void timepicker_on_change(std::uint64_t context, std::int64_t seconds);
}

}  // namespace orv_toolkit_winui

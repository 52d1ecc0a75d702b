#pragma once
// The installed fonts as one text: records joined by 0x1E, each a family
// name followed by face entries 0x1F face 0x1F weight 0x1F italic (1 or 0).

#include <string>
#include <vector>

#include "orv/ui/font_list.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Weights to the hundred, within 100..900.
int font_list_weight(int weight);
std::string font_list_text(const std::vector<orv_ui::FontFamily>& families);
// The installed families' list text, malloc'ed.
char* font_families();

}  // namespace orv_toolkit_xaml_sys::shim

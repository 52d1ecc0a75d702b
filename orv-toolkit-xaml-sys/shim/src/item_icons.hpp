#pragma once
// The one way icon specifications (a glyph code, an image name or a vector
// description) become icon elements, for buttons, navigation and toolbars.

#include <cstdint>
#include <string>

#include "orv/ui/element.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

// The symbol font icons name: the newer one when it is installed.
const std::string& icon_font_family();
// First match wins: a non-zero hexadecimal glyph, a vector description
// (0x1F and 0x1E inside it standing for LF and TAB), an image name.
orv_ui::Ref<orv_ui::Element> icon_from_spec(const char* glyph, const char* image, const char* description);
// A path icon of the description's combined geometry, at most size x size.
ElementHandle* path_icon_from_description(const char* description, uint32_t color, int32_t use_color, double size);

}  // namespace orv_toolkit_xaml_sys::shim

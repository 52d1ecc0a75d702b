#pragma once
// The symbol-font glyphs of the built-in icons, drawn from the icons' own
// outlines since no symbol font is installed: a glyph code maps back to its
// icon, whose SVG path data becomes geometry in a 24-unit box.

#include <cstdint>
#include <string_view>

#include "orv/ui/path_geometry.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Null for a code that names no drawn icon.
orv_ui::GeometryRef glyph_geometry(uint16_t code);
// SVG path data (all commands but the quadratic ones) as geometry, up to
// the first command in error; null when nothing before it draws.
orv_ui::GeometryRef svg_path_geometry(std::string_view data);

}  // namespace orv_toolkit_xaml_sys::shim

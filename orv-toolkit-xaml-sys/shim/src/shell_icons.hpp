#pragma once
// The icons the desktop shell shows outside any window, drawn into square
// premultiplied ARGB images: a symbol glyph in a colour (tray icons), an
// image file scaled and optionally recoloured (tray icons), and the red
// taskbar badge with a count or a dot. Shell colours are 0x00BBGGRR.

#include <cstdint>
#include <string>

#include "platform/os/shell.hpp"

namespace orv_toolkit_xaml_sys::shim {

// The edge of a small shell icon at the system scale (16 at 96 DPI).
int small_icon_size();
// Null when the code names no drawn symbol.
platform_os::IconRef glyph_icon(uint16_t code, uint32_t colour, int size);
// Null when the file cannot be read or decoded.
platform_os::IconRef image_file_icon(const std::string& path, bool template_image, uint32_t colour, int size);
// Kind 1: the count ("99+" from 100); any other kind: the disc alone.
platform_os::IconRef badge_icon(int32_t kind, uint32_t count);
// Symbols on the taskbar: white on a dark one, black on a light one.
uint32_t taskbar_glyph_colour();

}  // namespace orv_toolkit_xaml_sys::shim

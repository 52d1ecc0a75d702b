#pragma once
// Drawing items as the native text engine can draw them: the list with each
// text item naming a font source instead of a family, and the
// texts of the lowered commands joined for the shim.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/spec/drawing/draw_commands.hpp"
#include "orv/spec/drawing/draw_item.hpp"

namespace orv_toolkit_winui {

// The loadable source of a family, found once per thread: "file://<path>#<family>"
// for a font file in the font directories, else the family name itself.
std::string font_source(std::string_view family);

// Takes the list by value: a caller done with its own list moves it in, and
// a raster tile's thousands of items are not copied.
std::vector<orv_spec::DrawItem> prepare_canvas_items(std::vector<orv_spec::DrawItem> items);

// Texts with one separator between neighbours; a separator inside a text
// becomes a space, so each text stays one.
std::string join_texts(const std::vector<std::string>& texts, char32_t separator);

// Drawing items as the shim's canvas entries take them: the commands, how
// many numbers of them to read (the shim counts numbers, not records), and
// the texts joined by U+001F.
struct ShimDrawing {
  orv_spec::DrawCommands lowered;
  std::int32_t number_count = 0;
  std::string texts;
};
ShimDrawing shim_drawing(std::span<const orv_spec::DrawItem> items);

}  // namespace orv_toolkit_winui

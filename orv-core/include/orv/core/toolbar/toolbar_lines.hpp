#pragma once
// The text form in which toolbar items and menus cross to the native shim:
// tab-separated fields, one line per item or entry. Every text an
// application supplies passes through one rule first (tabs, line feeds and
// carriage returns become spaces, and a suggestion's unit separators too),
// so no label, id or suggestion can add a field, end a line early or forge
// a line of its own.
//
// Item line, fifteen fields: kind letter, id, native id, enabled, kind value
// (toggle checked, segmented selection, else 0), glyph code, image file name,
// label, tooltip (the label when absent), search text, placeholder,
// suggestions (joined by U+001F), vector icon text (line feeds as U+001F,
// tabs as U+001E), placement area, display ("", "icon", "title"). A menu
// item is followed by its menu lines, a segmented item by one "g" line per
// option; both then end with "X" and a tab.
//
// Menu lines are those of orv/core/menu/menu_lines.hpp.

#include <optional>
#include <string>
#include <string_view>

#include "orv/core/menu/menu_item.hpp"
#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/toolbar/toolbar_item.hpp"

namespace orv_core::toolbar {

// What a named icon resolves to; the backend answers from the spec layer's
// icon lookups.
class IconFiles {
 public:
  virtual ~IconFiles() = default;
  // The file name (with its extension) of the image found for `name`.
  virtual std::optional<std::string> image_file_name(std::string_view name) = 0;
  // The content of the vector icon file found for `name`.
  virtual std::optional<std::string> vector_icon_text(std::string_view name) = 0;
};

using menu::icon_glyph_code;

// Tabs, line feeds and carriage returns as spaces.
std::string line_field(std::string_view text);

std::string toolbar_item_lines(const ToolbarItems& items, IconFiles* files = nullptr);

}  // namespace orv_core::toolbar

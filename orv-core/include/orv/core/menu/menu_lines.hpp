#pragma once
// The one text form in which menus cross to the native shim (menu bar,
// context menus, button menus, tray menus, a toolbar item's menu).
//
// One line per entry, ended by a line feed, fields separated by tabs:
//   "S" 0 -1 0 0 1 title                   submenu start (7 fields)
//   "E" 0 -1 0 0 1 (empty)                 end of the current submenu
//   "-" 0 -1 0 0 1 (empty)                 separator
//   "R" 0 role key modifiers enabled title glyph check   item the shim handles by its role
//   "A" id -1 key modifiers enabled title glyph check    item with an action
// key is a virtual-key code (0 none), modifiers a mask (Control 1, Shift 2,
// Alt 4), check -1 none, 0 off, 1 on. An item with a role and no title takes
// the role's standard title, and without a shortcut its standard
// accelerator.

#include <cstdint>
#include <string>
#include <string_view>

#include "orv/core/menu/menu_item.hpp"

namespace orv_core::menu {

// Four upper-case hexadecimal digits of the built-in icon `icon` in the
// system icon font, or empty for an icon without a glyph.
std::string icon_glyph_code(std::uint8_t icon);

// Appends the lines of `items`, in order, submenus depth first.
void write_menu_lines(const MenuItems& items, std::string& out);

// A text placed in a tab- and line-separated record: tabs and line feeds
// become spaces, everything else (carriage returns included) stays.
std::string menu_title_text(std::string_view title);

// The virtual-key code of a shortcut's key text, 0 for a key the shim has
// no code for.
std::uint32_t shortcut_key_code(std::string_view key);

}  // namespace orv_core::menu

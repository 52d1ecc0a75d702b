#pragma once
// The application menu bar: the application's own menus merged with the
// framework's standard ones (File, Edit, View before them; the style's
// trailing menus after), each standard menu taken from the application when
// it supplies one and built by the framework otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/menu/menu_item.hpp"

namespace orv_core::menu {

// Chosen by the backend; the WinUI backend always passes 3.
//   0: Window, Help (Help built empty)   1, 3: Help   2: kind 3, Help
using MenuBarStyle = std::uint8_t;

struct TaggedMenu {
  StandardMenu kind;
  MenuItem item;
};

MenuItems assemble_menu_bar(MenuBarStyle style, MenuItems items);
// One standard menu: the first tagged entry of `kind`, else (kind 3 aside)
// the first plain submenu titled like the translated standard title, else
// the default. What it returns is removed from the lists.
std::optional<MenuItem> resolve_standard_menu(StandardMenu kind, std::vector<TaggedMenu>& tagged,
                                              MenuItems& plain, MenuBarStyle style);
std::optional<MenuItem> default_standard_menu(MenuBarStyle style, StandardMenu kind);

// Without "&" access-key markers, trimmed, lowercased.
std::string normalize_menu_title(std::string_view title);
bool menu_titles_match(std::string_view a, std::string_view b);

}  // namespace orv_core::menu

#pragma once
// Menus as applications declare them: items with a title, an optional
// action, shortcut, check state and standard role, submenus and separators.
// Before a menu reaches the shell each entry becomes the shell's MenuItem:
// its action is registered and replaced by an id, its check state and
// enabled flag are read, and an entry with a standard role gets the role's
// translated title, action and shortcut where the application gave none.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/menu/menu_item.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::menus {

using orv_core::menu::MenuItem;
using orv_core::menu::MenuItems;
using orv_core::menu::MenuRole;

struct MenuEntry {
  enum class Kind : std::uint8_t { Item, Submenu, Separator };
  Kind kind = Kind::Item;
  std::optional<sources::FlagSource> check;  // present: a checkable item
  std::optional<std::string> id;             // the element id
  sources::TextSource title;                 // may be empty for a standard role
  std::optional<orv_core::menu::MenuShortcut> shortcut;
  std::vector<MenuEntry> children;  // a submenu's
  std::optional<orv_core::menu::MenuIcon> icon;
  sources::FlagSource enabled{1};
  std::function<void()> action;
  MenuRole role = MenuRole::None;

  static MenuEntry item(sources::TextSource title, std::function<void()> action = nullptr);
  static MenuEntry standard(MenuRole role);
  static MenuEntry submenu(sources::TextSource title, std::vector<MenuEntry> children);
  static MenuEntry separator();
};

// Registers an action and answers its id (0: refused).
using ActionRegistrar = std::function<std::uint64_t(std::function<void()>)>;

// What a standard role brings: its title message, its action (0: none or
// not installed), its shortcut, and whether it is enabled only with an action.
struct StandardCommand {
  const char* title_message;
  std::uint64_t action;
  std::optional<orv_core::menu::MenuShortcut> shortcut;
  bool needs_action;
};
// None for MenuRole::None and unknown values.
std::optional<StandardCommand> standard_command(MenuRole role);

MenuItem menu_entry_to_item(const MenuEntry& entry, const ActionRegistrar& registrar);
MenuItems menu_entries_to_items(const std::vector<MenuEntry>& entries, const ActionRegistrar& registrar);
// For menu bars: actions live as long as the thread.
MenuItems menu_items_for_bar(const std::vector<MenuEntry>& entries);
// For context menus and toolbar menus: actions go with the current scope.
MenuItems menu_items_for_context(const std::vector<MenuEntry>& entries);

}  // namespace orv_pieces::menus

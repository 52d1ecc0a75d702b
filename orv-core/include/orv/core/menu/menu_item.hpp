#pragma once
// Menus are plain values that pieces build and hand to the tree; what a
// command does is not part of the value but a numeric action id that points
// into the thread's action registry (menu_registry.hpp).

#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv_core::menu {

// The standard commands; the backend supplies their titles and behaviour.
enum class MenuRole : std::uint8_t {
  Cut = 0, Copy = 1, Paste = 2, SelectAll = 3, Undo = 4, Redo = 5, Delete = 6, About = 7,
  Quit = 8, Preferences = 9, Minimize = 10, Close = 11, FullScreen = 12, NewWindow = 13,
  CheckForUpdates = 14, None = 255,
};

// The framework's standard menus. Kind 3 is neither titled nor built by the
// framework; it only orders an application menu tagged with it.
enum class StandardMenu : std::uint8_t {
  File = 0, Edit = 1, View = 2, Untitled = 3, Window = 4, Help = 5, None = 255,
};

struct MenuShortcut {
  std::string key;
  bool primary = false;
  bool shift = false;
  bool option = false;
  bool control = false;
  bool operator==(const MenuShortcut&) const = default;
};

struct SymbolIcon {
  std::uint8_t code = 0;
  bool operator==(const SymbolIcon&) const = default;
};
struct NamedIcon {
  std::string name;
  bool operator==(const NamedIcon&) const = default;
};
using MenuIcon = std::variant<SymbolIcon, NamedIcon>;

struct MenuCommand {
  std::string title;  // empty: the standard title of `role`
  std::optional<std::string> id;  // element identifier
  std::optional<MenuShortcut> shortcut;
  std::optional<MenuIcon> icon;
  std::uint64_t action = 0;  // 0: none
  bool enabled = true;
  std::optional<bool> checked;  // none: not a check item
  MenuRole role = MenuRole::None;
  bool operator==(const MenuCommand&) const = default;
};

struct MenuItem;

struct MenuSubmenu {
  std::string title;
  std::vector<MenuItem> children;
  StandardMenu standard = StandardMenu::None;
  bool operator==(const MenuSubmenu&) const;
};

struct MenuSeparator {
  bool operator==(const MenuSeparator&) const = default;
};

struct MenuItem {
  std::variant<MenuCommand, MenuSubmenu, MenuSeparator> value;

  static MenuItem command(MenuCommand command) { return MenuItem{std::move(command)}; }
  static MenuItem submenu(std::string title, std::vector<MenuItem> children,
                          StandardMenu standard = StandardMenu::None) {
    return MenuItem{MenuSubmenu{std::move(title), std::move(children), standard}};
  }
  static MenuItem separator() { return MenuItem{MenuSeparator{}}; }

  const MenuCommand* as_command() const { return std::get_if<MenuCommand>(&value); }
  const MenuSubmenu* as_submenu() const { return std::get_if<MenuSubmenu>(&value); }
  MenuSubmenu* as_submenu() { return std::get_if<MenuSubmenu>(&value); }
  bool operator==(const MenuItem&) const = default;
};

inline bool MenuSubmenu::operator==(const MenuSubmenu& other) const {
  return title == other.title && standard == other.standard && children == other.children;
}

using MenuItems = std::vector<MenuItem>;

// Calls `visit` with the element id of every command that has one, in
// order, submenus included (depth first).
void for_each_command_id(std::span<const MenuItem> items,
                         const std::function<void(const std::string&)>& visit);

}  // namespace orv_core::menu

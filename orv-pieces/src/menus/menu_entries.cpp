/*
 * Turns a tree of declared menu entries into the items a menu bar or context menu takes. The
 * static makers on MenuEntry build the tree; the two menu_items_for functions walk it with a
 * registrar that trades an entry's callback for an action id. An entry with a role takes from
 * standard_command the action, shortcut or title it leaves unset. Titles, enabled states and check
 * marks are read untracked, so the result is a snapshot and a later change needs a new conversion.
 */
#include "orv/pieces/menus/menu_entries.hpp"

#include <string_view>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/localization/lookup.hpp"

namespace orv_pieces::menus {

namespace menu = orv_core::menu;

namespace {

// The standard shortcut letters, in role order: cut, copy, paste, select
// all, undo and redo, preferences, new window.
constexpr std::string_view kLetters = "xcvaz,n";

// The letter is an unchecked index into kLetters, so it must be 0 to 6, and reordering that string
// changes the shortcuts below. For example, control_key(4, true) gives Control+Shift+Z, the one
// for Redo.
std::optional<menu::MenuShortcut> control_key(std::size_t letter, bool shift = false) {
  menu::MenuShortcut shortcut;
  shortcut.key = std::string(1, kLetters[letter]);
  shortcut.control = true;
  shortcut.shift = shift;
  return shortcut;
}

}  // namespace

MenuEntry MenuEntry::item(sources::TextSource title, std::function<void()> action) {
  MenuEntry entry;
  entry.title = std::move(title);
  entry.action = std::move(action);
  return entry;
}

MenuEntry MenuEntry::standard(MenuRole role) {
  MenuEntry entry;
  entry.role = role;
  return entry;
}

MenuEntry MenuEntry::submenu(sources::TextSource title, std::vector<MenuEntry> children) {
  MenuEntry entry;
  entry.kind = Kind::Submenu;
  entry.title = std::move(title);
  entry.children = std::move(children);
  return entry;
}

MenuEntry MenuEntry::separator() {
  MenuEntry entry;
  entry.kind = Kind::Separator;
  return entry;
}

// An action of 0 stands for no action. The last field marks the roles that menu_entry_to_item
// disables when nothing handles them; Quit and Minimize also carry 0 here but keep the enabled
// state of their entry.
std::optional<StandardCommand> standard_command(MenuRole role) {
  namespace settings = orv_core::settings;
  switch (role) {
    case MenuRole::Cut: return StandardCommand{"orv_cut", settings::edit_command_action(0), control_key(0), false};
    case MenuRole::Copy: return StandardCommand{"orv_copy", settings::edit_command_action(1), control_key(1), false};
    case MenuRole::Paste: return StandardCommand{"orv_paste", settings::edit_command_action(2), control_key(2), false};
    case MenuRole::SelectAll:
      return StandardCommand{"orv_select_all", settings::edit_command_action(3), control_key(3), false};
    case MenuRole::Undo: return StandardCommand{"orv_undo", settings::undo_action(false), control_key(4), false};
    case MenuRole::Redo: return StandardCommand{"orv_redo", settings::undo_action(true), control_key(4, true), false};
    case MenuRole::Delete: return StandardCommand{"orv_delete", 0, std::nullopt, false};
    case MenuRole::About: return StandardCommand{"orv_about", menu::about_handler(), std::nullopt, false};
    case MenuRole::Quit: return StandardCommand{"orv_quit", 0, std::nullopt, false};
    case MenuRole::Preferences:
      return StandardCommand{"orv_preferences", menu::preferences_handler(), control_key(5), false};
    case MenuRole::Minimize: return StandardCommand{"orv_minimize", 0, std::nullopt, false};
    case MenuRole::Close: return StandardCommand{"orv_close", 0, std::nullopt, false};
    case MenuRole::FullScreen: return StandardCommand{"orv_fullscreen", 0, std::nullopt, false};
    case MenuRole::NewWindow:
      return StandardCommand{"orv_new_window", menu::new_window_handler(), control_key(6), true};
    case MenuRole::CheckForUpdates:
      return StandardCommand{"orv_check_for_updates", menu::update_check_handler(), std::nullopt, true};
    case MenuRole::None: break;
  }
  return std::nullopt;
}

// Submenus recurse with the same registrar, so nested callbacks are registered like those at the
// top. Separators and submenus return early: an id, icon, role or enabled state set on them is not
// passed on.
MenuItem menu_entry_to_item(const MenuEntry& entry, const ActionRegistrar& registrar) {
  switch (entry.kind) {
    case MenuEntry::Kind::Separator: return MenuItem::separator();
    case MenuEntry::Kind::Submenu:
      return MenuItem::submenu(entry.title.get_untracked(), menu_entries_to_items(entry.children, registrar));
    case MenuEntry::Kind::Item: break;
  }
  const std::optional<StandardCommand> standard = standard_command(entry.role);
  menu::MenuCommand command;
  // The callback is copied, so converting the same entry twice registers it twice. An id of 0 from
  // the registrar counts as no action, and the role's own action is used instead.
  if (entry.action && registrar) command.action = registrar(entry.action);
  const bool own_action = command.action != 0;
  if (!own_action && standard) command.action = standard->action;
  command.enabled = entry.enabled.get_untracked() != 0;
  // This can turn a command off but not on. A NewWindow entry with no callback, while
  // new_window_handler() gives 0, is disabled even if the entry says enabled.
  if (standard && standard->needs_action && !own_action && standard->action == 0) command.enabled = false;
  command.shortcut = entry.shortcut ? entry.shortcut : standard ? standard->shortcut : std::nullopt;
  command.title = entry.title.get_untracked();
  if (command.title.empty() && standard) command.title = orv_localization::translate(standard->title_message);
  if (entry.check) command.checked = entry.check->get_untracked() != 0;
  command.id = entry.id;
  command.icon = entry.icon;
  command.role = entry.role;
  return MenuItem::command(std::move(command));
}

MenuItems menu_entries_to_items(const std::vector<MenuEntry>& entries, const ActionRegistrar& registrar) {
  MenuItems items;
  items.reserve(entries.size());
  for (const MenuEntry& entry : entries) items.push_back(menu_entry_to_item(entry, registrar));
  return items;
}

MenuItems menu_items_for_bar(const std::vector<MenuEntry>& entries) {
  return menu_entries_to_items(entries, [](std::function<void()> action) {
    return menu::register_action(std::move(action));
  });
}

// Differs from menu_items_for_bar in the registering call alone: callbacks go through
// register_scoped_action.
MenuItems menu_items_for_context(const std::vector<MenuEntry>& entries) {
  return menu_entries_to_items(entries, [](std::function<void()> action) {
    return menu::register_scoped_action(std::move(action));
  });
}

}  // namespace orv_pieces::menus

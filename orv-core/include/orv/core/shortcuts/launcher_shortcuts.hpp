#pragma once
// Launcher shortcuts: the entries the operating system's launcher shows for
// the application (the jump list) and that the shell also offers as the
// launcher menu. Choosing one opens its id as a URL through the open-URL
// queue, so it is routed like a deep link. Static shortcuts are declared at
// link time in LAUNCHER_SHORTCUTS; dynamic ones live per UI thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/registry.hpp"
#include "orv/core/menu/menu_item.hpp"

namespace orv_core::shortcuts {

struct LauncherShortcut {
  std::string id;
  std::string title_key;  // catalogue key of the shown title
};

struct LAUNCHER_SHORTCUTS {
  using Entry = LauncherShortcut;
};

// Shown with its title as given, without translation.
struct DynamicLauncherShortcut {
  std::string id;
  std::string title;
};

// The registry's entries, in registry order.
std::vector<LauncherShortcut> launcher_shortcuts();

void set_dynamic_launcher_shortcuts(std::vector<DynamicLauncherShortcut> shortcuts);
std::vector<DynamicLauncherShortcut> dynamic_launcher_shortcuts();

// One command per shortcut, dynamic ones first, then the registry's
// (titles translated in the current locale).
menu::MenuItems launcher_shortcut_items();
// Appends the command of one dynamic shortcut.
void launcher_shortcut_item(const DynamicLauncherShortcut& shortcut, menu::MenuItems& items);

// The action id that opens the shortcut: registered on first use, then the
// same id for the life of the thread.
std::uint64_t launcher_shortcut_action(std::string_view id);
void record_launcher_action(std::string_view id, std::uint64_t action);

// The element identifier of a shortcut's menu command.
std::string launcher_item_id(std::string_view shortcut_id);

}  // namespace orv_core::shortcuts

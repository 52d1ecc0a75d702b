#include "orv/core/shortcuts/launcher_shortcuts.hpp"

#include <algorithm>
#include <utility>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/localization/lookup.hpp"

namespace orv_core::shortcuts {
namespace {

struct ShortcutState {
  orv::BorrowCell<std::vector<DynamicLauncherShortcut>> dynamic;
  // (shortcut id, action id), in order of first use; one pair per id.
  orv::BorrowCell<std::vector<std::pair<std::string, std::uint64_t>>> actions;
};

ShortcutState& state() {
  thread_local ShortcutState shortcuts;
  return shortcuts;
}

menu::MenuItem shortcut_command(std::string title, std::string_view id) {
  menu::MenuCommand command;
  command.title = std::move(title);
  command.id = launcher_item_id(id);
  command.action = launcher_shortcut_action(id);
  return menu::MenuItem::command(std::move(command));
}

}  // namespace

std::vector<LauncherShortcut> launcher_shortcuts() {
  const auto entries = orv::Registry<LAUNCHER_SHORTCUTS>::entries();
  return {entries.begin(), entries.end()};
}

void set_dynamic_launcher_shortcuts(std::vector<DynamicLauncherShortcut> shortcuts) {
  *state().dynamic.borrow_mut() = std::move(shortcuts);
}

std::vector<DynamicLauncherShortcut> dynamic_launcher_shortcuts() {
  return *state().dynamic.borrow();
}

std::string launcher_item_id(std::string_view shortcut_id) {
  return "shortcut:" + std::string(shortcut_id);
}

void launcher_shortcut_item(const DynamicLauncherShortcut& shortcut, menu::MenuItems& items) {
  items.push_back(shortcut_command(shortcut.title, shortcut.id));
}

menu::MenuItems launcher_shortcut_items() {
  const std::vector<DynamicLauncherShortcut> dynamic = dynamic_launcher_shortcuts();
  const std::vector<LauncherShortcut> registered = launcher_shortcuts();
  menu::MenuItems items;
  items.reserve(dynamic.size() + registered.size());
  for (const DynamicLauncherShortcut& shortcut : dynamic) launcher_shortcut_item(shortcut, items);
  for (const LauncherShortcut& shortcut : registered)
    items.push_back(shortcut_command(orv_localization::translate(shortcut.title_key), shortcut.id));
  return items;
}

std::uint64_t launcher_shortcut_action(std::string_view id) {
  {
    auto actions = state().actions.borrow();
    auto found = std::ranges::find(*actions, id, &std::pair<std::string, std::uint64_t>::first);
    if (found != actions->end()) return found->second;
  }
  const std::uint64_t action =
      menu::register_action([url = std::string(id)] { urls::post_open_url(url); });
  record_launcher_action(id, action);
  return action;
}

void record_launcher_action(std::string_view id, std::uint64_t action) {
  state().actions.borrow_mut()->emplace_back(std::string(id), action);
}

}  // namespace orv_core::shortcuts

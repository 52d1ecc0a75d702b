#pragma once
// The per-thread action registry. Every command the native side reports by
// number (menu bar, context menus, toolbar buttons and their menus, launcher
// shortcuts) ends here: the code that builds the item registers a callable,
// puts the returned id into the item, and the backend reports the id back.
// One counter hands out every action id and every toolbar native id, so no
// two are equal; it starts at 1 and never hands out 0, which means "none".

#include <cstdint>
#include <functional>
#include <memory>

#include "orv/core/menu/menu_item.hpp"

namespace orv_core::menu {

using Action = std::shared_ptr<const std::function<void()>>;

// Takes the next id from the shared counter (after the largest id, 1).
std::uint64_t take_action_id();

std::uint64_t register_action(std::function<void()> action);
// Also removed when the reactive scope current now is disposed (when that
// scope is already gone, the action simply stays).
std::uint64_t register_scoped_action(std::function<void()> action);

// Returns the action previously stored under `id`, for the caller to release.
Action menu_action_insert(std::uint64_t id, Action action);
Action menu_action_get(std::uint64_t id);
void menu_action_remove(std::uint64_t id);

// Runs the action behind `id` (a toolbar native id stands for the action it
// was mapped to) inside one reactive batch; an unknown id logs a warning.
// The registry is not borrowed while the action runs, so the action may
// register or remove actions.
void dispatch_menu_action(std::uint64_t id);

// The action ids of the About and update-check handlers the Help menu
// carries (0: none).
void set_about_handler(std::uint64_t id);
void set_update_check_handler(std::uint64_t id);
std::uint64_t about_handler();
std::uint64_t update_check_handler();
// The action ids of the application's preferences and new-window handlers
// (0: none).
void set_preferences_handler(std::uint64_t id);
void set_new_window_handler(std::uint64_t id);
std::uint64_t preferences_handler();
std::uint64_t new_window_handler();

// The application's own menus and the extra launcher items; this system
// fills neither, so both stay empty unless an application sets them.
MenuItems app_menu_items();
void set_app_menu_items(MenuItems items);
MenuItems extra_launcher_items();
void set_extra_launcher_items(MenuItems items);

// Hands the launcher menu (launcher shortcuts, then the extra items) to the
// tree. An empty menu is sent only to clear one sent before.
void install_launcher_menu();

}  // namespace orv_core::menu

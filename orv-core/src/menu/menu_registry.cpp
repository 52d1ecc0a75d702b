/*
 * Keeps the current thread's menu state: the app menu, extra launcher entries, handler ids and a
 * table from action id to callback. A callback is registered under a fresh id, menu commands carry
 * that id, and a native selection comes back through dispatch_menu_action, which looks the
 * callback up and runs it in a batch. Borrows of the table end before a callback runs, because the
 * callback may register or remove actions itself. Id 0 is not handed out, so it can stand for no
 * handler.
 */
#include "orv/core/menu/menu_registry.hpp"

#include <limits>
#include <unordered_map>
#include <utility>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/base/borrow_cell.hpp"
#include "orv/base/log.hpp"
#include "orv/core/shortcuts/launcher_shortcuts.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_core::menu {
namespace {

struct MenuRegistry {
  orv::BorrowCell<MenuItems> app_menu;
  orv::BorrowCell<MenuItems> extra_launcher;
  orv::BorrowCell<std::unordered_map<std::uint64_t, Action>> actions;
  std::uint64_t next_action_id = 1;
  bool launcher_menu_sent = false;
  std::uint64_t about = 0;
  std::uint64_t update_check = 0;
  std::uint64_t preferences = 0;
  std::uint64_t new_window = 0;
};

MenuRegistry& registry() {
  thread_local MenuRegistry state;
  return state;
}

Action share(std::function<void()> action) {
  return std::make_shared<const std::function<void()>>(std::move(action));
}

}  // namespace

// Ids start at 1 and step over 0 on overflow: once 18446744073709551615 has been handed out, the
// counter goes back to 1. Nothing here checks whether an id is still in use, so after a wrap one
// can repeat.
std::uint64_t take_action_id() {
  std::uint64_t& next = registry().next_action_id;
  const std::uint64_t id = next;
  next = id == std::numeric_limits<std::uint64_t>::max() ? 1 : id + 1;
  return id;
}

std::uint64_t register_action(std::function<void()> action) {
  const std::uint64_t id = take_action_id();
  // Only after the counter wrapped can an action already sit under the id;
  // it is released here, outside the registry's borrow.
  Action replaced = menu_action_insert(id, share(std::move(action)));
  return id;
}

// Ties the action to the reactive scope that is current at the call: the scope's cleanup removes
// the id. Without a live scope the action stays until menu_action_remove is called for it.
std::uint64_t register_scoped_action(std::function<void()> action) {
  const std::uint64_t id = register_action(std::move(action));
  const orv_reactive::Scope scope = orv_reactive::Scope::current();
  if (scope.is_alive()) scope.on_cleanup([id] { menu_action_remove(id); });
  return id;
}

Action menu_action_insert(std::uint64_t id, Action action) {
  auto actions = registry().actions.borrow_mut();
  // Indexing creates an empty slot for a new id, so the exchange yields null on a first insert and
  // the earlier action otherwise. Handing that one back lets the caller release it after the
  // borrow has ended.
  Action& slot = (*actions)[id];
  return std::exchange(slot, std::move(action));
}

Action menu_action_get(std::uint64_t id) {
  auto actions = registry().actions.borrow();
  auto found = actions->find(id);
  return found == actions->end() ? nullptr : found->second;
}

void menu_action_remove(std::uint64_t id) {
  Action removed;
  {
    auto actions = registry().actions.borrow_mut();
    auto found = actions->find(id);
    if (found == actions->end()) return;
    removed = std::move(found->second);
    actions->erase(found);
  }
  // `removed` is released here, with the registry free: the action's
  // captures may themselves remove actions.
}

void dispatch_menu_action(std::uint64_t id) {
  const std::uint64_t action_id = toolbar::toolbar_action_for_native(id);
  // This local shared pointer keeps the function alive through the call, even if the handler
  // removes its own id or disposes the scope it was registered in.
  if (Action action = menu_action_get(action_id)) {
    shell::call_in_batch(*action);
    return;
  }
  ORV_LOG(orv::log::warn, "orv_core::menu",
          "menu action {} has no handler — the build that registered it was disposed and whatever "
          "is still wired to it (an app menu, a context menu, a nav-bar action) was not updated. "
          "The native side needs the NEW id.",
          action_id);
}

void set_about_handler(std::uint64_t id) { registry().about = id; }
void set_update_check_handler(std::uint64_t id) { registry().update_check = id; }
std::uint64_t about_handler() { return registry().about; }
std::uint64_t update_check_handler() { return registry().update_check; }
void set_preferences_handler(std::uint64_t id) { registry().preferences = id; }
void set_new_window_handler(std::uint64_t id) { registry().new_window = id; }
std::uint64_t preferences_handler() { return registry().preferences; }
std::uint64_t new_window_handler() { return registry().new_window; }

MenuItems app_menu_items() { return *registry().app_menu.borrow(); }
void set_app_menu_items(MenuItems items) { *registry().app_menu.borrow_mut() = std::move(items); }
// Returns a copy, so install_launcher_menu can move entries out of its result while the stored
// list stays whole for the next install.
MenuItems extra_launcher_items() { return *registry().extra_launcher.borrow(); }
void set_extra_launcher_items(MenuItems items) {
  *registry().extra_launcher.borrow_mut() = std::move(items);
}

void install_launcher_menu() {
  MenuItems items = shortcuts::launcher_shortcut_items();
  MenuItems extra = extra_launcher_items();
  // The separator goes in only between two non-empty groups: two shortcuts and one extra entry
  // give four items, while either group alone gets no separator.
  if (!items.empty() && !extra.empty()) items.push_back(MenuItem::separator());
  for (MenuItem& item : extra) items.push_back(std::move(item));

  // Remembers whether the last menu sent had entries. For the lists [A], [], [] the first is sent,
  // the second is sent to clear it, and the third returns early.
  bool& sent = registry().launcher_menu_sent;
  if (items.empty() && !sent) return;
  // An empty menu is still sent once after a non-empty one, to clear it.
  sent = !items.empty();
  // One list serves the launcher menu and the jump list.
  shell::backend_call([&](tree::NodeOps& tree) {
    // This call has to come first, because the next one moves the list away.
    tree.set_launcher_menu(items);
    tree.set_dynamic_shortcuts(tree::AnyValue::of(std::move(items)));
  });
}

}  // namespace orv_core::menu

/*
 * Keeps a thread's toolbar model: registrations with their items, the callables behind them, and
 * the bars and sent copies per window. Changes to a registration's item list schedule a
 * synchronisation, while a single-item update goes at once to registrations, bars and the backend.
 * Events arrive under a native id, update the model and then run the callable. The tables sit in
 * borrow cells, so callables are run and released after the borrow of their table has ended.
 */
#include "orv/core/toolbar/toolbar_model.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/base/console_text.hpp"
#include "orv/base/log.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/toolbar/toolbar_sync.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "toolbar_state.hpp"

namespace orv_core::toolbar {

namespace detail {

ToolbarState& state() {
  thread_local ToolbarState toolbar;
  return toolbar;
}

// Call this once the dropped items have left the registrations, because an action that a
// registered item still uses is kept. Replacing items with actions 5 and 6 by items with 6 and 7
// releases only 5.
void forget_actions(const ToolbarItems& dropped) {
  std::unordered_set<std::uint64_t> in_use;
  for (const auto& [id, registration] : *state().registrations.borrow())
    for (const ToolbarItem& item : registration.items) in_use.insert(item.action);

  // Declared outside the borrow so that the callables are destroyed after it ends; destroying what
  // they capture may call back into the toolbar.
  std::vector<ToolbarAction> released;
  std::vector<std::uint64_t> menu_actions;
  {
    auto actions = state().actions.borrow_mut();
    for (const ToolbarItem& item : dropped) {
      if (item.action == 0 || in_use.contains(item.action)) continue;
      if (auto found = actions->find(item.action); found != actions->end()) {
        released.push_back(std::move(found->second));
        actions->erase(found);
      }
      // Buttons and menus register their actions with the menu registry.
      if (std::holds_alternative<ButtonKind>(item.kind) ||
          std::holds_alternative<MenuKind>(item.kind))
        menu_actions.push_back(item.action);
    }
  }
  for (std::uint64_t id : menu_actions) menu::menu_action_remove(id);
}

}  // namespace detail

using detail::Registration;
using detail::state;

namespace {

void mark_dirty() { schedule_toolbar_sync(); }

// A change made while a synchronisation sends (by what its own pump runs)
// may be overtaken by values that pass read before it: another pass sends
// what the model holds now.
void changed_during_sync() {
  if (state().syncing) state().resync = true;
}

bool send_update(NodeId window, const ToolbarItemUpdate& update) {
  return shell::backend_call([&](tree::NodeOps& tree) {
    return tree.set_toolbar(window, tree::AnyValue::of(update));
  });
}

void apply_to_sent(NodeId window, const ToolbarItemUpdate& update) {
  auto sent = state().sent.borrow_mut();
  if (auto found = sent->find(window); found != sent->end()) update.apply(found->second);
}

// The bar item shown under a native id: its window and a copy of its id.
std::optional<std::pair<NodeId, std::string>> find_shown(std::uint64_t native_id) {
  for (const detail::Bar& bar : *state().bars.borrow())
    for (const ToolbarItem& item : bar.items)
      if (item.action == native_id) return std::pair(bar.window, item.id);
  return std::nullopt;
}

}  // namespace

NodeId current_window() {
  if (state().current_window) return *state().current_window;
  return shell::backend_call([](tree::NodeOps& tree) { return tree.main_root(); });
}

void set_current_window(std::optional<NodeId> window) { state().current_window = window; }

namespace {

struct InlineSearchOwner {
  NodeId window;
  NodeId owner;
};

// Oldest first.
std::vector<InlineSearchOwner>& inline_searches() {
  thread_local std::vector<InlineSearchOwner> searches;
  return searches;
}

}  // namespace

// Dropping the owner's earlier entry first keeps one entry per owner and makes this registration
// the newest.
void register_inline_search(NodeId window, NodeId owner) {
  unregister_inline_search(owner);
  inline_searches().push_back({window, owner});
}

void unregister_inline_search(NodeId owner) {
  std::erase_if(inline_searches(), [&](const InlineSearchOwner& search) { return search.owner == owner; });
}

// Searches from the back, so the newest wins: with owners A then B in one window the answer is B,
// and A again once B unregisters.
std::optional<NodeId> inline_search_owner(NodeId window) {
  const auto& searches = inline_searches();
  const auto newest = std::find_if(searches.rbegin(), searches.rend(),
                                   [&](const InlineSearchOwner& search) { return search.window == window; });
  if (newest == searches.rend()) return std::nullopt;
  return newest->owner;
}

// Ids come from the menu registry's source, which toolbar_native_id also draws on.
std::uint64_t register_toolbar_action(std::function<void(const ToolbarEvent&)> action) {
  const std::uint64_t id = menu::take_action_id();
  ToolbarAction replaced;
  {
    auto actions = state().actions.borrow_mut();
    replaced = std::exchange((*actions)[id],
                             std::make_shared<const std::function<void(const ToolbarEvent&)>>(
                                 std::move(action)));
  }
  return id;
}

// Window and host are read from the scopes in force during the call, so register while they are
// open. The registration is built before the borrow, since finding the window can call the
// backend.
std::uint64_t toolbar_register(ToolbarTarget owner, ToolbarItems items, Showing showing) {
  const std::uint64_t id = state().next_registration++;
  Registration registration{id,
                            std::move(items),
                            toolbar_scope_window(),
                            orv_reactive::Scope::current().use_context<ToolbarHost>(),
                            std::move(showing),
                            owner};
  {
    auto registrations = state().registrations.borrow_mut();
    (*registrations)[id] = std::move(registration);
  }
  mark_dirty();
  return id;
}

void toolbar_set_items(std::uint64_t registration, ToolbarItems items) {
  {
    auto registrations = state().registrations.borrow_mut();
    auto found = registrations->find(registration);
    if (found == registrations->end()) return;
    // After the swap `items` holds the old list, which forget_actions checks against the new one
    // already in place.
    std::swap(found->second.items, items);
  }
  detail::forget_actions(items);
  mark_dirty();
}

namespace {

using ItemLabels = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Gives the registration's first items their labels, each with what
// `second` makes of the label's second value, and puts the items back; an
// unknown registration is left alone.
template <class Second>
void label_registration_items(std::uint64_t registration, ItemLabels labels, Second second) {
  // Works on a copy, so `second` runs without a borrow and toolbar_set_items can borrow the table
  // for writing.
  ToolbarItems items;
  {
    auto registrations = state().registrations.borrow();
    const auto found = registrations->find(registration);
    if (found == registrations->end()) return;
    items = found->second.items;
  }
  // With 3 items and 2 labels the third item stays as it was; surplus labels are ignored.
  const std::size_t count = std::min(items.size(), labels.size());
  for (std::size_t i = 0; i < count; ++i) {
    items[i].label = std::move(labels[i].first);
    second(items[i], std::move(labels[i].second));
  }
  toolbar_set_items(registration, std::move(items));
}

}  // namespace

void toolbar_relabel(std::uint64_t registration, ItemLabels labels) {
  label_registration_items(registration, std::move(labels), [](ToolbarItem& item, std::optional<std::string> tooltip) {
    item.tooltip = std::move(tooltip);
  });
}

// A missing second value keeps the icon, whereas in toolbar_relabel it clears the tooltip.
void toolbar_set_labels(std::uint64_t registration, ItemLabels labels) {
  label_registration_items(registration, std::move(labels), [](ToolbarItem& item, std::optional<std::string> icon) {
    if (icon) item.icon = menu::NamedIcon{std::move(*icon)};
  });
}

// An unknown or already removed id does nothing, so a second call has no effect.
void toolbar_unregister(std::uint64_t registration) {
  ToolbarItems dropped;
  {
    auto registrations = state().registrations.borrow_mut();
    auto found = registrations->find(registration);
    if (found == registrations->end()) return;
    dropped = std::move(found->second.items);
    registrations->erase(found);
  }
  detail::forget_actions(dropped);
  mark_dirty();
}

// Changes one item without scheduling a synchronisation. With several registrations of this owner,
// the last one visited gives the window; with none, neither bars nor backend are touched.
void toolbar_set_item(ToolbarTarget owner, const ToolbarItemUpdate& update) {
  std::optional<NodeId> window;
  for (auto& [id, registration] : *state().registrations.borrow_mut()) {
    if (registration.owner != owner) continue;
    update.apply(registration.items);
    window = registration.current_window();
  }
  if (!window) return;
  changed_during_sync();
  for (detail::Bar& bar : *state().bars.borrow_mut())
    if (bar.window == *window) update.apply(bar.items);
  // The sent copy changes only if the backend call returned true, so it does not record an update
  // that was turned down.
  if (send_update(*window, update)) apply_to_sent(*window, update);
}

// The first change asks for a pass, and later ones join it while `dirty` is set. When
// run_after_turn returns a task, it is run right here.
void schedule_toolbar_sync() {
  if (std::exchange(state().dirty, true)) return;
  if (auto now = orv_reactive::run_after_turn([] { toolbar_sync(); })) (*now)();
}

// The model is updated before the callable runs, so the callable reads the new value. Nothing is
// sent to the backend from here. An event with no update, such as Submitted, still reaches the
// callable.
void toolbar_event(std::uint64_t native_id, const ToolbarEvent& event) {
  if (auto shown = find_shown(native_id)) {
    auto& [window, item_id] = *shown;
    if (std::optional<ToolbarItemUpdate> update = update_for_event(item_id, event)) {
      changed_during_sync();
      for (auto& [id, registration] : *state().registrations.borrow_mut())
        if (registration.current_window() == window) update->apply(registration.items);
      for (detail::Bar& bar : *state().bars.borrow_mut())
        if (bar.window == window) update->apply(bar.items);
      apply_to_sent(window, *update);
    }
  }
  // A shared copy keeps the callable alive while it runs, even if it unregisters its own toolbar,
  // and lets it use the action table.
  ToolbarAction action;
  {
    auto actions = state().actions.borrow();
    if (auto found = actions->find(toolbar_action_for_native(native_id)); found != actions->end())
      action = found->second;
  }
  if (action) shell::call_in_batch([&] { (*action)(event); });
}

// Scripted text is sent to the backend first and then takes the same path as any other event;
// other events are passed on without sending.
void toolbar_script_event(std::uint64_t native_id, const ToolbarEvent& event) {
  if (const auto* text = std::get_if<TextChanged>(&event)) {
    if (auto shown = find_shown(native_id)) {
      const ToolbarItemUpdate update{shown->second, SetText{text->text}};
      if (send_update(shown->first, update)) apply_to_sent(shown->first, update);
    }
  }
  toolbar_event(native_id, event);
}

ToolbarItems toolbar_all_items() {
  ToolbarItems all;
  for (const detail::Bar& bar : *state().bars.borrow())
    all.insert(all.end(), bar.items.begin(), bar.items.end());
  return all;
}

// Registrations go first so that forget_actions sees just the remaining ones; then the bars, the
// sent copy and the native ids follow. No synchronisation is scheduled.
void toolbar_forget_window(NodeId window) {
  ToolbarItems dropped;
  {
    auto registrations = state().registrations.borrow_mut();
    std::erase_if(*registrations, [&](const auto& entry) {
      if (entry.second.current_window() != window) return false;
      dropped.insert(dropped.end(), entry.second.items.begin(), entry.second.items.end());
      return true;
    });
  }
  detail::forget_actions(dropped);
  std::erase_if(*state().bars.borrow_mut(),
                [&](const detail::Bar& bar) { return bar.window == window; });
  state().sent.borrow_mut()->erase(window);
  toolbar_forget_node_actions(window);
}

bool toolbar_dismiss(NodeId node) {
  return shell::backend_call(
      [&](tree::NodeOps& tree) { return tree.dismiss_toolbar_flyout(node); });
}

// The same window and item id give the same number at each call, until toolbar_forget_node_actions
// drops the window's entries.
std::uint64_t toolbar_native_id(NodeId window, std::string_view item_id) {
  auto native_ids = state().native_ids.borrow_mut();
  auto [entry, fresh] = native_ids->try_emplace({window.to_word(), std::string(item_id)}, 0);
  if (fresh) entry->second = menu::take_action_id();
  return entry->second;
}

// An id without a mapping is taken to be an action id itself.
std::uint64_t toolbar_action_for_native(std::uint64_t native_id) {
  auto native_actions = state().native_actions.borrow();
  auto found = native_actions->find(native_id);
  return found == native_actions->end() ? native_id : found->second;
}

// The first item with an id wins and the order is kept: a, b, a becomes a, b. The id is copied
// into `seen` before the item is moved.
ToolbarItems toolbar_drop_repeated_ids(ToolbarItems items) {
  std::set<std::string> seen;
  ToolbarItems kept;
  kept.reserve(items.size());
  for (ToolbarItem& item : items) {
    if (seen.insert(item.id).second) {
      kept.push_back(std::move(item));
      continue;
    }
    ORV_LOG(orv::log::warn, "orv_core::toolbar",
            "toolbar item id {} appears twice in one window's bar; only the first is shown "
            "(docs/toolbars.md: ids are unique within a bar)",
            orv::console::quoted(item.id));
  }
  return kept;
}

// Takes the window's registrations out but leaves their callables in the action table, unlike
// toolbar_forget_window.
void toolbar_take_node_items(NodeId window, ToolbarItems& out) {
  auto registrations = state().registrations.borrow_mut();
  std::erase_if(*registrations, [&](const auto& entry) {
    if (entry.second.current_window() != window) return false;
    out.insert(out.end(), entry.second.items.begin(), entry.second.items.end());
    return true;
  });
}

// Drops the links from native ids to actions, not the callables. The ids are collected first
// because the second table is keyed by native id alone and cannot be searched by window.
void toolbar_forget_node_actions(NodeId window) {
  std::vector<std::uint64_t> forgotten;
  {
    auto native_ids = state().native_ids.borrow_mut();
    std::erase_if(*native_ids, [&](const auto& entry) {
      if (entry.first.first != window.to_word()) return false;
      forgotten.push_back(entry.second);
      return true;
    });
  }
  auto native_actions = state().native_actions.borrow_mut();
  for (std::uint64_t id : forgotten) native_actions->erase(id);
}

}  // namespace orv_core::toolbar

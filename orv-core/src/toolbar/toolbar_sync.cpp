#include "orv/core/toolbar/toolbar_sync.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "orv/base/log.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/runtime.hpp"
#include "toolbar_state.hpp"

namespace orv_core::toolbar {

using detail::state;

namespace {

// Passes one synchronisation makes for requests that arrive during it.
constexpr int kMaxSyncPasses = 16;

struct Match {
  bool matched = false;
  std::size_t old_position = 0;
};

std::vector<Match> match_items(const ToolbarItems& old_bar, const ToolbarItems& new_bar) {
  // The first old item of each id: a hash lookup instead of a scan per item.
  std::unordered_map<std::string_view, std::size_t> first_by_id;
  for (std::size_t i = 0; i < old_bar.size(); ++i) first_by_id.try_emplace(old_bar[i].id, i);
  std::vector<Match> matches(new_bar.size());
  for (std::size_t i = 0; i < new_bar.size(); ++i) {
    auto found = first_by_id.find(new_bar[i].id);
    if (found == first_by_id.end()) continue;
    if (identity_of(old_bar[found->second]) == identity_of(new_bar[i]))
      matches[i] = {true, found->second};
  }
  return matches;
}

// The new positions of a longest run of matched items whose old positions
// strictly increase (patience sorting), in order.
std::vector<std::size_t> kept_positions(const std::vector<Match>& matches) {
  std::vector<std::size_t> tails;  // new positions; old positions increase along it
  std::vector<std::ptrdiff_t> predecessor(matches.size(), -1);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (!matches[i].matched) continue;
    auto slot = std::ranges::lower_bound(tails, matches[i].old_position, {},
                                         [&](std::size_t n) { return matches[n].old_position; });
    if (slot != tails.begin()) predecessor[i] = static_cast<std::ptrdiff_t>(*(slot - 1));
    if (slot == tails.end())
      tails.push_back(i);
    else
      *slot = i;
  }
  std::vector<std::size_t> kept;
  if (tails.empty()) return kept;
  for (auto at = static_cast<std::ptrdiff_t>(tails.back()); at >= 0; at = predecessor[at])
    kept.push_back(static_cast<std::size_t>(at));
  std::ranges::reverse(kept);
  return kept;
}

void push_updates(const ToolbarItem& o, const ToolbarItem& n,
                  std::vector<ToolbarItemUpdate>& updates) {
  auto add = [&](auto change) { updates.push_back({n.id, std::move(change)}); };
  if (auto* nt = std::get_if<ToggleKind>(&n.kind)) {
    if (auto* ot = std::get_if<ToggleKind>(&o.kind); ot && ot->checked != nt->checked)
      add(SetChecked{nt->checked});
  }
  if (auto* ns = std::get_if<SearchFieldKind>(&n.kind)) {
    if (auto* os = std::get_if<SearchFieldKind>(&o.kind)) {
      if (os->text != ns->text) add(SetText{ns->text});
      if (os->suggestions != ns->suggestions) add(SetSuggestions{ns->suggestions});
      if (os->placeholder != ns->placeholder) add(SetPlaceholder{ns->placeholder});
    }
  }
  if (auto* ng = std::get_if<SegmentedKind>(&n.kind)) {
    if (auto* og = std::get_if<SegmentedKind>(&o.kind); og && og->selected != ng->selected)
      add(SetSelected{ng->selected});
  }
  if (o.label != n.label || o.tooltip != n.tooltip) add(SetLabel{n.label, n.tooltip});
  if (o.enabled != n.enabled) add(SetEnabled{n.enabled});
}

bool node_less(NodeId a, NodeId b) { return detail::NodeOrder{}(a, b); }

// Every window that has a registration or a bar, each once, in node order.
std::vector<NodeId> windows_to_sync() {
  std::vector<NodeId> windows;
  for (const auto& [id, registration] : *state().registrations.borrow())
    windows.push_back(registration.current_window());
  for (const detail::Bar& bar : *state().bars.borrow()) windows.push_back(bar.window);
  std::ranges::sort(windows, node_less);
  auto repeated = std::ranges::unique(windows);
  windows.erase(repeated.begin(), repeated.end());
  return windows;
}

ToolbarItems merged_bar(NodeId window) {
  std::vector<std::pair<ToolbarItems, Showing>> shown;
  for (const auto& [id, registration] : *state().registrations.borrow())
    if (registration.current_window() == window)
      shown.emplace_back(registration.items, registration.showing);
  // The callables run with the registrations free: they may read anything.
  ToolbarItems bar;
  for (auto& [items, showing] : shown) {
    if (showing && !orv_reactive::untrack([&] { return (*showing)(); })) continue;
    for (ToolbarItem& item : items) bar.push_back(std::move(item));
  }
  std::ranges::stable_sort(bar, {}, [](const ToolbarItem& i) { return placement_rank(i.placement); });
  return toolbar_drop_repeated_ids(std::move(bar));
}

void assign_menu_native_ids(NodeId window, const std::string& owner_id, menu::MenuItems& entries,
                            std::unordered_map<std::uint64_t, std::uint64_t>& mapped) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string sub_id = owner_id + "/" + std::to_string(i);
    if (auto* command = std::get_if<menu::MenuCommand>(&entries[i].value)) {
      if (command->action == 0) continue;
      const std::uint64_t native = toolbar_native_id(window, sub_id);
      mapped[native] = command->action;
      command->action = native;
    } else if (auto* submenu = entries[i].as_submenu()) {
      assign_menu_native_ids(window, sub_id, submenu->children, mapped);
    }
  }
}

void assign_native_ids(NodeId window, ToolbarItems& bar) {
  std::unordered_map<std::uint64_t, std::uint64_t> mapped;  // native id -> action id
  for (ToolbarItem& item : bar) {
    if (item.action != 0) {
      const std::uint64_t native = toolbar_native_id(window, item.id);
      mapped[native] = item.action;
      item.action = native;
    }
    if (auto* menu_kind = std::get_if<MenuKind>(&item.kind))
      assign_menu_native_ids(window, item.id, menu_kind->entries, mapped);
  }
  // Native ids of this window that are not shown lose their mapping but
  // keep their number, so a returning item gets the same native id.
  std::vector<std::uint64_t> window_ids;
  for (const auto& [key, native] : *state().native_ids.borrow())
    if (key.first == window.to_word()) window_ids.push_back(native);
  auto native_actions = state().native_actions.borrow_mut();
  for (std::uint64_t native : window_ids) {
    if (auto found = mapped.find(native); found != mapped.end())
      (*native_actions)[native] = found->second;
    else
      native_actions->erase(native);
  }
}

void store_bar(NodeId window, const ToolbarItems& bar) {
  auto bars = state().bars.borrow_mut();
  auto found = std::ranges::find(*bars, window, &detail::Bar::window);
  if (found != bars->end())
    found->items = bar;
  else
    bars->push_back({window, bar});
}

void sync_window(NodeId window) {
  ToolbarItems bar = merged_bar(window);
  assign_native_ids(window, bar);
  store_bar(window, bar);

  ToolbarItems old_bar;
  {
    auto sent = state().sent.borrow();
    if (auto found = sent->find(window); found != sent->end()) old_bar = found->second;
  }
  ToolbarDiff diff = diff_toolbar(old_bar, bar);
  if (diff.ops.empty() && diff.updates.empty()) return;
  if (!diff.ops.empty()) {
    const bool accepted = shell::backend_call([&](tree::NodeOps& tree) {
      return tree.set_toolbar_items(window, tree::AnyValue::of(std::move(diff.ops))) != 0;
    });
    // No native toolbar: nothing counts as sent, so the next run sends the
    // whole difference again.
    if (!accepted) return;
  }
  for (const ToolbarItemUpdate& update : diff.updates)
    shell::backend_call(
        [&](tree::NodeOps& tree) { tree.set_toolbar(window, tree::AnyValue::of(update)); });
  (*state().sent.borrow_mut())[window] = std::move(bar);
}

}  // namespace

ToolbarDiff diff_toolbar(const ToolbarItems& old_bar, const ToolbarItems& new_bar) {
  const std::vector<Match> matches = match_items(old_bar, new_bar);
  const std::vector<std::size_t> kept = kept_positions(matches);

  std::vector<bool> old_kept(old_bar.size(), false);
  std::vector<bool> new_kept(new_bar.size(), false);
  for (std::size_t n : kept) {
    new_kept[n] = true;
    old_kept[matches[n].old_position] = true;
  }
  ToolbarDiff diff;
  for (std::size_t o = 0; o < old_bar.size(); ++o)
    if (!old_kept[o]) diff.ops.push_back(RemoveOp{old_bar[o].id});
  for (std::size_t n = 0; n < new_bar.size(); ++n)
    if (!new_kept[n]) diff.ops.push_back(InsertOp{new_bar[n], static_cast<std::uint32_t>(n)});
  for (std::size_t n : kept) push_updates(old_bar[matches[n].old_position], new_bar[n], diff.updates);
  return diff;
}

void toolbar_sync() {
  detail::ToolbarState& toolbar = state();
  if (toolbar.syncing) {
    toolbar.resync = true;
    return;
  }
  toolbar.syncing = true;
  struct Finish {
    detail::ToolbarState& toolbar;
    ~Finish() { toolbar.syncing = false; }
  } finish{toolbar};
  for (int pass = 1;; ++pass) {
    toolbar.resync = false;
    toolbar.dirty = false;
    for (NodeId window : windows_to_sync()) sync_window(window);
    if (!toolbar.resync) return;
    // An action that asks again on every pass would hold the UI thread for
    // ever: the rest waits for a later turn, as the drain defers runaway work.
    if (pass == kMaxSyncPasses) break;
  }
  ORV_LOG(orv::log::warn, "orv_core::toolbar",
          "toolbar synchronisation still asked for another pass after {} passes; deferring the rest to a later "
          "turn",
          kMaxSyncPasses);
  toolbar.resync = false;
  // While the deferred pass is posted, requests find it scheduled; without a
  // poster the next request schedules one.
  toolbar.dirty = orv_reactive::main_poster_installed();
  if (toolbar.dirty) orv_reactive::post_to_main(toolbar_sync);
}

}  // namespace orv_core::toolbar

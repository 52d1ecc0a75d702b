/*
 * Offers a system back request to the registered handlers in ranked order, and keeps the backend
 * told whether some handler would take the next one. Both jobs work on a copy of the handler list
 * and question the handlers untracked. The answer last reported is kept in the navigation state,
 * so the backend is called only when it changes.
 */
#include "orv/core/nav/system_back.hpp"

#include <algorithm>
#include <ranges>

#include "nav/nav_state.hpp"
#include "orv/base/log.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_core::nav {
namespace {

using HandlerList = std::vector<SharedBackHandler>;

// A handler lacking either callback never takes back, and wants_back is not asked once enabled
// says no.
bool takes_back(const BackHandler& h) {
  return h.enabled && h.enabled() && h.wants_back && h.wants_back();
}

// The reversed order matters on ties: the stable sort in dispatch_back leaves equal handlers as
// they stand here.
HandlerList newest_first() {
  HandlerList handlers = copy_entries(nav_state().back_handlers);
  std::ranges::reverse(handlers);
  return handlers;
}

// Ancestors of each handler's node; all 0 without a free tree.
std::vector<std::size_t> depths(const HandlerList& handlers) {
  std::vector<std::size_t> counted(handlers.size(), 0);
  shell::try_with_tree([&](tree::NodeOps& t) {
    for (std::size_t i = 0; i < handlers.size(); ++i)
      for (auto node = t.parent(handlers[i]->node); node; node = t.parent(*node)) ++counted[i];
  });
  return counted;
}

}  // namespace

bool dispatch_back() {
  const HandlerList handlers = newest_first();
  if (handlers.empty()) return false;
  const std::vector<std::size_t> depth = depths(handlers);
  const SharedBackHandler chosen = orv_reactive::untrack([&]() -> SharedBackHandler {
    std::vector<std::pair<std::uint64_t, std::size_t>> order;  // (priority, position)
    for (std::size_t i = 0; i < handlers.size(); ++i)
      order.emplace_back(handlers[i]->priority ? handlers[i]->priority() : 0, i);
    // Priority decides first, then depth: (priority 0, depth 5), (0, 2) and (1, 1) are asked in
    // the order third, first, second.
    std::ranges::stable_sort(order, [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first > b.first;
      return depth[a.second] > depth[b.second];
    });
    for (const auto& [priority, i] : order)
      if (takes_back(*handlers[i])) return handlers[i];
    return nullptr;
  });
  if (!chosen) return false;
  // Runs outside untrack, on a handler the local copy keeps alive. Without go_back the request
  // still counts as taken.
  if (chosen->go_back) chosen->go_back();
  return true;
}

void system_back() {
  if (!dispatch_back()) {
    ORV_LOG(orv::log::debug, "orv_core::nav", "orv: system back with no enabled handler; releasing it");
    // The system took this back; the backend hears the handlers' state
    // again even when it has not changed.
    nav_state().system_back_wanted = true;
  }
  sync_system_back();
}

void sync_system_back() {
  const HandlerList handlers = newest_first();
  const bool wanted = orv_reactive::untrack(
      [&] { return std::ranges::any_of(handlers, [](const SharedBackHandler& h) { return takes_back(*h); }); });
  if (wanted == nav_state().system_back_wanted) return;
  const shell::CoreState* state = shell::core_state_ptr();
  if (!state) return;  // the thread is ending: no backend to tell
  // The deferred run works the answer out afresh, since handlers may change before the tree is
  // free.
  if (state->tree.is_borrowed()) {
    shell::run_or_defer([] { sync_system_back(); });
    return;
  }
  // The flag moves only after the backend was told, so a failed attempt is repeated by the next
  // sync.
  if (shell::try_with_tree([&](tree::NodeOps& t) { t.nav_state_changed(wanted); }))
    nav_state().system_back_wanted = wanted;
}

bool system_back_wanted() { return nav_state().system_back_wanted; }

}  // namespace orv_core::nav

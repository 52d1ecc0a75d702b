/*
 * Tells the native side whether a system back has any router to go to, and hands each back press
 * to one chosen router. sync_routers sends only changes, measured against the last value sent, and
 * system_back ends by calling it because going back may have changed the answer.
 */
#include "orv/core/shell/router_sync.hpp"

#include "orv/base/log.hpp"
#include "orv/core/nav/nav_state.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {

void sync_routers() {
  const std::shared_ptr<const nav::RouterList> routers = nav::routers();
  const bool enabled = routers && nav::any_router_enabled(*routers);
  std::uint8_t& sent = nav::back_enabled_sent();
  if (enabled == (sent != 0)) return;
  // The deferred run starts over from the router list, so it sends the state of that moment, not
  // this one.
  if (core_state().tree.is_borrowed()) {
    run_or_defer([] { sync_routers(); });
    return;
  }
  // Stored only once the call went through; otherwise the next sync tries again.
  if (try_with_tree([&](tree::NodeOps& t) { t.nav_state_changed(enabled); }))
    sent = enabled ? 1 : 0;
}

void system_back() {
  const std::shared_ptr<const nav::RouterList> routers = nav::routers();
  const nav::RouterList list = routers ? *routers : nav::RouterList{};
  // Depths count parent steps, so the inner of two equal routers wins;
  // without a free tree every router counts as a root.
  std::vector<std::size_t> depths =
      try_with_tree([&](tree::NodeOps& t) { return nav::router_depths(list, &t); })
          .value_or(nav::router_depths(list, nullptr));
  const nav::RouterHandle chosen = nav::choose_back_router(nav::pair_depths(depths, list));
  if (chosen && chosen->back) {
    chosen->back();
  } else {
    ORV_LOG(orv::log::debug, "orv_core::nav", "orv: system back with no enabled handler; releasing it");
    nav::back_released() = true;
  }
  sync_routers();
}

}  // namespace orv_core::shell

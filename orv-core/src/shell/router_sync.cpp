#include "orv/core/shell/router_sync.hpp"

#include "orv/core/nav/nav_state.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {

void sync_routers() {
  const std::shared_ptr<const nav::RouterList> routers = nav::routers();
  const bool enabled = routers && nav::any_router_enabled(*routers);
  std::uint8_t& sent = nav::back_enabled_sent();
  if (enabled == (sent != 0)) return;
  if (core_state().tree.is_borrowed()) {
    run_or_defer([] { sync_routers(); });
    return;
  }
  if (try_with_tree([&](tree::NodeOps& t) { t.nav_state_changed(enabled); }))
    sent = enabled ? 1 : 0;
}

}  // namespace orv_core::shell

#pragma once
// The route table's per-thread state, shared by the table, system back and
// the store slot. Each field has its own borrow, taken only to read, push or
// pop; lists are copied out before any router or handler is called.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/nav/nav_store.hpp"
#include "orv/core/nav/route_table.hpp"

namespace orv_core::nav {

template <class T>
using Entries = std::vector<std::pair<NavEntryId, std::shared_ptr<const T>>>;

using SharedRouteObserver = std::shared_ptr<const RouteObserver>;
using SharedUrlRouter = std::shared_ptr<const std::function<bool(std::string_view)>>;

struct NavState {
  orv::BorrowCell<Entries<Router>> routers;
  orv::BorrowCell<Entries<Router>> fallback_routers;
  orv::BorrowCell<Entries<BackHandler>> back_handlers;
  orv::BorrowCell<std::optional<std::string>> launch_link;
  // Taken from the front one at a time, so a long deep link is fed in one pass.
  orv::BorrowCell<std::deque<std::string>> pending_segments;
  orv::BorrowCell<std::string> current_path;
  orv::BorrowCell<std::shared_ptr<const RouteQuery>> query{std::make_shared<const RouteQuery>()};
  NavEntryId next_entry_id = 1;
  orv::BorrowCell<std::shared_ptr<NavStateStore>> nav_store;
  orv::BorrowCell<SharedRouteObserver> route_observer;
  bool system_back_wanted = false;
  orv::BorrowCell<SharedUrlRouter> url_router;
};

NavState& nav_state();

inline constexpr std::string_view kNavStateInUse = "orv: the navigation state is already in use";

// The records of one list, in registration order.
template <class T>
std::vector<std::shared_ptr<const T>> copy_entries(orv::BorrowCell<Entries<T>>& list) {
  auto entries = list.borrow(kNavStateInUse);
  std::vector<std::shared_ptr<const T>> copy;
  copy.reserve(entries->size());
  for (const auto& [id, record] : *entries) copy.push_back(record);
  return copy;
}

}  // namespace orv_core::nav

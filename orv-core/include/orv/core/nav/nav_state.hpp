#pragma once
// The navigation code's per-thread state and the small store operations it
// calls: the router list, the navigation-state store, the route observer,
// the current route path, and the choice of the router system back acts on.
// The routing logic itself belongs to navigation; it reaches this module
// through the router handles and the URL router it installs.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/tree/node_id.hpp"

namespace orv_core::tree {
class NodeOps;
}  // namespace orv_core::tree

namespace orv_core::nav {

using tree::NodeId;

struct Router {
  std::function<std::uint64_t()> priority;
  std::function<bool()> enabled;
  std::function<bool()> can_go_back;  // the second enabled check
  std::function<bool()> alive;        // whether its owner still exists
  NodeId node;
  std::function<void()> back;  // what a system back does on the chosen router
};
using RouterHandle = std::shared_ptr<Router>;
using RouterList = std::vector<RouterHandle>;

// Saves and restores the routers' navigation state.
class NavStateStore {
 public:
  virtual ~NavStateStore() = default;
  virtual std::optional<std::string> load(std::string_view name) = 0;
  virtual void save(std::string_view name, std::string_view state) = 0;
};

void reset_routers();
void set_routers(RouterList routers);
std::shared_ptr<const RouterList> routers();
RouterList prune_dead_routers(RouterList routers);
// Both enabled checks of some router answer true (asked untracked).
bool any_router_enabled(const RouterList& routers);

void set_nav_state_store(std::shared_ptr<NavStateStore> store);
std::shared_ptr<NavStateStore> nav_state_store();
bool nav_store_installed();

void set_route_observer_slot(std::function<void(std::string_view path)> observer);
// False when `path` is the stored path; otherwise stores it.
bool store_current_path(std::string_view path);
const std::string& current_path();
// Stores what `current_route_path` answers (empty when none).
void refresh_current_path(const std::function<std::optional<std::string>()>& current_route_path);
// Recomputes the path; on a change stores it and tells the route observer.
void notify_route_path(const std::function<std::optional<std::string>()>& current_route_path);

// Parent steps from each router's node to its root (all 0 without a tree).
std::vector<std::size_t> router_depths(const RouterList& routers, const tree::NodeOps* tree);
std::vector<std::pair<std::size_t, RouterHandle>> pair_depths(const std::vector<std::size_t>& depths,
                                                              const RouterList& routers);
// Highest priority first, deeper first among equals; the first router whose
// two enabled checks answer true, or none.
RouterHandle choose_back_router(std::vector<std::pair<std::size_t, RouterHandle>> pairs);

// "%", "&", "/", "=" and "?" as "%XX"; everything else unchanged.
std::string percent_encode_component(std::string_view text);
std::string format_route_path(const std::vector<std::string>& segments,
                              const std::vector<std::pair<std::string, std::string>>& query);

// The navigation code's route table: answers whether a route matched.
void set_url_router(std::function<bool(std::string_view url)> router);
// Routes `url` unless it is the current path; warns when nothing matches.
void open_url(std::string_view url);

// The launch deep link not taken yet, and URLs waiting for a router.
std::optional<std::string>& pending_launch_link();
std::deque<std::string>& pending_urls();
std::uint64_t take_router_serial();
void reset_router_serial();
std::uint8_t& back_enabled_sent();
// Set when a system back found no router to take it (the backend then lets
// the system handle it); a newly installed tree starts with it cleared.
bool& back_released();

}  // namespace orv_core::nav

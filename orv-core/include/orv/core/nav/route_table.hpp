#pragma once
// The thread's route table: URL paths become navigation by offering their
// segments to the registered routers in a fixed order, and the routers'
// parts make up the current route path. The table never knows what a route
// means. Every operation copies the list it walks before calling a router,
// so routers may register, unregister and route re-entrantly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orv/core/nav/route_codec.hpp"
#include "orv/core/nav/router.hpp"

namespace orv_core::nav {

// Appends the router. Segments the last routed URL left pending are offered
// to it at once: open("") and then push of each it accepts.
NavEntryId register_router(Router router);
// Asked only when no router accepted.
NavEntryId register_fallback_router(Router router);
NavEntryId register_back_handler(BackHandler handler);
// Removes the id from all three lists; tells the backend when the back
// handlers changed.
void unregister_nav_entry(NavEntryId id);
// For a newly installed tree: no entries, ids from 1, nothing pending, an
// empty query. The current path, launch link, store and observer stay.
void reset_nav_state();

// A URL path without scheme; true when some router accepted it.
bool route_url(std::string_view url);
// What the enabled routers show, shallowest first; none without routers.
std::optional<std::string> current_route_path();
// One step back: routers, then fallback routers, then back handlers.
bool nav_back();

// The path last reported to the route observer.
std::string current_path();
// Recomputes the path and tells the observer when it changed.
void refresh_current_path();
// A route selected on screen, with its label; told when the path changed.
void set_current_path(std::string_view path, std::optional<std::string_view> label);
using RouteObserver =
    std::function<void(std::string_view path, std::optional<std::string_view> label)>;
// Installs or removes the observer, then takes the current path as known
// without telling it.
void set_route_observer(RouteObserver observer);

// The query of the last routed URL.
std::shared_ptr<const RouteQuery> route_query();
// The thread's own launch deep link, consulted after the environment and
// the pending slot.
std::optional<std::string> launch_link();
void set_launch_link(std::optional<std::string> link);

// Opens `url` unless it is the current route path; warns when no router
// takes it.
void open_url(std::string_view url);
// Replaces the routing open_url does (the route table when none).
void set_url_router(std::function<bool(std::string_view url)> router);

}  // namespace orv_core::nav

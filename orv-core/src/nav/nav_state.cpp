/*
 * Holds the navigation state of the current thread and the helpers that work on it. The router
 * list is an immutable snapshot that is replaced whole, so a reader can walk its copy of the
 * pointer while another list is installed. Route changes go through notify_route_path, which
 * stores the new path before it tells the observer. For going back, router_depths, pair_depths and
 * choose_back_router work in sequence on one router list. Callbacks are copied out of their cells
 * before they are called, so they may replace themselves.
 */
#include "orv/core/nav/nav_state.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "orv/base/borrow_cell.hpp"
#include "orv/base/log.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_core::nav {
namespace {

using SharedObserver = std::shared_ptr<const std::function<void(std::string_view)>>;
using SharedUrlRouter = std::shared_ptr<const std::function<bool(std::string_view)>>;

struct NavState {
  std::optional<std::string> pending_launch_link;
  std::deque<std::string> pending_urls;
  orv::BorrowCell<std::string> current_path;
  // Starts as an empty list rather than null, and set_routers keeps it non-null, so readers can
  // dereference it without a check.
  orv::BorrowCell<std::shared_ptr<const RouterList>> routers{std::make_shared<const RouterList>()};
  std::uint64_t next_router_serial = 1;
  orv::BorrowCell<std::shared_ptr<NavStateStore>> store;
  orv::BorrowCell<SharedObserver> route_observer;
  orv::BorrowCell<SharedUrlRouter> url_router;
  std::uint8_t back_enabled_sent = 0;
  bool back_released = false;
};

NavState& state() {
  thread_local NavState nav;
  return nav;
}

// A missing callback counts as a no, and can_go_back is asked only of a router that is enabled.
bool both_checks(const Router& router) {
  return router.enabled && router.enabled() && router.can_go_back && router.can_go_back();
}

}  // namespace

void reset_routers() { set_routers({}); }

void set_routers(RouterList routers) {
  // Declared outside the block so that the old list is released after the borrow ends: destroying
  // a router's callbacks may run code that reads or sets the routers.
  std::shared_ptr<const RouterList> previous;
  {
    auto slot = state().routers.borrow_mut();
    previous = std::exchange(*slot, std::make_shared<const RouterList>(std::move(routers)));
  }
}

std::shared_ptr<const RouterList> routers() { return *state().routers.borrow(); }

// A router without an alive callback counts as dead. The stored list is untouched; the result
// takes effect only when it is passed to set_routers.
RouterList prune_dead_routers(RouterList routers) {
  std::erase_if(routers, [](const RouterHandle& router) { return !(router->alive && router->alive()); });
  return routers;
}

// Despite the name, a router must also be able to go back to count. The checks run untracked, so
// reactive values they read do not become dependencies of the caller.
bool any_router_enabled(const RouterList& routers) {
  return orv_reactive::untrack([&] {
    return std::ranges::any_of(routers, [](const RouterHandle& r) { return both_checks(*r); });
  });
}

void set_nav_state_store(std::shared_ptr<NavStateStore> store) {
  // Outlives the borrow in the next statement, so the replaced store is released when its cell is
  // free again.
  std::shared_ptr<NavStateStore> previous;
  previous = std::exchange(*state().store.borrow_mut(), std::move(store));
}

std::shared_ptr<NavStateStore> nav_state_store() { return *state().store.borrow(); }
bool nav_store_installed() { return *state().store.borrow() != nullptr; }

void set_route_observer_slot(std::function<void(std::string_view path)> observer) {
  SharedObserver shared =
      observer ? std::make_shared<const std::function<void(std::string_view)>>(std::move(observer))
               : nullptr;
  SharedObserver previous = std::exchange(*state().route_observer.borrow_mut(), std::move(shared));
}

// Answers whether the path changed, which notify_route_path uses to keep repeated paths from the
// observer.
bool store_current_path(std::string_view path) {
  auto current = state().current_path.borrow_mut();
  if (*current == path) return false;
  current->assign(path);
  return true;
}

// The reference is to the stored string itself, not a snapshot: a later path change shows through
// it, so copy the string to keep the old value.
const std::string& current_path() { return *state().current_path.borrow(); }

// Stores the path without telling the observer, so a following notify_route_path with the same
// path stays silent. The callback runs before the cell is borrowed and may read the current path;
// no route is stored as an empty path.
void refresh_current_path(const std::function<std::optional<std::string>()>& current_route_path) {
  std::string path = current_route_path().value_or(std::string{});
  *state().current_path.borrow_mut() = std::move(path);
}

void notify_route_path(const std::function<std::optional<std::string>()>& current_route_path) {
  const std::string path = current_route_path().value_or(std::string{});
  if (!store_current_path(path)) return;
  // The borrow ends with this statement. During the call below, current_path already gives the new
  // path and the observer may install another one.
  const SharedObserver observer = *state().route_observer.borrow();
  if (observer) (*observer)(path);
}

// Depth is the number of ancestors in the tree: a node with a parent and a grandparent gets 2.
// Without a tree every depth is 0, still one per router in list order, as pair_depths pairs them
// by index.
std::vector<std::size_t> router_depths(const RouterList& routers, const tree::NodeOps* tree) {
  std::vector<std::size_t> depths;
  depths.reserve(routers.size());
  for (const RouterHandle& router : routers) {
    std::size_t depth = 0;
    if (tree != nullptr)
      for (auto node = tree->parent(router->node); node; node = tree->parent(*node)) ++depth;
    depths.push_back(depth);
  }
  return depths;
}

std::vector<std::pair<std::size_t, RouterHandle>> pair_depths(const std::vector<std::size_t>& depths,
                                                              const RouterList& routers) {
  std::vector<std::pair<std::size_t, RouterHandle>> pairs;
  const std::size_t count = std::min(depths.size(), routers.size());
  for (std::size_t i = 0; i < count; ++i) pairs.emplace_back(depths[i], routers[i]);
  return pairs;
}

RouterHandle choose_back_router(std::vector<std::pair<std::size_t, RouterHandle>> pairs) {
  return orv_reactive::untrack([&]() -> RouterHandle {
    // Priorities are read once, before the sort, so the comparison calls no router code and its
    // answers stay consistent. A router without a priority callback gets 0.
    std::vector<std::pair<std::uint64_t, std::size_t>> keys;  // (priority, index)
    for (std::size_t i = 0; i < pairs.size(); ++i)
      keys.emplace_back(pairs[i].second->priority ? pairs[i].second->priority() : 0, i);
    std::vector<std::size_t> order(pairs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Highest priority first, then deepest; remaining ties keep the given order. For (depth 1,
    // priority 0), (depth 3, priority 0) and (depth 0, priority 5) the order is 2, 1, 0.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
      if (keys[a].first != keys[b].first) return keys[a].first > keys[b].first;
      return pairs[a].first > pairs[b].first;
    });
    // The first router in that order to pass both checks wins, so a lower one is chosen when those
    // above it cannot go back. Null means that none can.
    for (std::size_t i : order)
      if (both_checks(*pairs[i].second)) return pairs[i].second;
    return nullptr;
  });
}

// Escapes just the characters that structure a route path, plus '%' itself so that an escape can
// be told from literal text: "a/b?" becomes "a%2Fb%3F". Spaces and non-ASCII bytes pass through.
std::string percent_encode_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%' || c == '&' || c == '/' || c == '=' || c == '?')
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      out.push_back(c);
  }
  return out;
}

// Segments "a" and "b/c" with the query pair q, 1 give "a/b%2Fc?q=1". There is no leading slash,
// and an empty query adds no '?'.
std::string format_route_path(const std::vector<std::string>& segments,
                              const std::vector<std::pair<std::string, std::string>>& query) {
  std::string path;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) path.push_back('/');
    path += percent_encode_component(segments[i]);
  }
  for (std::size_t i = 0; i < query.size(); ++i) {
    path.push_back(i == 0 ? '?' : '&');
    path += percent_encode_component(query[i].first) + "=" +
            percent_encode_component(query[i].second);
  }
  return path;
}

void set_url_router(std::function<bool(std::string_view url)> router) {
  *state().url_router.borrow_mut() =
      router ? std::make_shared<const std::function<bool(std::string_view)>>(std::move(router))
             : nullptr;
}

void open_url(std::string_view url) {
  // The comparison is byte for byte, so a different spelling of the same route still goes to the
  // router.
  if (url == current_path()) return;
  const SharedUrlRouter router = *state().url_router.borrow();
  if (router && (*router)(url)) return;
  ORV_LOG(orv::log::warn, "orv_core::nav", "no route matches {}", orv::utf8::sanitize(url));
}

std::optional<std::string>& pending_launch_link() { return state().pending_launch_link; }
std::deque<std::string>& pending_urls() { return state().pending_urls; }
std::uint64_t take_router_serial() { return state().next_router_serial++; }
// Serials start at 1 again after this, so they may repeat ones handed out earlier.
void reset_router_serial() { state().next_router_serial = 1; }
std::uint8_t& back_enabled_sent() { return state().back_enabled_sent; }
bool& back_released() { return state().back_released; }

}  // namespace orv_core::nav

#include "orv/core/nav/route_table.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <ranges>

#include "nav/nav_state.hpp"
#include "orv/base/log.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/nav/system_back.hpp"
#include "orv/core/shell/thread_record.hpp"

namespace orv_core::nav {
namespace {

using RouterList = std::vector<SharedRouter>;

bool enabled(const Router& r) { return r.enabled && r.enabled(); }
bool open(const Router& r, std::string_view segment) { return r.open && r.open(segment); }
bool push(const Router& r, std::string_view segment) { return r.push && r.push(segment); }
bool back(const Router& r) { return r.back && r.back(false); }
std::uint64_t priority(const Router& r) { return r.priority ? r.priority() : 0; }
std::string current_segment(const Router& r) { return r.current_segment ? r.current_segment() : ""; }

template <class T>
NavEntryId add_entry(orv::BorrowCell<Entries<T>>& list, T record) {
  const NavEntryId id = nav_state().next_entry_id++;
  list.borrow_mut(kNavStateInUse)->emplace_back(id, std::make_shared<const T>(std::move(record)));
  return id;
}

// Removes the id; answers whether the list changed. The records drop after
// the borrow ends, so their clean-up may use the table.
template <class T>
bool remove_entry(orv::BorrowCell<Entries<T>>& list, NavEntryId id) {
  Entries<T> removed;
  {
    auto entries = list.borrow_mut(kNavStateInUse);
    auto kept = std::ranges::stable_partition(*entries, [id](const auto& e) { return e.first != id; });
    removed.assign(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    entries->erase(kept.begin(), kept.end());
  }
  return !removed.empty();
}

RouterList routers() { return copy_entries(nav_state().routers); }
RouterList fallback_routers() { return copy_entries(nav_state().fallback_routers); }

// Newest first, then highest priority first and deepest first among equals.
RouterList by_priority(RouterList list) {
  std::ranges::reverse(list);
  std::vector<std::pair<std::uint64_t, SharedRouter>> keyed;
  keyed.reserve(list.size());
  for (SharedRouter& r : list) keyed.emplace_back(priority(*r), std::move(r));
  std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second->depth > b.second->depth;
  });
  RouterList sorted;
  for (auto& [key, r] : keyed) sorted.push_back(std::move(r));
  return sorted;
}

RouterList by_depth(RouterList list) {
  std::ranges::stable_sort(list, {}, [](const SharedRouter& r) { return r->depth; });
  return list;
}

// The routers after `given` in depth order (equal depths keep their
// registration order); none when `given` is gone.
RouterList routers_after(const RouterList& list, const Router* given) {
  RouterList sorted = by_depth(list);
  const auto it = std::ranges::find(sorted, given, &SharedRouter::get);
  if (it == sorted.end()) return {};
  return RouterList(std::next(it), sorted.end());
}

// The routers of `now` that `before` did not hold, in depth order.
RouterList registered_since(const RouterList& before, RouterList now) {
  std::erase_if(now, [&](const SharedRouter& r) { return std::ranges::find(before, r) != before.end(); });
  return by_depth(std::move(now));
}

RouterList only_enabled(RouterList list) {
  std::erase_if(list, [](const SharedRouter& r) { return !enabled(*r); });
  return list;
}

void set_pending(std::vector<std::string> segments) {
  std::deque<std::string> dropped =
      std::exchange(*nav_state().pending_segments.borrow_mut(kNavStateInUse),
                    std::deque<std::string>(std::make_move_iterator(segments.begin()),
                                            std::make_move_iterator(segments.end())));
}

std::optional<std::string> first_pending() {
  auto pending = nav_state().pending_segments.borrow(kNavStateInUse);
  if (pending->empty()) return std::nullopt;
  return pending->front();
}

std::optional<std::string> take_first_pending() {
  auto pending = nav_state().pending_segments.borrow_mut(kNavStateInUse);
  if (pending->empty()) return std::nullopt;
  std::string segment = std::move(pending->front());
  pending->pop_front();
  return segment;
}

void put_back_first_pending(std::string segment) {
  nav_state().pending_segments.borrow_mut(kNavStateInUse)->push_front(std::move(segment));
}

bool segments_pending() { return first_pending().has_value(); }

// Each router in turn takes pending segments while it accepts them. The
// segment offered is off the list while its push runs: a router registered
// meanwhile (a cover's content registers the cover below it) is fed what
// follows it, not the same segment again.
void feed_pending(const RouterList& list) {
  for (const SharedRouter& r : list) {
    while (std::optional<std::string> segment = take_first_pending()) {
      bool taken;
      try {
        taken = push(*r, *segment);
      } catch (...) {
        put_back_first_pending(std::move(*segment));
        throw;
      }
      if (!taken) {
        put_back_first_pending(std::move(*segment));
        break;
      }
    }
  }
}

// Returns every router in `list` to its root, deepest first.
void open_roots(const RouterList& list) {
  for (const SharedRouter& r : std::views::reverse(list)) open(*r, "");
}

const Router* showing(const RouterList& list, std::string_view head) {
  const auto it = std::ranges::find_if(list, [&](const SharedRouter& r) { return current_segment(*r) == head; });
  return it == list.end() ? nullptr : it->get();
}

// The first enabled fallback router that opens `target` alone takes what is
// pending; with none, nothing stays pending.
bool open_in_fallbacks(std::string_view target) {
  for (const SharedRouter& r : only_enabled(fallback_routers())) {
    if (!open(*r, target)) continue;
    feed_pending({r});
    return true;
  }
  set_pending({});
  return false;
}

bool route_one(std::string_view target) {
  for (const SharedRouter& r : by_priority(routers()))
    if (enabled(*r) && open(*r, target)) return true;
  return open_in_fallbacks(target);
}

// Each return to root may register routers of its own, which return to
// their roots in turn: this many rounds go deeper than any real nesting,
// and end routers that register each other on every return.
constexpr int kMaxReturnRounds = 16;

// Returns `deeper` to their roots, and the routers that registered
// meanwhile, with nothing pending; then sets the rest pending and feeds
// `deeper_now()` in depth order. Pending during a return, a router
// registered then would be fed at once, ahead of shallower routers that
// would take the same segment.
template <class DeeperNow>
void feed_from_roots(const RouterList& deeper, std::vector<std::string> rest, DeeperNow deeper_now) {
  open_roots(deeper);
  RouterList returned = deeper;
  RouterList now = deeper_now();
  for (int round = 0; round < kMaxReturnRounds; ++round) {
    const RouterList fresh = registered_since(returned, now);
    if (fresh.empty()) break;
    open_roots(fresh);
    returned.insert(returned.end(), fresh.begin(), fresh.end());
    now = deeper_now();
  }
  set_pending(std::move(rest));
  feed_pending(now);
}

// The head goes to the router that shows it or opens it; the rest are fed
// through the routers below that one.
bool route_nested(const std::string& head, std::vector<std::string> rest) {
  const RouterList list = routers();
  if (const Router* shown = showing(list, head)) {
    feed_from_roots(routers_after(list, shown), std::move(rest), [&head] {
      const RouterList fresh = routers();
      const Router* again = showing(fresh, head);
      return again ? routers_after(fresh, again) : RouterList{};
    });
    return true;
  }
  // Nothing is pending while the head opens either: a router registered
  // meanwhile is fed with the rest below, from its root and in depth order,
  // with those there before. Fed as it registered, it would be returned to
  // its root for any segment left over, losing what it had taken. A head
  // router that its own open removed leaves the rest to the routers
  // registered meanwhile. The head is offered shallowest first: content
  // registers its routers before the container around it does, and a
  // cover, which opens any text, would otherwise take the head of a link
  // meant for the navigation it stands in.
  for (const SharedRouter& r : by_depth(list)) {
    if (!open(*r, head)) continue;
    const RouterList after_open = routers();
    const bool head_kept = std::ranges::find(after_open, r) != after_open.end();
    const auto deeper_now = [&] {
      RouterList now = routers();
      return only_enabled(head_kept ? routers_after(now, r.get()) : registered_since(list, std::move(now)));
    };
    feed_from_roots(deeper_now(), std::move(rest), deeper_now);
    return true;
  }
  set_pending(std::move(rest));
  return open_in_fallbacks(head);
}

void tell_observer(std::string_view path, std::optional<std::string_view> label) {
  const SharedRouteObserver observer = *nav_state().route_observer.borrow(kNavStateInUse);
  if (observer) (*observer)(path, label);
}

// Stores `path`; false when it was the stored one already.
bool store_path(std::string_view path) {
  auto current = nav_state().current_path.borrow_mut(kNavStateInUse);
  if (*current == path) return false;
  current->assign(path);
  return true;
}

}  // namespace

NavState& nav_state() { return shell::thread_record<NavState>(); }

NavEntryId register_router(Router router) {
  const NavEntryId id = add_entry(nav_state().routers, std::move(router));
  if (segments_pending()) {
    const SharedRouter added = nav_state().routers.borrow(kNavStateInUse)->back().second;
    open(*added, "");
    feed_pending({added});
  }
  return id;
}

NavEntryId register_fallback_router(Router router) {
  return add_entry(nav_state().fallback_routers, std::move(router));
}

NavEntryId register_back_handler(BackHandler handler) {
  return add_entry(nav_state().back_handlers, std::move(handler));
}

void unregister_nav_entry(NavEntryId id) {
  // An owner's clean-up may run while the thread ends, after the table.
  if (!shell::thread_record_if_alive<NavState>()) return;
  NavState& state = nav_state();
  remove_entry(state.routers, id);
  remove_entry(state.fallback_routers, id);
  if (remove_entry(state.back_handlers, id)) sync_system_back();
}

void reset_nav_state() {
  NavState& state = nav_state();
  Entries<Router> routers, fallbacks;
  Entries<BackHandler> handlers;
  std::swap(routers, *state.routers.borrow_mut(kNavStateInUse));
  std::swap(fallbacks, *state.fallback_routers.borrow_mut(kNavStateInUse));
  std::swap(handlers, *state.back_handlers.borrow_mut(kNavStateInUse));
  state.next_entry_id = 1;
  state.system_back_wanted = false;
  set_pending({});
  *state.query.borrow_mut(kNavStateInUse) = std::make_shared<const RouteQuery>();
}

bool route_url(std::string_view url) {
  ParsedUrl parsed = parse_route_url(url);
  set_pending({});
  *nav_state().query.borrow_mut(kNavStateInUse) =
      std::make_shared<const RouteQuery>(std::move(parsed.query));
  std::vector<std::string>& segments = parsed.segments;
  // A router that faults leaves the URL unrouted: its tail must not reach
  // the routers that register later.
  orv::ScopeExit forget_tail([] { set_pending({}); });
  bool accepted;
  if (segments.size() <= 1) {
    accepted = route_one(segments.empty() ? std::string() : segments.front());
  } else {
    const std::string head = std::move(segments.front());
    segments.erase(segments.begin());
    accepted = route_nested(head, std::move(segments));
  }
  forget_tail.dismiss();
  refresh_current_path();
  return accepted;
}

std::optional<std::string> current_route_path() {
  const RouterList list = routers();
  if (list.empty()) return std::nullopt;
  std::vector<std::string> segments;
  for (const SharedRouter& r : by_depth(list)) {
    if (!enabled(*r) || !r->path) continue;
    std::vector<std::string> part = r->path();
    segments.insert(segments.end(), std::make_move_iterator(part.begin()),
                    std::make_move_iterator(part.end()));
  }
  return format_route_path(segments, {});
}

bool nav_back() {
  const auto went_back = [] {
    for (const SharedRouter& r : by_priority(routers()))
      if (enabled(*r) && back(*r)) return true;
    for (const SharedRouter& r : only_enabled(fallback_routers()))
      if (back(*r)) return true;
    return dispatch_back();
  }();
  refresh_current_path();
  return went_back;
}

std::string current_path() { return *nav_state().current_path.borrow(kNavStateInUse); }

void refresh_current_path() {
  const std::string path = current_route_path().value_or(std::string());
  if (store_path(path)) tell_observer(path, std::nullopt);
}

void set_current_path(std::string_view path, std::optional<std::string_view> label) {
  if (store_path(path)) tell_observer(path, label);
}

void set_route_observer(RouteObserver observer) {
  SharedRouteObserver shared = observer ? std::make_shared<const RouteObserver>(std::move(observer)) : nullptr;
  SharedRouteObserver replaced =
      std::exchange(*nav_state().route_observer.borrow_mut(kNavStateInUse), std::move(shared));
  store_path(current_route_path().value_or(std::string()));
}

std::shared_ptr<const RouteQuery> route_query() { return *nav_state().query.borrow(kNavStateInUse); }

std::optional<std::string> launch_link() { return *nav_state().launch_link.borrow(kNavStateInUse); }

void set_launch_link(std::optional<std::string> link) {
  *nav_state().launch_link.borrow_mut(kNavStateInUse) = std::move(link);
}

void open_url(std::string_view url) {
  if (current_route_path() == url) return;
  const SharedUrlRouter router = *nav_state().url_router.borrow(kNavStateInUse);
  if (router ? (*router)(url) : route_url(url)) return;
  ORV_LOG(orv::log::warn, "orv_core::nav", "requested route {} did not match", orv::utf8::sanitize(url));
}

void set_url_router(std::function<bool(std::string_view url)> router) {
  SharedUrlRouter shared =
      router ? std::make_shared<const std::function<bool(std::string_view)>>(std::move(router)) : nullptr;
  SharedUrlRouter replaced = std::exchange(*nav_state().url_router.borrow_mut(kNavStateInUse), std::move(shared));
}

}  // namespace orv_core::nav

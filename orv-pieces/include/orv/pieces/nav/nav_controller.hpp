#pragma once
// Opening a navigation's destinations: selecting the row, bringing the
// gated state up to date and showing the page already on the stack for the
// route, or building and pushing a new one. In split and stack modes the new
// page replaces the top page; in tabs and rail modes pages accumulate.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/pieces/nav/destinations.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/nav/nav_gate.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {

struct NavStackEntry {
  RouteKey key;
  orv_reactive::Scope scope;
  NodeId page;
  // The page's back action is on the pending list: a page opened in a split
  // or stack, until the navigation turns into tabs.
  bool backs = false;
};

struct NavController {
  std::optional<RouteKey> current_path;
  NavContext context;  // the navigation node, its layout state and pending list
  std::vector<NavStackEntry> stack;
  bool held = false;
  std::shared_ptr<std::optional<NodeId>> selection_node = std::make_shared<std::optional<NodeId>>();
  std::shared_ptr<std::vector<RouteKey>> routes = std::make_shared<std::vector<RouteKey>>();
  std::shared_ptr<std::vector<std::string>> titles = std::make_shared<std::vector<std::string>>();
  std::function<void(const RouteKey&)> gated_follow;
  std::shared_ptr<NavShared> shared;
  // Builds a destination's page; none: the destination's own content.
  std::function<AnyPiece(const RouteKey&)> page_builder;
  std::shared_ptr<const PendingAction> page_action;
  orv_reactive::Scope scope;
  std::optional<GateSignal> gate;
  std::function<bool(const RouteKey&)> gate_applies;  // none: every route is gated
  std::optional<sources::TextSource> gate_title;
  bool second_page = false;
  bool second_page_noted = false;
  std::function<bool()> regular_size;
  // The key of the last route of the navigation's path, read untracked.
  std::function<RouteKey()> current_key;
  // Makes a route the navigation's current one (through its path).
  std::function<void(const RouteKey&)> set_route;
  // While held: the route shown before the held one.
  std::optional<RouteKey> held_from;
  // The page of `current_path` is on screen with no row selected: a key
  // naming no destination cleared the selection and kept the page.
  bool shown_row_cleared = false;
  // A page's title has gone to the element's header. Tabs and rail share
  // that one header, so once it names a page it names each tab shown.
  std::shared_ptr<bool> header_named = std::make_shared<bool>(false);
  // Tabs and rail: the key of the tab on screen, which a route naming no
  // destination leaves there.
  std::shared_ptr<std::optional<RouteKey>> tab_on_screen = std::make_shared<std::optional<RouteKey>>();
};

// Opens the route `key` names; the empty key deselects. A key that names no
// destination only clears the selection: the page on screen stays.
void nav_open_path(NavController& controller, const RouteKey& key);

// Who takes the step back: the element's back event answers the gate of a
// gated route whatever it does; the route table, which goes on to the next
// router when nothing went back (and an automation step that tries again),
// answers it only when it stands in the way.
enum class BackFrom : std::uint8_t { Element, RouteTable };

// One step back, as the element's back event takes it: the gate's
// dismissal on a gated route with at most one page, else the top page's
// back action. Answers whether it went back: whether the gate blocked, or
// what the back action answers.
bool nav_go_back(NavController& controller, std::uint8_t byte, BackFrom from);

// Follows the gate while navigation is held: an open gate lets the held
// route's page open; a gate that stays closed drops the hold and goes back
// to the route shown before.
void nav_gate_follow(NavController& controller, bool open);

// Disposes and removes every page of the stack.
void nav_clear_stack(NavController& controller);

// Turning into tabs or rail: the pages kept become tabs, which have no back
// action of their own, so theirs leave the pending list.
void nav_drop_back_actions(NavController& controller);

// Tabs and rail keep a page per destination opened: the pages of
// destinations that are no longer among the routes are disposed and
// removed. A split or stack replaces its one page at the next opening.
void nav_drop_vanished_pages(NavController& controller);

}  // namespace orv_pieces::nav

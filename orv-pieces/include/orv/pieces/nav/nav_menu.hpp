#pragma once
// The navigation menu: a navigation's destinations as one native menu of
// rows ("orv.nav_menu"), hosted by the navigation element. Its handlers turn
// a selected row into navigation, and rows the user moves into the
// application's rearranging rules.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "orv/core/list/row_actions.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/pieces/nav/destinations.hpp"
#include "orv/pieces/nav/nav_gate.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::nav {

// What selecting, activating and rearranging rows need of the navigation.
struct NavMenuSelection {
  std::shared_ptr<const std::vector<RouteKey>> routes;  // by row
  std::shared_ptr<const std::vector<std::string>> titles;
  // Makes the route the navigation's current one.
  std::function<void(const RouteKey&)> open;
  std::function<void()> on_select;
  std::shared_ptr<const bool> drawer;  // the navigation shows its sidebar as a drawer
  NodeId nav{};
  std::optional<GateSignal> gate;
  std::function<bool(const RouteKey&)> closes_for;  // none: every route
};

struct NavMenuPiece {
  orv_core::tree::NavMenuItems rows;
  std::optional<NavEditRules> edit_rules;
  std::shared_ptr<std::optional<NodeId>> node_cell;
  std::shared_ptr<NavShared> shared;
  NavMenuSelection selection;
  std::optional<sources::FlagSource> flag;
  std::function<void()> on_toggle;
  std::function<void(const orv_core::tree::NativeEvent&)> forward;
  std::function<void(const RouteKey&)> on_activate;
  bool alias = false;            // also found as "nav_menu"
  bool close_on_select = false;  // a selection may close the drawer

  NodeId build(BuildCtx ctx) &&;
};

// The guards the menu registers for its list node, over the navigation's
// destinations grouped untracked.
std::expected<std::uint64_t, std::string> nav_reorder_guard(NavShared& shared, const NavReorderRules& rules,
                                                            std::uint64_t source, std::uint64_t target);
std::expected<std::uint64_t, std::string> nav_regroup_guard(NavShared& shared, const NavRegroupRules& rules,
                                                            std::uint64_t source, std::uint64_t target);
// The guard of the rules, as a list node's reorder rule.
orv_core::list::ReorderHandler nav_edit_guard(std::shared_ptr<NavShared> shared, NavEditRules rules);

}  // namespace orv_pieces::nav

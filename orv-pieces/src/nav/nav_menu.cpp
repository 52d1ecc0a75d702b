/*
 * Builds the native navigation menu node and ties its events to the application's callbacks for
 * selection, activation, toggling, moving and regrouping rows. Rows can be edited by two paths:
 * events raised on the node itself, and a guard registered with the list registry that answers
 * with the target or a refusal text. The guard, and the handler for regroup events, work out the
 * section layout from the shared destinations at the time of the call, so destinations changed
 * after the build count. The toggle state is pushed to the node by an effect and again after each
 * menu toggle event.
 */
#include "orv/pieces/nav/nav_menu.hpp"

#include "orv/core/list/list_registry.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "send_nav.hpp"

namespace orv_pieces::nav {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;

namespace {

// Then what the update raised or put off runs, before the handler or effect
// goes on.
void send_flag(NodeId node, bool flag) {
  shell::node_update_props(node, tree::AnyValue::of(std::uint8_t(flag)));
}

bool movable(const RowPolicyFn& policy, const RouteKey& route) { return policy(route) != RowPolicy::Fixed; }

// The path is published before open and on_select run, and the drawer is looked at only after
// both, so a drawer value that they change decides whether anything is sent.
void on_select(const NavMenuSelection& s, bool close_on_select, std::int64_t index) {
  // With 3 routes, 0 to 2 pass, while -1 or 3 returns before anything is published. Ruling out
  // negatives first keeps the cast below exact.
  if (index < 0 || static_cast<std::size_t>(index) >= s.routes->size()) return;
  const auto i = static_cast<std::size_t>(index);
  const RouteKey& route = (*s.routes)[i];
  std::optional<std::string_view> title;
  // The titles may be fewer than the routes; a route past their end is published without a title.
  if (i < s.titles->size()) title = (*s.titles)[i];
  publish_route_path(route, title);
  if (s.open) s.open(route);
  if (s.on_select) s.on_select();
  if (!close_on_select || !s.drawer || !*s.drawer || !s.gate) return;
  const SharedGate gate = gate_of(*s.gate);
  if (gate && gate->blocks()) return;
  if (s.closes_for && !s.closes_for(route)) return;
  send_nav(s.nav, {tree::NavUpdate::Hold{1}});
  shell::after_backend_call();
}

}  // namespace

// Hands on_reorder to the rule, where the sidebar's drag check hands nullptr because it wants only
// the verdict.
std::expected<std::uint64_t, std::string> nav_reorder_guard(NavShared& shared, const NavReorderRules& rules,
                                                            std::uint64_t source, std::uint64_t target) {
  NavSectionLayout layout = nav_section_starts(nav_group_destinations_untracked(shared));
  return nav_reorder_rule(layout.routes, layout.starts, rules.policy, rules.on_reorder, source, target);
}

std::expected<std::uint64_t, std::string> nav_regroup_guard(NavShared& shared, const NavRegroupRules& rules,
                                                            std::uint64_t source, std::uint64_t target) {
  const NavSectionLayout layout = nav_section_starts(nav_group_destinations_untracked(shared));
  // There are three outcomes: an error is returned as the refusal text, a value is reported
  // through on_regroup, and an accepted move that holds no value is reported to nobody but still
  // answers with target.
  RegroupOutcome outcome = nav_regroup_row(layout, rules.policy, source, target);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  if (*outcome && rules.on_regroup) rules.on_regroup(**outcome);
  return target;
}

// The returned handler shares ownership of the state and holds its own rules, so it may outlive
// the caller. shared must not be null, since the guards dereference it when called.
orv_core::list::ReorderHandler nav_edit_guard(std::shared_ptr<NavShared> shared, NavEditRules rules) {
  using Guard = orv_core::list::ReorderHandler::element_type;
  if (auto* reorder = std::get_if<NavReorderRules>(&rules)) {
    return std::make_shared<const Guard>([shared, rules = std::move(*reorder)](std::uint64_t from, std::uint64_t to) {
      return nav_reorder_guard(*shared, rules, from, to);
    });
  }
  return std::make_shared<const Guard>([shared, rules = std::get<NavRegroupRules>(std::move(rules))](
                                           std::uint64_t from, std::uint64_t to) {
    return nav_regroup_guard(*shared, rules, from, to);
  });
}

NodeId NavMenuPiece::build(BuildCtx ctx) && {
  // The rows are moved into the node here, so the handlers below look routes up in
  // selection.routes instead.
  const NodeId node = build_native_node(ctx, "orv.nav_menu", tree::AnyValue::of(std::move(rows)));
  if (node_cell) *node_cell = node;
  if (alias) {
    shell::tree_set_declared_alias(node, "nav_menu");
    shell::after_backend_call();
  }

  if (edit_rules && shared) {
    orv_core::list::ReorderHandler guard = nav_edit_guard(shared, *edit_rules);
    orv_core::list::register_reorder_handler(node, std::move(guard));
    // Registering a null handler withdraws the guard when the scope ends; otherwise the registry
    // would go on holding it, and with it the shared state.
    orv_reactive::Scope::current().on_cleanup([node] { orv_core::list::register_reorder_handler(node, nullptr); });
  }

  const sources::FlagSource menu_flag = flag.value_or(sources::FlagSource(0));
  if (on_toggle) {
    // An empty last differs from both true and false, so the first run sends the flag. Later runs
    // send only when its truth changes: going from 1 to 2 sends nothing.
    orv_reactive::Effect::create([node, menu_flag, last = std::optional<bool>()]() mutable {
      const bool now = menu_flag.get() != 0;
      if (last == now) return;
      orv_reactive::untrack([&] { send_flag(node, now); });
      last = now;
    });
    bind_node_handler(node, [node, menu_flag, toggle = on_toggle](const NativeEvent& event) {
      if (event.kind != event_kind::menu_toggle) return;
      if (menu_flag.get_untracked() == 0) toggle();
      // Sent even when toggle was not called or left the flag alone. If the flag stays 0, the
      // effect above sees no change, and only this line tells the node where the application
      // stands.
      send_flag(node, menu_flag.get_untracked() != 0);
    });
  }
  if (forward) bind_node_handler(node, [forward = forward](const NativeEvent& event) { forward(event); });
  if (on_activate) {
    bind_node_handler(node, [routes = selection.routes, activate = on_activate](const NativeEvent& event) {
      if (event.kind != event_kind::activated) return;
      const auto* row = event.payload_as<std::uint64_t>();
      if (row && *row < routes->size()) activate((*routes)[*row]);
    });
  }
  if (edit_rules) {
    if (const auto* regroup = std::get_if<NavRegroupRules>(&*edit_rules)) {
      bind_node_handler(node, [shared = shared, rules = *regroup](const NativeEvent& event) {
        if (event.kind != event_kind::row_regrouped || !shared) return;
        const auto* move = event.payload_as<tree::RowRegroup>();
        if (!move) return;
        const NavSectionLayout layout = nav_section_starts(nav_group_destinations_untracked(*shared));
        // The section pair: whether the row lands before a destination, and which.
        const std::optional<std::uint64_t> before =
            move->first_word ? std::optional(move->second_word) : std::nullopt;
        const RegroupOutcome outcome =
            nav_regroup_target_check(layout, rules.policy, move->row, move->target, before);
        // A refusal is dropped here, as an event has no caller to receive the text that the guard
        // would return.
        if (outcome && *outcome && rules.on_regroup) rules.on_regroup(**outcome);
      });
    } else {
      bind_node_handler(node, [routes = selection.routes,
                               rules = std::get<NavReorderRules>(*edit_rules)](const NativeEvent& event) {
        if (event.kind != event_kind::row_moved) return;
        const auto* move = event.payload_as<tree::RowMove>();
        // Both ends are checked before they are used as subscripts, so a move that names a row
        // past the end is ignored.
        if (!move || move->from >= routes->size() || move->to >= routes->size()) return;
        const RouteKey& from = (*routes)[move->from];
        const RouteKey& to = (*routes)[move->to];
        // Both ends must be movable, so a row can't be dropped on a Fixed one either.
        if (movable(rules.policy, from) && movable(rules.policy, to) && rules.on_reorder)
          rules.on_reorder(from, to);
      });
    }
  }
  // The handler keeps copies because build consumes the piece. The index is read as signed here,
  // unlike the activated row, hence the check for negatives in on_select.
  bind_node_handler(node, [selection = selection, close = close_on_select](const NativeEvent& event) {
    if (event.kind != event_kind::selected) return;
    if (const auto* index = event.payload_as<std::int64_t>()) on_select(selection, close, *index);
  });
  return node;
}

}  // namespace orv_pieces::nav

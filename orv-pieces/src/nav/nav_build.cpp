#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <utility>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/nav/nav_store.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/urls/deep_links.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/nav/nav_controller.hpp"
#include "orv/pieces/nav/nav_layout.hpp"
#include "orv/pieces/nav/nav_menu.hpp"
#include "orv/pieces/nav/nav_page.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/nav/nav_sidebar.hpp"
#include "orv/pieces/nav/nav_stack_page.hpp"
#include "orv/pieces/nav/nav_toolbar.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/reactive/scope.hpp"
#include "send_nav.hpp"

namespace orv_pieces::nav {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using orv_reactive::Scope;
using Update = tree::NavUpdate;

namespace {

tree::NavMenuItems menu_items(const NavColumns& c, std::optional<std::size_t> selected) {
  tree::NavMenuItems items;
  if (selected) items.selected = static_cast<std::uint32_t>(*selected);
  items.titles = c.titles;
  items.icons = c.icons;
  items.second_icons = c.second_icons;
  items.icon_tints = c.icon_tints;
  items.second_icon_tints = c.second_icon_tints;
  items.glyphs = c.glyphs;
  items.route_keys = c.routes;
  items.tab_ids = c.routes;
  items.section_titles = c.section_titles;
  items.section_ids = c.section_ids;
  items.menus = c.menus;
  return items;
}

// The sidebar: the header, the rows and the footer stacked.
AnyPiece sidebar_content(AnyPiece rows, const NavSpec& spec) {
  containers::Children column;
  if (spec.sidebar_header) column.push_back(spec.sidebar_header());
  column.push_back(std::move(rows));
  AnyPiece stack = containers::StackPiece{std::move(column), 4, 0};
  if (!spec.sidebar_footer) return stack;
  AnyPiece expanded = decorators::expand(2)(std::move(stack));
  return containers::StackPiece{containers::children(std::move(expanded), spec.sidebar_footer()), 0, 0};
}

NodeId build_marked(NavSpec spec, BuildCtx ctx, bool outermost);

}  // namespace

// Everything the piece builds lives in a child scope marked as a
// navigation's, so a navigation built inside it knows it is nested. The
// build reads the window, the gate and the destinations without tracking:
// an effect that builds the piece must not run again (and dispose it) when
// they change; the piece's own effects follow them.
NodeId nav_build(NavSpec spec, BuildCtx ctx) {
  const bool outermost = !Scope::current().has_context<NavMarker>();
  const Scope scope = Scope::new_child();
  return orv_reactive::with_scope(scope, [&] {
    scope.provide_context(NavMarker{outermost});
    return orv_reactive::untrack([&] { return build_marked(std::move(spec), ctx, outermost); });
  });
}

namespace {

NodeId build_marked(NavSpec spec, BuildCtx ctx, bool outermost) {
  const Scope scope = Scope::current();

  // Capabilities, destinations, style and mode.
  const NavCapabilities caps = NavCapabilities::query();
  auto shared = std::make_shared<NavShared>(std::move(spec.items), spec.screen);
  const NavColumns first_columns = nav_group_destinations_untracked(*shared);
  const NavStyle style =
      resolve_nav_style(spec.style, caps, first_columns.routes.size(), spec.document_tabs.has_value());
  // The window the piece is built for (a cover's, say): later runs of the
  // size-class effect read its classes, not the main window's.
  const std::optional<NodeId> window = orv_core::ambient::build_window();
  const auto size_class = [window] {
    return window ? orv_core::ambient::window_size_class(*window) : orv_core::ambient::current_size_class();
  };
  const NavModes modes = resolve_nav_mode(style, spec.mode_override, caps, size_class());

  const bool fixed_sidebar = modes.logical == NavMode::Split && caps.drawer != Support::Supported;
  const bool collapses = modes.logical == NavMode::Split && caps.drawer == Support::Supported;
  auto layout_state = std::make_shared<NavLayoutState>();
  layout_state->mode = modes.logical;
  auto mode_signal = orv_reactive::Signal<std::uint8_t>::create(std::uint8_t(modes.logical));

  const bool sidebar_shown = spec.sidebar_visible ? spec.sidebar_visible->get_untracked() : spec.sidebar_visible_default;

  // A saved route is restored unless a deep link is about to open another.
  if (spec.restore_key && !orv_core::urls::has_launch_deep_link()) {
    if (auto saved = orv_core::nav::nav_store_load(*spec.restore_key); saved && spec.parses(*saved)) {
      const bool known = saved->empty() || std::ranges::find(first_columns.routes, *saved) != first_columns.routes.end();
      if (known) orv_reactive::untrack([&] { spec.set_route(*saved); });
    }
  }

  const bool second_page =
      caps.content_list != Support::Unsupported && modes.native != NavMode::Tabs && spec.gate_placeholder.has_value();
  const auto route_or_root = [root_route = spec.root_route, shared](RouteKey key) -> std::optional<RouteKey> {
    if (!key.empty()) return key;
    if (!root_route) return std::nullopt;
    return root_route(nav_group_destinations_untracked(*shared).routes);
  };
  if (second_page && spec.gate_applies) {
    if (auto route = route_or_root(orv_reactive::untrack(spec.current_key)))
      layout_state->gated = spec.gate_applies(*route);
  }

  // The element.
  tree::NavProps props;
  props.second_page = second_page;
  props.sidebar_width = spec.sidebar_width;
  props.title = spec.title.get_untracked();
  const std::string title = props.title;
  props.document_tabs = spec.document_tabs;
  props.automatic = modes.automatic;
  props.display_flag = spec.display_flag && style != NavStyle::Tabs;
  props.gated = layout_state->gated;
  props.sidebar_visible = sidebar_shown;
  props.mode = std::uint8_t(modes.native);
  if (spec.search) props.search = nav_search_props(*spec.search);
  const std::optional<tree::NavSearchProps> search_snapshot = props.search;
  const NodeId nav = build_native_node_with_layout(
      ctx, "orv.nav", tree::AnyValue::of(std::move(props)),
      std::make_shared<NavLayout>(layout_state, collapses, spec.sidebar_width));
  if (spec.handler) bind_node_handler(nav, spec.handler);
  if (spec.search) nav_search_install(*spec.search, nav, *search_snapshot);

  NavContext context{nav, layout_state, std::make_shared<PendingList>(), std::make_shared<bool>(fixed_sidebar),
                     std::make_shared<std::uint64_t>(0), 2};

  // The sidebar page and its menu.
  const NodeId sidebar = nav_page_node_new({nav}, {title, 0, 0}, layout_state);
  layout_state->sidebar_page = sidebar;
  if (spec.sidebar_visible) nav_sidebar_visible_binding(nav, *spec.sidebar_visible, sidebar_shown);
  // The toggle asks the element's native side to show or hide its sidebar;
  // an application flag that keeps the sidebar's state follows it.
  auto toggle_sidebar = [nav, visible = spec.sidebar_visible] {
    shell::backend_dismiss_toolbar_flyout(nav);
    if (visible) visible->set(!visible->get_untracked());
  };
  nav_toolbar_install(sidebar, kToolbarContent, nullptr,
                      {std::move(spec.toolbar), spec.sidebar_toggle, nav, std::move(toggle_sidebar)});

  auto controller = std::make_shared<NavController>();
  controller->context = context;
  controller->shared = shared;
  controller->scope = scope;
  controller->gate = spec.gate;
  controller->gate_applies = spec.gate_applies;
  controller->gate_title = spec.gate_title;
  controller->second_page = second_page;
  controller->second_page_noted = second_page && caps.content_list == Support::Noted;
  controller->current_key = [current = spec.current_key] { return orv_reactive::untrack(current); };
  controller->set_route = spec.set_route;
  *controller->routes = first_columns.routes;
  *controller->titles = first_columns.titles;
  // The back event on an ordinary page: while the sidebar collapses, back to
  // the root destination (set_route writes the default route as the empty
  // path).
  controller->page_action = std::make_shared<const PendingAction>(
      [collapses, route_or_root, set_route = spec.set_route, current = controller->current_key](std::uint8_t) {
        if (!collapses) return false;
        const auto root = route_or_root(RouteKey());
        if (!root || *root == current()) return false;
        set_route(*root);
        return true;
      });
  // With a gate, each destination's page is a stack page that follows it.
  if (spec.gate) {
    controller->page_builder = [controller_weak = std::weak_ptr<NavController>(controller), shared,
                                gate = spec.gate, gate_title = spec.gate_title](const RouteKey& key) -> AnyPiece {
      const auto c = controller_weak.lock();
      NavStackPage page;
      page.route = key;
      page.title = c ? c->titles->at(nav_route_position(*c->routes, key).value_or(0)) : key;
      page.page_title = shared->items.find_by_key(key);
      page.gate_title = gate_title;
      page.gate = gate;
      page.content = [shared, key] { return nav_page_for_route(*shared, key); };
      page.shared = shared;
      page.placeholder = std::make_shared<const PendingAction>([](std::uint8_t) { return false; });
      if (c) page.context = c->context;
      return page;
    };
  }
  const auto regular_size = orv_reactive::Signal<bool>::create([&] {
    const auto size = size_class();
    return !size || size->height != orv_core::ambient::HeightClass::Compact;
  }());
  controller->regular_size = [regular_size] { return regular_size.get_untracked(); };

  // The sidebar's rows: a tree with sections, a list the user rearranges,
  // or the native menu.
  const Support reorder = backend_capability_by_ref(orv_core::Cap::NavReorder);
  const NavSidebarSelection sidebar_selection{shared, spec.set_route, spec.on_select, spec.current_key,
                                              spec.row_progress};
  AnyPiece rows;
  if (spec.tree_sidebar != 0) {
    std::function<sources::KeySet()> collapsed;
    if (spec.collapsed_sections)
      collapsed = [sections = spec.collapsed_sections] {
        const std::set<std::string> listed = sections();
        return sources::KeySet(listed.begin(), listed.end());
      };
    rows = nav_tree_sidebar(sidebar_selection, std::move(collapsed), spec.on_section_toggle);
  } else if (spec.edit_rules && reorder == Support::Noted) {
    rows = nav_reorder_sidebar(sidebar_selection, *spec.edit_rules);
  } else {
    NavMenuPiece menu;
    menu.rows = menu_items(first_columns, nav_route_position(first_columns.routes, orv_reactive::untrack(spec.current_key)));
    menu.node_cell = controller->selection_node;
    menu.shared = shared;
    menu.selection.routes = controller->routes;
    menu.selection.titles = controller->titles;
    menu.selection.open = spec.set_route;
    menu.selection.on_select = spec.on_select;
    menu.selection.drawer = std::make_shared<const bool>(collapses);
    menu.selection.nav = nav;
    menu.selection.gate = spec.gate;
    // Only a split whose sidebar collapses into a drawer hears of menu events.
    if (collapses) menu.forward = [nav](const NativeEvent&) { send_nav(nav, {Update::Collapse{}}); };
    const bool with_edit_rules = spec.edit_rules && reorder == Support::Supported;
    if (with_edit_rules) menu.edit_rules = spec.edit_rules;
    menu.alias = with_edit_rules;
    rows = dress(std::move(menu)).id(with_edit_rules ? "nav_reorder_list" : "nav_menu");
  }
  with_nav_context(context, [&] { sidebar_content(std::move(rows), spec).build({sidebar}); });

  // The pane beside the content that shows the gate's placeholder.
  if (second_page) {
    const NodeId second = nav_page_node_new({nav}, {title, 0, 1}, layout_state);
    layout_state->second_page = second;
    // The pane's toolbar items show while it does: always in a split, else
    // while the gate is not current.
    const auto pane_shown = orv_reactive::Signal<bool>::create(layout_state->gated);
    const auto active = std::make_shared<const std::function<bool()>>([pane_shown, mode_signal, gate = spec.gate] {
      if (!pane_shown.get()) return false;
      if (mode_signal.get() == std::uint8_t(NavMode::Split) || !gate) return true;
      const SharedGate g = gate->get();
      return !g || !g->current();
    });
    with_nav_context(context, [&] {
      toolbar_scoped_build_plain(
          second, kToolbarContent,
          [&] { return (*spec.gate_placeholder)(orv_reactive::untrack(spec.current_key)); }, {second}, active);
    });
    controller->gated_follow = [nav, applies = spec.gate_applies, layout_state, pane_shown](const RouteKey& route) {
      const bool gated = applies ? applies(route) : true;
      if (gated == layout_state->gated) return;
      layout_state->gated = gated;
      pane_shown.set(gated);
      send_nav(nav, {Update::Gated{gated}});
      shell::after_backend_call();
    };
  }

  // The path effect: the current route opens whenever it changes.
  orv_reactive::Effect::create([controller, current = spec.current_key]() {
    const RouteKey key = current();
    orv_reactive::untrack([&] { nav_open_path(*controller, key); });
  });

  // While navigation is held, the gate's answer decides: an open gate lets
  // the held route open, a closed one goes back to the route shown before.
  if (spec.gate) {
    orv_reactive::Effect::create([controller, gate = *spec.gate, first = true]() mutable {
      const SharedGate now = gate.get();
      const bool open = now && now->current();
      if (std::exchange(first, false)) return;
      orv_reactive::untrack([&] { nav_gate_follow(*controller, open); });
    });
  }
  // Without a pane of its own, a gated route holds the element while the
  // gate lets it through.
  if (spec.gate_placeholder && !second_page) {
    bind_effect<bool>(
        [current = spec.current_key, applies = spec.gate_applies, gate = spec.gate] {
          const RouteKey route = current();
          const SharedGate g = gate ? gate->get() : nullptr;
          const bool allows = !g || !g->blocks();
          return allows && orv_reactive::untrack([&] { return applies ? applies(route) : true; });
        },
        [counter = NavHoldCounter{nav}](bool gated) { counter.change(gated); }, false);
  }

  // The size classes pick the mode while it is automatic.
  if (modes.automatic && caps.represent == Support::Supported && caps.split == Support::Supported) {
    orv_reactive::Effect::create([controller, style, caps, mode_override = spec.mode_override, nav, layout_state,
                                  mode_signal, size_class, last = modes.logical]() mutable {
      const NavModes now = resolve_nav_mode(style, mode_override, caps, size_class());
      if (now.logical == last) return;
      orv_reactive::untrack([&] {
        const bool was_paged = last == NavMode::Tabs || last == NavMode::Rail;
        const bool paged = now.logical == NavMode::Tabs || now.logical == NavMode::Rail;
        last = now.logical;
        layout_state->mode = now.logical;
        mode_signal.set(std::uint8_t(now.logical));
        send_nav(nav, {Update::Mode{std::uint8_t(now.logical)}});
        if (was_paged == paged) return;
        // Tabs keep a page per destination, the one shown among them; a
        // split or stack keeps one, built anew for the current route.
        const auto current = controller->current_path.value_or(controller->current_key());
        // A tab whose page faults is reported once the current route's
        // tab shows: the tab on screen and its row are the path's.
        std::exception_ptr fault;
        if (paged) {
          nav_drop_back_actions(*controller);
          const std::vector<RouteKey> routes = *controller->routes;
          for (const RouteKey& route : routes) {
            try {
              nav_open_path(*controller, route);
            } catch (...) {
              if (!fault) fault = std::current_exception();
            }
          }
        } else {
          nav_clear_stack(*controller);
        }
        controller->current_path.reset();
        nav_open_path(*controller, current);
        if (fault) std::rethrow_exception(fault);
      });
    });
  }

  // The window's chrome (an overlaid title bar) moves the panes: lay out again.
  relayout_on_chrome_change(nav, orv_core::toolbar::current_window());

  // Destinations that change (titles, groups) reach the menu and the routes.
  orv_reactive::Effect::create([controller, shared, last = first_columns]() mutable {
    NavColumns now = nav_group_destinations(*shared);
    if (now == last) return;
    orv_reactive::untrack([&] {
      *controller->routes = now.routes;
      *controller->titles = now.titles;
      if (*controller->selection_node) {
        // While the path names no destination, the page kept on screen has no row selected.
        const auto selected = controller->current_path && !controller->shown_row_cleared
                                  ? nav_route_position(now.routes, *controller->current_path)
                                  : std::nullopt;
        shell::node_update_props(**controller->selection_node,
                                 tree::AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Items{menu_items(now, selected)}}),
                                 true);
      }
      const bool still_there =
          controller->current_path && nav_route_position(now.routes, *controller->current_path).has_value();
      const bool none_before = last.routes.empty();
      last = std::move(now);
      nav_drop_vanished_pages(*controller);
      if (controller->current_path && !still_there) {
        const RouteKey gone = *std::exchange(controller->current_path, std::nullopt);
        if (controller->routes->empty()) {
          // No destination is left to show instead: the page of the one that
          // left goes too (tabs dropped theirs above).
          nav_clear_stack(*controller);
        } else {
          const RouteKey instead = controller->routes->front();
          nav_open_path(*controller, instead);
          // A path still naming the route that left would be reported, saved
          // and offered back from while another page shows: it names the
          // page shown now.
          if (controller->current_key() == gone) controller->set_route(instead);
        }
      } else if (none_before && !controller->current_path &&
                 nav_route_position(*controller->routes, controller->current_key())) {
        // Destinations again after none: the route the path names shows.
        nav_open_path(*controller, controller->current_key());
      }
    });
  });

  if (spec.row_progress) {
    orv_reactive::Effect::create([controller, progress = spec.row_progress, last = std::vector<RowProgress>()]() mutable {
      std::vector<RowProgress> now = nav_row_progress(progress(), *controller->routes);
      if (now == last || !*controller->selection_node) return;
      orv_reactive::untrack([&] {
        std::vector<tree::NavRowProgress> rows;
        for (const RowProgress& p : now)
          rows.push_back({p.position, p.determinate ? std::optional(p.fraction) : std::nullopt});
        shell::node_update_props(**controller->selection_node,
                                 tree::AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Progress{std::move(rows)}}));
      });
      last = std::move(now);
    });
  }
  if (spec.row_marks) {
    orv_reactive::Effect::create([controller, marks = spec.row_marks, last = std::vector<std::uint64_t>()]() mutable {
      std::vector<std::uint64_t> now;
      for (const RouteKey& route : marks())
        if (auto at = nav_route_position(*controller->routes, route)) now.push_back(*at);
      std::ranges::sort(now);
      now.erase(std::unique(now.begin(), now.end()), now.end());
      if (now == last || !*controller->selection_node) return;
      orv_reactive::untrack([&] {
        shell::node_update_props(**controller->selection_node,
                                 tree::AnyValue::of(tree::NavMenuUpdate{tree::NavMenuUpdate::Marks{now}}));
      });
      last = std::move(now);
    });
  }

  // The element's own events: back runs the top page's pending action; a
  // URL goes to the route table.
  bind_node_handler(nav, [controller](const NativeEvent& event) {
    if (event.kind == event_kind::back_requested) {
      const auto* value = event.payload_as<std::uint8_t>();
      nav_go_back(*controller, value ? *value : 0, BackFrom::Element);
    } else if (event.kind == event_kind::navigate) {
      if (const auto* url = event.payload_as<std::string>()) orv_core::nav::route_url(*url);
    }
  });

  // Back is offered away from the root destination; with no root known
  // there is nothing to go back to.
  bind_effect<bool>(
      [current = spec.current_key, route_or_root] {
        const RouteKey key = current();
        const auto root = orv_reactive::untrack([&] { return route_or_root(RouteKey()); });
        return !key.empty() && root && key != *root;
      },
      [nav](bool back) {
        send_nav(nav, {Update::BackFlag{back}});
        shell::after_backend_call();
      },
      std::nullopt);

  // Only the outermost navigation registers a router.
  if (outermost) {
    nav_level_enter("sidebar");
    orv_core::nav::Router router;
    router.open = [controller, route_or_root, set_route = spec.set_route](std::string_view segment) {
      const auto route = route_or_root(RouteKey(segment));
      if (!route || !nav_route_position(*controller->routes, *route)) return false;
      // The route on screen stays as it is, with the path that led to it:
      // making it the only route of the path would drop the routes below it.
      if (controller->current_path != *route || controller->current_key() != *route) set_route(*route);
      return true;
    };
    // The route table's back step is the element's back event, but for a
    // gate that does not stand in the way: that one is left alone.
    router.back = [controller](bool) { return nav_go_back(*controller, 0, BackFrom::RouteTable); };
    router.current_segment = [current = spec.current_key] { return orv_reactive::untrack(current); };
    router.push = [set_route = spec.set_route, parses = spec.parses](std::string_view segment) {
      if (!parses(RouteKey(segment))) return false;
      set_route(RouteKey(segment));
      return true;
    };
    router.path = [current = spec.current_key]() -> std::vector<std::string> {
      RouteKey key = orv_reactive::untrack(current);
      if (key.empty()) return {};
      return {std::move(key)};
    };
    router.priority = [] { return std::uint64_t{0}; };
    router.enabled = [] { return true; };
    router.depth = pieces_nav_state().contexts.size();
    const orv_core::nav::NavEntryId id = orv_core::nav::register_router(std::move(router));
    scope.on_cleanup([id] { orv_core::nav::unregister_nav_entry(id); });
  }

  if (spec.restore_key) {
    orv_reactive::Effect::create([key = *spec.restore_key, current = spec.current_key,
                                  last = std::optional<RouteKey>()]() mutable {
      RouteKey now = current();
      if (last == now) return;
      orv_reactive::untrack([&] { orv_core::nav::nav_store_save(key, now); });
      last = std::move(now);
    });
  }
  return nav;
}

}  // namespace
}  // namespace orv_pieces::nav

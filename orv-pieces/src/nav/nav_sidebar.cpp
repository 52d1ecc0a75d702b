#include "orv/pieces/nav/nav_sidebar.hpp"

#include <utility>

#include "orv/core/list/list_registry.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/decorators/node_decorators.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/nav/nav_context.hpp"
#include "orv/pieces/nav/nav_menu.hpp"
#include "orv/pieces/nav/row_icon.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/sources/binding_signal.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/structure/tree_piece.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::nav {

namespace {

using orv_reactive::Signal;
using Rows = std::vector<NavRow>;
using RowState = structure::ListRowState<NavRow, std::string>;

constexpr std::string_view kHeaderPrefix = "header:";

bool is_header(const NavRow& row) { return !row.route.has_value(); }

// A destination row leads with its icon and progress badge and ends with
// its second icon; a header row is its title alone. Cells are rebound to
// other rows, so the choice follows.
structure::List<NavRow, std::string>::RowBuilder row_cell(RowProgressFn progress) {
  return [progress](const RowState& state) -> AnyPiece {
    AnyPiece title = leaves::LabelPiece(sources::TextSource::computed([item = state.item] { return item.get().title; }));
    const auto destination = [item = state.item] { return !is_header(item.get()); };
    AnyPiece leading = containers::ShowPiece::when(destination, [item = state.item, progress]() -> AnyPiece {
      return nav_row_leading(item, progress);
    });
    AnyPiece trailing = containers::ShowPiece::when(destination, [item = state.item]() -> AnyPiece {
      return nav_row_trailing(item);
    });
    containers::RowPiece row;
    row.items = containers::children(std::move(leading), std::move(title), std::move(trailing));
    row.spacing = 8;
    row.alignment = 1;
    return row;
  };
}

// The list asks no menu of its own: each row's cell carries the menu of the
// row it shows at the moment of the request.
structure::List<NavRow, std::string>::RowBuilder with_row_menu(structure::List<NavRow, std::string>::RowBuilder cell) {
  return [cell = std::move(cell)](const RowState& state) -> AnyPiece {
    return decorators::ContextMenuDecorator{cell(state), [item = state.item] { return item.get_untracked().menu; }};
  };
}

// A destination row chosen by the user becomes the current route.
void choose(const NavSidebarSelection& s, const NavRow& row) {
  if (!row.route) return;
  publish_route_path(*row.route, row.title);
  if (s.open) s.open(*row.route);
  if (s.on_select) s.on_select();
}

std::function<std::vector<NavRow>()> rows_of(Signal<Rows> rows) {
  return [rows] { return rows.get(); };
}

using SidebarReorder = structure::List<NavRow, std::string>::Reorder;

structure::MoveVerdict verdict(bool allowed) {
  return allowed ? structure::MoveVerdict::allow() : structure::MoveVerdict::deny();
}

// The sidebar list's move check and move action, both over the rows as the
// signal holds them at the call.
SidebarReorder nav_sidebar_moves(Signal<Rows> rows, NavEditRules rules) {
  if (auto* reorder = std::get_if<NavReorderRules>(&rules)) {
    const auto layout = [rows] { return nav_section_starts_from_rows(rows.get_untracked()); };
    return SidebarReorder{
        [rows, on_reorder = reorder->on_reorder](std::uint64_t from, std::uint64_t to) {
          const Rows now = rows.get_untracked();
          if (from >= now.size() || to >= now.size() || is_header(now[from]) || is_header(now[to])) return;
          if (on_reorder) on_reorder(*now[from].route, *now[to].route);
        },
        [layout, policy = reorder->policy](std::uint64_t from, std::uint64_t to) {
          const NavSectionLayout l = layout();
          return verdict(nav_reorder_rule(l.routes, l.starts, policy, nullptr, from, to).has_value());
        }};
  }
  auto regroup = std::get<NavRegroupRules>(std::move(rules));
  const auto outcome = [rows, policy = regroup.policy](std::uint64_t from, std::uint64_t to) {
    return nav_regroup_row(nav_section_starts_from_rows(rows.get_untracked()), policy, from, to);
  };
  // A drag starts by asking for the row onto itself, which asks whether the
  // row may move at all. A regroup onto itself is refused where the row's own
  // section holds it in place (a sorted row, a fixed neighbour), though the
  // row may still go to another section: any destination row not fixed may start.
  const auto may_start = [rows, policy = regroup.policy](std::uint64_t row) {
    const Rows now = rows.get_untracked();
    return row < now.size() && !is_header(now[row]) && policy(*now[row].route) != RowPolicy::Fixed;
  };
  return SidebarReorder{
      [outcome, on_regroup = regroup.on_regroup](std::uint64_t from, std::uint64_t to) {
        const RegroupOutcome move = outcome(from, to);
        if (move && *move && on_regroup) on_regroup(**move);
      },
      [outcome, may_start](std::uint64_t from, std::uint64_t to) {
        return verdict(from == to ? may_start(from) : outcome(from, to).has_value());
      }};
}

}  // namespace

std::string_view nav_header_section(std::string_view key) {
  if (key.size() > kHeaderPrefix.size() - 1 && key.starts_with(kHeaderPrefix)) return key.substr(kHeaderPrefix.size());
  return key;
}

Signal<Rows> nav_rows_signal(std::shared_ptr<NavShared> shared) {
  auto rows = Signal<Rows>::create({});
  bind_effect<Rows>([shared] { return nav_section_rows(nav_group_destinations(*shared)); },
                    [rows](const Rows& now) { rows.set(now); }, std::nullopt);
  return rows;
}

Signal<sources::KeySet> nav_expanded_headers(Signal<Rows> rows, std::function<sources::KeySet()> collapsed) {
  auto expanded = Signal<sources::KeySet>::create({});
  bind_effect<sources::KeySet>(
      [rows, collapsed = std::move(collapsed)] {
        const sources::KeySet closed = collapsed ? collapsed() : sources::KeySet();
        sources::KeySet open;
        for (const NavRow& row : rows.get())
          if (is_header(row) && !closed.contains(std::string(nav_header_section(row.key)))) open.insert(row.key);
        return open;
      },
      [expanded](const sources::KeySet& now) { expanded.set_if_changed(now); }, std::nullopt);
  return expanded;
}

AnyPiece nav_tree_sidebar(NavSidebarSelection selection, std::function<sources::KeySet()> collapsed,
                          std::function<void(const std::string&, bool)> on_section_toggle) {
  const Signal<Rows> rows = nav_rows_signal(selection.shared);
  const Signal<sources::KeySet> expanded = nav_expanded_headers(rows, std::move(collapsed));

  structure::TreePiece<NavRow> tree(
      rows_of(rows), [](const NavRow& row) { return row.key; },
      [](const NavRow& row) { return row.parent_key; }, row_cell(selection.progress));
  tree.title = [](const NavRow& row) { return row.title; };
  tree.expandable = is_header;
  tree.expanded = sources::key_set_binding_signal(expanded);
  // The tree has already recorded the flag in the expanded set.
  tree.on_expand = [toggle = std::move(on_section_toggle)](const NavRow& row, bool open) {
    if (!is_header(row) || !row.key.starts_with(kHeaderPrefix) || !toggle) return;
    toggle(std::string(nav_header_section(row.key)), open);
  };
  tree.context_menu = [](const NavRow& row) { return row.menu; };
  tree.selection = [current = selection.current_key] {
    return std::vector<std::string>{"item:" + current()};
  };
  tree.on_select = [selection](const std::vector<NavRow>& chosen) {
    for (const NavRow& row : chosen) choose(selection, row);
  };
  return dress(std::move(tree)).id("nav_sections");
}

AnyPiece nav_reorder_sidebar(NavSidebarSelection selection, NavEditRules rules) {
  const Signal<Rows> rows = nav_rows_signal(selection.shared);
  const orv_core::list::ReorderHandler guard = nav_edit_guard(selection.shared, rules);

  structure::List<NavRow, std::string> list(rows_of(rows), [](const NavRow& row) { return row.key; },
                                            with_row_menu(row_cell(selection.progress)));
  const auto row_at = [rows](const std::string& key) -> std::optional<NavRow> {
    for (const NavRow& row : rows.get_untracked())
      if (row.key == key) return row;
    return std::nullopt;
  };
  list.on_activate = [selection, row_at](const std::string& key) {
    if (auto row = row_at(key)) choose(selection, *row);
  };
  list.on_tap = list.on_activate;
  // The row of the route shown is the selected one, however the route was
  // opened; a route that has no row selects none.
  list.selected_rows = [rows, current = selection.current_key] {
    const std::string key = "item:" + current();
    const Rows shown = rows.get();
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (shown[i].key == key) return std::vector<std::uint64_t>{i};
    return std::vector<std::uint64_t>{};
  };
  // The check only answers whether the rules allow the move: the list asks
  // it on every step of a drag. The move itself tells the application, and
  // the rows come back rearranged through the destinations.
  list.reorder = nav_sidebar_moves(rows, std::move(rules));
  // Automation reorders go through the rules too, and see their refusal texts.
  struct GuardedList {
    structure::List<NavRow, std::string> list;
    orv_core::list::ReorderHandler guard;
    NodeId build(BuildCtx ctx) && {
      const NodeId node = std::move(list).build(ctx);
      orv_core::list::register_reorder_handler(node, guard);
      orv_reactive::Scope::current().on_cleanup([node] { orv_core::list::register_reorder_handler(node, nullptr); });
      return node;
    }
  };
  return decorators::expand(2)(dress(GuardedList{std::move(list), guard}).id("nav_reorder_list"));
}

}  // namespace orv_pieces::nav

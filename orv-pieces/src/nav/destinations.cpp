/*
 * Flattens declared navigation items, single destinations and groups computed on demand, into
 * parallel columns, and derives from them what a sidebar needs: section rows, row positions,
 * progress and changed rows. NavShared holds the items and the page builders;
 * nav_group_destinations calls the groups and stores their members' builders there, so it has to
 * run before nav_page_for_route can find a group's page. Columns are matched by index, so position
 * i names the same destination in each of them.
 */
#include "orv/pieces/nav/destinations.hpp"

#include <cmath>

#include "orv/pieces/node_building.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_pieces::nav {

namespace {

// The visitor returns true to stop the walk. Groups are called untracked, so an effect that looks
// up a key does not come to depend on what the groups read.
template <class F>
void for_each_destination(const NavItems& items, F visit) {
  for (const NavItem& item : items.items()) {
    if (const auto* destination = std::get_if<NavDestination>(&item)) {
      if (visit(*destination)) return;
    } else {
      const std::vector<NavDestination> members =
          orv_reactive::untrack([&] { return std::get<NavGroup>(item)(); });
      for (const NavDestination& member : members)
        if (visit(member)) return;
    }
  }
}

// Pushes exactly one value to each column, empty or not; skipping one would shift the later rows
// of that column against the routes. Titles and glyphs are read with get(), so a tracking caller
// follows their changes. An empty glyph text counts as no glyph.
void push_columns(NavColumns& columns, const NavDestination& d) {
  columns.routes.push_back(d.route);
  columns.titles.push_back(d.title.get());
  columns.icons.push_back(d.icon);
  std::optional<std::string> glyph;
  if (d.glyph) {
    std::string text = d.glyph->get();
    if (!text.empty()) glyph = std::move(text);
  }
  columns.glyphs.push_back(std::move(glyph));
  columns.second_icons.push_back(d.second_icon);
  columns.second_icon_tints.push_back(d.second_icon_tint);
  columns.section_titles.push_back(d.section ? std::optional(d.section->title.get()) : std::nullopt);
  columns.section_ids.push_back(d.section ? d.section->id : std::nullopt);
  columns.icon_tints.push_back(d.icon_tint);
  columns.menus.push_back(d.menu);
}

// An empty page: a bare layout node.
struct EmptyPage {
  NodeId build(BuildCtx ctx) && { return build_layout_node(ctx, orv_core::layout::first_child_layout()); }
};

}  // namespace

bool NavItems::contains_key(const RouteKey& key) const {
  bool found = false;
  // The assignment is also the visitor's answer: the walk ends at the first flagged match, while a
  // match without page_flag lets it go on to a later duplicate.
  for_each_destination(*this, [&](const NavDestination& d) { return found = d.page_flag && d.route == key; });
  return found;
}

// A single destination falls back to its plain title, but a group member does not: its match
// without a page title ends the search of that group and moves on to the next item. Returns
// nullopt when nothing answers.
std::optional<TextSource> NavItems::find_by_key(const RouteKey& key) const {
  for (const NavItem& item : items_) {
    if (const auto* d = std::get_if<NavDestination>(&item)) {
      if (d->route == key) return d->page_title ? *d->page_title : d->title;
      continue;
    }
    std::vector<NavDestination> members = orv_reactive::untrack([&] { return std::get<NavGroup>(item)(); });
    for (NavDestination& member : members) {
      if (member.route != key) continue;
      // A member without a page title lets a later entry answer.
      if (member.page_title) return std::move(*member.page_title);
      break;
    }
  }
  return std::nullopt;
}

// Moves the builders of single destinations out of the items before these are stored, so the
// copies in items have no page. Group members are not known yet; nav_group_destinations collects
// theirs.
NavShared::NavShared(std::vector<NavItem> declared, std::optional<PageBuilder> screen)
    : screen(std::move(screen)) {
  for (NavItem& item : declared)
    if (auto* d = std::get_if<NavDestination>(&item); d && d->page)
      page_builders[d->route] = std::exchange(d->page, nullptr);  // a later one wins
  items = NavItems(std::move(declared));
}

// Groups are called with the caller's tracking, so an effect running this runs again when a
// group's sources change. Members' builders are added or replaced here, not removed.
NavColumns nav_group_destinations(NavShared& shared) {
  NavColumns columns;
  for (const NavItem& item : shared.items.items()) {
    if (const auto* d = std::get_if<NavDestination>(&item)) {
      push_columns(columns, *d);
      continue;
    }
    for (const NavDestination& member : std::get<NavGroup>(item)()) {
      if (member.page) shared.group_page_builders[member.route] = member.page;
      push_columns(columns, member);
    }
  }
  return columns;
}

NavColumns nav_group_destinations_untracked(NavShared& shared) {
  return orv_reactive::untrack([&] { return nav_group_destinations(shared); });
}

// Puts a header row before each destination that starts a section; it and those after it get that
// header as parent until the next one. Routes a and b, with a section of id s starting at a, give
// header:s, item:a, item:b. Without an id the header key uses the route: header:a.
std::vector<NavRow> nav_section_rows(NavColumns c) {
  std::vector<NavRow> rows;
  rows.reserve(c.routes.size());
  std::optional<std::string> parent;
  for (std::size_t i = 0; i < c.routes.size(); ++i) {
    if (c.section_titles[i]) {
      NavRow header;
      header.key = "header:" + c.section_ids[i].value_or(c.routes[i]);
      header.title = std::move(*c.section_titles[i]);
      header.section_id = c.section_ids[i];
      parent = header.key;
      rows.push_back(std::move(header));
    }
    NavRow row;
    row.route = c.routes[i];
    row.key = "item:" + c.routes[i];
    row.title = std::move(c.titles[i]);
    row.menu = std::move(c.menus[i]);
    row.parent_key = parent;
    row.icon = std::move(c.icons[i]);
    row.glyph = std::move(c.glyphs[i]);
    row.second_icon = std::move(c.second_icons[i]);
    row.icon_tint = c.icon_tints[i];
    row.second_icon_tint = c.second_icon_tints[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

NavSectionLayout nav_section_starts(NavColumns columns) {
  NavSectionLayout layout;
  layout.starts.reserve(columns.routes.size());
  for (const auto& title : columns.section_titles) layout.starts.push_back(title.has_value());
  layout.routes = std::move(columns.routes);
  layout.section_ids = std::move(columns.section_ids);
  return layout;
}

// Rebuilds the layout from rows, telling headers by their missing route. The outer optional in
// pending says a header was seen, the inner one holds its id, so a header without an id still
// marks a start. A header with no destination after it is dropped.
NavSectionLayout nav_section_starts_from_rows(const std::vector<NavRow>& rows) {
  NavSectionLayout layout;
  // A header fills the slot; the destination after it takes it.
  std::optional<std::optional<std::string>> pending;
  for (const NavRow& row : rows) {
    if (!row.route) {
      pending = row.section_id;
      continue;
    }
    layout.routes.push_back(*row.route);
    layout.starts.push_back(pending.has_value());
    layout.section_ids.push_back(pending ? *pending : std::nullopt);
    pending.reset();
  }
  return layout;
}

// A single destination's builder wins over a group's for the same route, then comes the shared
// screen builder, then an empty page.
AnyPiece nav_page_for_route(NavShared& shared, const RouteKey& route) {
  SharedPageBuilder from_group;
  if (auto found = shared.group_page_builders.find(route); found != shared.group_page_builders.end())
    from_group = found->second;
  if (auto found = shared.page_builders.find(route); found != shared.page_builders.end())
    return (*found->second)(route);
  if (from_group) return (*from_group)(route);
  if (shared.screen) return (*shared.screen)(route);
  return EmptyPage{};
}

std::optional<std::size_t> nav_route_position(const std::vector<RouteKey>& routes, const RouteKey& route) {
  for (std::size_t i = 0; i < routes.size(); ++i)
    if (routes[i] == route) return i;
  return std::nullopt;
}

// Entries whose route has no row are skipped. A finite fraction is clamped, so 1.7 becomes 1; a
// missing, NaN or infinite one gives an indeterminate row.
std::vector<RowProgress> nav_row_progress(
    const std::vector<std::pair<RouteKey, std::optional<double>>>& entries,
    const std::vector<RouteKey>& routes) {
  std::vector<RowProgress> out;
  for (const auto& [route, fraction] : entries) {
    const auto position = nav_route_position(routes, route);
    if (!position) continue;
    if (fraction && std::isfinite(*fraction))
      out.push_back({*position, true, std::fmin(1.0, std::fmax(0.0, *fraction))});
    else
      out.push_back({*position, false, 0});
  }
  return out;
}

// Compares what a row draws; routes, sections and menus are left out. The index must be valid in
// both sets of columns.
bool nav_row_display_differs(const NavColumns& a, const NavColumns& b, std::size_t i) {
  return a.titles[i] != b.titles[i] || a.icons[i] != b.icons[i] || a.glyphs[i] != b.glyphs[i] ||
         a.second_icons[i] != b.second_icons[i] || a.icon_tints[i] != b.icon_tints[i] ||
         a.second_icon_tints[i] != b.second_icon_tints[i];
}

// Checks rows from begin up to but not including end, and returns absolute positions: with begin
// 2, a change in row 3 gives 3, not 1.
std::vector<std::size_t> nav_changed_rows(const NavColumns& before, const NavColumns& after,
                                          std::size_t begin, std::size_t end) {
  std::vector<std::size_t> changed;
  for (std::size_t i = begin; i < end; ++i)
    if (nav_row_display_differs(before, after, i)) changed.push_back(i);
  return changed;
}

}  // namespace orv_pieces::nav

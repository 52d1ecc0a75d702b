#pragma once
// The destinations of a navigation piece and what the sidebar, the
// navigation menu and the page stack derive from them. Destinations are
// declared in order; a dynamic group stands for the destinations its
// callable yields each time it is asked, so a group's signals are tracked by
// whoever flattens the list.
//
// A route is known here by its key, the application's path text for it: two
// routes are the same destination when their keys are equal.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "orv/core/menu/menu_item.hpp"
#include "orv/pieces/nav/rearrange_rules.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/spec/color/color_ref.hpp"

namespace orv_pieces::nav {

using orv_spec::ColorRef;
using sources::TextSource;
using PageBuilder = std::function<AnyPiece(const RouteKey& route)>;
using SharedPageBuilder = std::shared_ptr<const PageBuilder>;

struct NavSection {
  std::optional<std::string> id;
  TextSource title;
};

struct NavDestination {
  RouteKey route;
  orv_core::menu::MenuItems menu;  // the destination's context menu
  TextSource title;
  std::optional<std::string> icon;
  std::optional<std::string> second_icon;
  std::optional<TextSource> page_title;  // the title when absent
  std::optional<TextSource> glyph;       // an empty text counts as absent
  std::optional<NavSection> section;     // present: a section opens here
  std::optional<ColorRef> icon_tint;
  std::optional<ColorRef> second_icon_tint;
  SharedPageBuilder page;  // builds this destination's page instead of the screen
  bool page_flag = true;   // only flagged destinations count as pages by key
};

using NavGroup = std::function<std::vector<NavDestination>()>;
using NavItem = std::variant<NavDestination, NavGroup>;

class NavItems {
 public:
  NavItems() = default;
  explicit NavItems(std::vector<NavItem> items) : items_(std::move(items)) {}

  const std::vector<NavItem>& items() const { return items_; }
  // Whether a flagged destination (or group member) has the key; groups are
  // asked untracked.
  bool contains_key(const RouteKey& key) const;
  // The page title of the first destination with the key: its page title,
  // else its title; a group member without page title answers nothing.
  std::optional<TextSource> find_by_key(const RouteKey& key) const;

 private:
  std::vector<NavItem> items_;
};

// The build state of one navigation piece the effects and handlers share.
struct NavShared {
  NavItems items;
  std::unordered_map<RouteKey, SharedPageBuilder> page_builders;
  // Filled while flattening, from the members of dynamic groups.
  std::unordered_map<RouteKey, SharedPageBuilder> group_page_builders;
  std::optional<PageBuilder> screen;

  // Takes the page builders out of the declared destinations.
  explicit NavShared(std::vector<NavItem> declared, std::optional<PageBuilder> screen = std::nullopt);
};

// The flattened destinations, one entry per destination in every column.
struct NavColumns {
  std::vector<RouteKey> routes;
  std::vector<std::string> titles;
  std::vector<std::optional<std::string>> icons;
  std::vector<std::optional<std::string>> glyphs;
  std::vector<std::optional<std::string>> second_icons;
  std::vector<std::optional<ColorRef>> second_icon_tints;
  std::vector<std::optional<std::string>> section_titles;
  std::vector<std::optional<std::string>> section_ids;
  std::vector<std::optional<ColorRef>> icon_tints;
  std::vector<orv_core::menu::MenuItems> menus;
  bool operator==(const NavColumns&) const = default;
};

struct NavRow {
  std::optional<RouteKey> route;  // none: a section header
  std::string key;                // "header:…" or "item:…"
  std::string title;
  orv_core::menu::MenuItems menu;
  std::optional<std::string> parent_key;
  std::optional<std::string> section_id;
  std::optional<std::string> icon;
  std::optional<std::string> glyph;
  std::optional<std::string> second_icon;
  std::optional<ColorRef> icon_tint;
  std::optional<ColorRef> second_icon_tint;
  bool operator==(const NavRow&) const = default;
};

// Reads titles, glyphs, section titles and groups tracked; stores the page
// builders that group members carry.
NavColumns nav_group_destinations(NavShared& shared);
NavColumns nav_group_destinations_untracked(NavShared& shared);
std::vector<NavRow> nav_section_rows(NavColumns columns);
NavSectionLayout nav_section_starts(NavColumns columns);
NavSectionLayout nav_section_starts_from_rows(const std::vector<NavRow>& rows);
// The page builder for the route (its own, a group member's, else the
// screen), or an empty page.
AnyPiece nav_page_for_route(NavShared& shared, const RouteKey& route);
// The first position of the route among the routes.
std::optional<std::size_t> nav_route_position(const std::vector<RouteKey>& routes, const RouteKey& route);

struct RowProgress {
  std::size_t position;
  bool determinate;
  double fraction;  // 0 to 1; 0 when indeterminate
  bool operator==(const RowProgress&) const = default;
};
std::vector<RowProgress> nav_row_progress(
    const std::vector<std::pair<RouteKey, std::optional<double>>>& entries,
    const std::vector<RouteKey>& routes);

// Whether destination `i` shows differently (title, icons, glyph, tints).
bool nav_row_display_differs(const NavColumns& before, const NavColumns& after, std::size_t i);
std::vector<std::size_t> nav_changed_rows(const NavColumns& before, const NavColumns& after,
                                          std::size_t begin, std::size_t end);

}  // namespace orv_pieces::nav

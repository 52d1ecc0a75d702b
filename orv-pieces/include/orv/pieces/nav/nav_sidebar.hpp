#pragma once
// The two composed sidebars a navigation shows instead of its native menu:
// a tree whose section headers expand and collapse, and a list whose rows
// the user drags into another order or another section. Both show the
// sidebar rows (destination rows with a header row before each section),
// which an effect keeps in a signal, written only when the rows change.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orv/pieces/nav/destinations.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/key_set_source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {

// What a sidebar row's selection does in its navigation.
struct NavSidebarSelection {
  std::shared_ptr<NavShared> shared;
  std::function<void(const RouteKey&)> open;  // makes the route the current one
  std::function<void()> on_select;
  std::function<RouteKey()> current_key;  // read tracked
  // The progress marks destination rows show over their icons.
  std::function<std::vector<std::pair<RouteKey, std::optional<double>>>()> progress;
};

// The section id a header row's key names: the key without its "header:"
// prefix, or the whole key when it has none.
std::string_view nav_header_section(std::string_view key);

// A signal of the sidebar rows and the effect that keeps it current,
// following titles, glyphs, section titles and groups.
orv_reactive::Signal<std::vector<NavRow>> nav_rows_signal(std::shared_ptr<NavShared> shared);

// The keys of the header rows whose section `collapsed` (read tracked) does
// not list, kept current by an effect.
orv_reactive::Signal<sources::KeySet> nav_expanded_headers(orv_reactive::Signal<std::vector<NavRow>> rows,
                                                           std::function<sources::KeySet()> collapsed);

// The tree sidebar ("nav_sections"). A header expanded or collapsed by the
// user is told to `on_section_toggle` with its section id.
AnyPiece nav_tree_sidebar(NavSidebarSelection selection, std::function<sources::KeySet()> collapsed,
                          std::function<void(const std::string&, bool)> on_section_toggle);

// The reorderable list sidebar ("nav_reorder_list"), its moves checked by the
// rules; a refused move reports the rule's text.
AnyPiece nav_reorder_sidebar(NavSidebarSelection selection, NavEditRules rules);

}  // namespace orv_pieces::nav

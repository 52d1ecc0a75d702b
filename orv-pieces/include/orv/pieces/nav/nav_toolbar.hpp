#pragma once
// Toolbar scopes around the content a navigation builds: every toolbar item
// registered while a scope is open belongs to its node and placement, and a
// page's own items (with the sidebar toggle first) are installed inside one.
// The scope is closed on every way out of a build.

#include <cstdint>
#include <functional>
#include <vector>

#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/toolbar/toolbar_entries.hpp"

namespace orv_pieces::nav {

// Placements of the navigation's scopes: pieces hosted in the toolbar, and
// toolbar content.
inline constexpr std::uint8_t kToolbarHosted = 2;
inline constexpr std::uint8_t kToolbarContent = 3;

using PieceSource = std::function<AnyPiece()>;

// Builds what `piece` answers, expanded to fill, under ctx.parent.
NodeId toolbar_scoped_build(NodeId owner, std::uint8_t placement, const PieceSource& piece, BuildCtx ctx,
                            orv_core::toolbar::Showing showing = nullptr);
// The same without the expansion.
void toolbar_scoped_build_plain(NodeId owner, std::uint8_t placement, const PieceSource& piece, BuildCtx ctx,
                                orv_core::toolbar::Showing showing = nullptr);
// Toolbar content: a given piece, expanded, under ctx.parent.
void toolbar_scoped_build_content(NodeId owner, AnyPiece piece, BuildCtx ctx);

struct NavToolbar {
  std::vector<toolbar::ToolbarEntry> items;
  bool sidebar_toggle = false;
  NodeId owner;                        // whose items they are
  std::function<void()> toggle_sidebar;  // what the toggle does
};

// Installs the page's items, the sidebar toggle first where the backend has
// a toolbar, inside a scope for `scope_node`.
void nav_toolbar_install(NodeId scope_node, std::uint8_t placement, orv_core::toolbar::Showing showing,
                         NavToolbar declaration);

}  // namespace orv_pieces::nav

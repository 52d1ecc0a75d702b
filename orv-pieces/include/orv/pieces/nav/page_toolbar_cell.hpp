#pragma once
// Content a navigation builds again later (a show piece's other view after
// its condition flips) must register its toolbar items where the first build
// did. The first build records the toolbar scope it ran in; later builds
// re-enter that scope: same owner, window, placement and condition.

#include <cstdint>
#include <memory>
#include <optional>

#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/nav/nav_split_container.hpp"
#include "orv/pieces/nav/nav_toolbar.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::nav {

struct ToolbarSnapshot {
  NodeId window;
  orv_core::toolbar::Showing showing;
  std::optional<NodeId> owner;  // none: no scope was open
  std::uint8_t placement = 0;
};

// The innermost toolbar scope, or the window alone when none is open.
ToolbarSnapshot toolbar_snapshot();

// Shared by a show piece and its view builders; holds the latest snapshot.
using PageToolbarCell = std::shared_ptr<std::optional<ToolbarSnapshot>>;

// Builds inside the recorded scope when it names an owner, else in whatever
// scope is current.
NodeId toolbar_cell_build(const PageToolbarCell& cell, const PieceSource& piece, BuildCtx ctx);
NodeId toolbar_cell_build(const PageToolbarCell& cell, const NavSplitDeclaration& split, BuildCtx ctx);

// A destination's page content that switches between two views.
struct NavShowDeclaration {
  orv_reactive::Signal<bool> wide;  // set from the page's width reports
  double width_threshold = 0;
  containers::ShowPiece::Condition condition;
  PieceSource view;
  std::optional<PieceSource> else_view;
};

// Watches the width of ctx.parent, records the current toolbar scope and
// builds the show piece, whose views build through the recorded scope.
NodeId nav_show_build(NavShowDeclaration declaration, BuildCtx ctx);

}  // namespace orv_pieces::nav

#pragma once
// The two-pane container of a navigation: a first pane of a preferred width
// (half of what the gap leaves without one) and a second pane filling the
// rest, lined up with the window's chrome where that leaves both panes their
// room, and laid out again when the chrome changes.

#include <optional>

#include "orv/pieces/nav/nav_toolbar.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces::nav {

// Held by value and built as often as its caller asks: the panes are
// builders, not built pieces.
struct NavSplitDeclaration {
  PieceSource first;
  PieceSource second;
  std::optional<double> preferred_width;  // of the first pane
  double gap = 1;
};

// Builds the container under ctx.parent, the first pane, then the second.
NodeId nav_split_container(const NavSplitDeclaration& declaration, BuildCtx ctx);

}  // namespace orv_pieces::nav

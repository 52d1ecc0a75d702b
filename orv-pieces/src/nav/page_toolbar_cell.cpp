/*
 * Remembers the toolbar scope in force when a conditional view is declared and reopens it whenever
 * the view is built. nav_show_build stores a snapshot in a shared cell, the show piece's views
 * build through that cell, and build_in_cell_scope turns the snapshot back into a scope guard.
 */
#include "orv/pieces/nav/page_toolbar_cell.hpp"

#include <utility>

#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/pieces/nav/nav_page.hpp"

namespace orv_pieces::nav {

namespace core = orv_core::toolbar;

namespace {

template <class Build>
NodeId build_in_cell_scope(const PageToolbarCell& cell, const Build& build) {
  const std::optional<ToolbarSnapshot> entry = *cell;  // a copy: the build may refill the cell
  // With an empty cell, or a snapshot without an owner, the build runs in whatever scope is
  // current.
  if (!entry || !entry->owner) return build();
  const core::ToolbarScopeGuard scope(core::ToolbarScope{*entry->owner, entry->window, nullptr, entry->showing,
                                                         entry->placement});
  return build();
}

// A view of the show piece, built through the cell.
struct CellView {
  PageToolbarCell cell;
  PieceSource view;
  NodeId build(BuildCtx ctx) && { return toolbar_cell_build(cell, view, ctx); }
};

}  // namespace

ToolbarSnapshot toolbar_snapshot() {
  const auto [open, node] = core::toolbar_scope_node();
  ToolbarSnapshot snapshot{core::toolbar_scope_window(), core::toolbar_scope_showing(), std::nullopt,
                           core::toolbar_scope_style()};
  // The owner is set only when a scope is open, so a missing owner later means there is no scope
  // to reopen.
  if (open) snapshot.owner = node;
  return snapshot;
}

NodeId toolbar_cell_build(const PageToolbarCell& cell, const PieceSource& piece, BuildCtx ctx) {
  return build_in_cell_scope(cell, [&] { return piece().build(ctx); });
}

NodeId toolbar_cell_build(const PageToolbarCell& cell, const NavSplitDeclaration& split, BuildCtx ctx) {
  return build_in_cell_scope(cell, [&] { return nav_split_container(split, ctx); });
}

NodeId nav_show_build(NavShowDeclaration declaration, BuildCtx ctx) {
  nav_page_width_watch(ctx.parent, declaration.wide, declaration.width_threshold);
  // Taken now because a view may be built long after this call, when the surrounding scope has
  // ended.
  const auto cell = std::make_shared<std::optional<ToolbarSnapshot>>(toolbar_snapshot());
  const auto through_cell = [cell](PieceSource view) -> containers::ShowPiece::View {
    // The view is copied, not moved, so it can be built again each time the condition brings it
    // back.
    return [cell, view = std::move(view)]() -> AnyPiece { return CellView{cell, view}; };
  };
  containers::ShowPiece show = containers::ShowPiece::when(std::move(declaration.condition),
                                                           through_cell(std::move(declaration.view)));
  if (declaration.else_view) show.else_view = through_cell(std::move(*declaration.else_view));
  return std::move(show).build(ctx);
}

}  // namespace orv_pieces::nav

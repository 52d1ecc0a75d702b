/*
 * Builds pieces, or installs toolbar entries, inside a toolbar scope that names an owner node, the
 * current window, a placement and a trigger for showing. Each function holds the scope guard until
 * it returns, so the work must finish within the call to count as the owner's.
 */
#include "orv/pieces/nav/nav_toolbar.hpp"

#include <utility>

#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/runtime_access.hpp"

namespace orv_pieces::nav {

namespace core = orv_core::toolbar;

namespace {

core::ToolbarScope scope_for(NodeId owner, std::uint8_t placement, core::Showing showing) {
  return core::ToolbarScope{owner, core::current_window(), nullptr, std::move(showing), placement};
}

constexpr std::uint8_t kBothAxes = 2;

}  // namespace

// The piece is both made and built under the guard, so toolbar reads in either step see this
// scope.
NodeId toolbar_scoped_build(NodeId owner, std::uint8_t placement, const PieceSource& piece, BuildCtx ctx,
                            core::Showing showing) {
  const core::ToolbarScopeGuard scope(scope_for(owner, placement, std::move(showing)));
  return decorators::expand(kBothAxes)(piece()).build(ctx);
}

void toolbar_scoped_build_plain(NodeId owner, std::uint8_t placement, const PieceSource& piece, BuildCtx ctx,
                                core::Showing showing) {
  const core::ToolbarScopeGuard scope(scope_for(owner, placement, std::move(showing)));
  piece().build(ctx);
}

// Takes a piece that already exists, so only its build runs in the scope, which carries no
// trigger.
void toolbar_scoped_build_content(NodeId owner, AnyPiece piece, BuildCtx ctx) {
  const core::ToolbarScopeGuard scope(scope_for(owner, kToolbarContent, nullptr));
  decorators::expand(kBothAxes)(std::move(piece)).build(ctx);
}

void nav_toolbar_install(NodeId scope_node, std::uint8_t placement, core::Showing showing, NavToolbar declaration) {
  const core::ToolbarScopeGuard scope(scope_for(scope_node, placement, std::move(showing)));
  std::vector<toolbar::ToolbarEntry> entries;
  // The toggle goes ahead of the declared items, and is left out where the backend has no toolbar
  // support.
  if (declaration.sidebar_toggle && backend_capability_by_ref(orv_core::Cap::Toolbar) != orv_core::Support::Unsupported)
    entries.push_back(toolbar::sidebar_toggle_item(std::move(declaration.toggle_sidebar)));
  for (toolbar::ToolbarEntry& entry : declaration.items) entries.push_back(std::move(entry));
  if (!entries.empty()) toolbar::toolbar_install(declaration.owner, std::move(entries));
}

}  // namespace orv_pieces::nav

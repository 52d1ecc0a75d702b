/*
 * Builds one split layout node with its two optional pieces as children, first before second, then
 * ties its relayout to chrome changes of the window that was current when the build began.
 */
#include "orv/pieces/nav/nav_split_container.hpp"

#include <memory>

#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/pieces/nav/nav_page.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::nav {

NodeId nav_split_container(const NavSplitDeclaration& declaration, BuildCtx ctx) {
  const NodeId window = orv_core::toolbar::current_window();
  const NodeId node = build_layout_node(
      ctx, std::make_shared<NavSplitLayout>(NavSplitState{declaration.preferred_width, declaration.gap, window}));
  if (declaration.first) declaration.first().build({node});
  if (declaration.second) declaration.second().build({node});
  relayout_on_chrome_change(node, window);
  return node;
}

}  // namespace orv_pieces::nav

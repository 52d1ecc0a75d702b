#include "orv/pieces/node_building.hpp"

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"

namespace orv_pieces {

NodeId build_native_node(const BuildCtx& ctx, std::string_view kind, orv_core::tree::AnyValue props,
                         orv_core::layout::LayoutTraits traits) {
  namespace shell = orv_core::shell;
  const NodeId node = shell::tree_create_native_node_with_layout(
      kind, std::move(props), orv_core::layout::native_leaf_layout(), traits, false);
  shell::after_backend_call();
  shell::backend_append_child(ctx.parent, node);
  return node;
}

}  // namespace orv_pieces

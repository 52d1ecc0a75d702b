/*
 * Creates native and layout nodes through the shell and attaches each to the parent in the build
 * context. Both node kinds go through append, so a returned node is already a child of ctx.parent.
 */
#include "orv/pieces/node_building.hpp"

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"

namespace orv_pieces {

namespace shell = orv_core::shell;

namespace {

// The node argument is evaluated before this body runs, so after_backend_call comes once the node
// has been created and before it is attached.
NodeId append(const BuildCtx& ctx, NodeId node) {
  shell::after_backend_call();
  shell::backend_append_child(ctx.parent, node);
  return node;
}

}  // namespace

NodeId build_native_node(const BuildCtx& ctx, std::string_view kind, orv_core::tree::AnyValue props,
                         LayoutTraits traits) {
  // This form fixes the native leaf layout and passes false for layout_boundary; a caller that
  // needs either to differ uses the longer form.
  return build_native_node_with_layout(ctx, kind, std::move(props),
                                       orv_core::layout::native_leaf_layout(), traits, false);
}

NodeId build_native_node_with_layout(const BuildCtx& ctx, std::string_view kind,
                                     orv_core::tree::AnyValue props, SharedLayout layout,
                                     LayoutTraits traits, bool layout_boundary) {
  return append(ctx, shell::tree_create_native_node_with_layout(kind, std::move(props),
                                                                std::move(layout), traits,
                                                                layout_boundary));
}

NodeId build_layout_node(const BuildCtx& ctx, SharedLayout layout, LayoutTraits traits,
                         bool layout_boundary) {
  return append(ctx, shell::tree_create_layout_node(std::move(layout), traits, layout_boundary));
}

}  // namespace orv_pieces

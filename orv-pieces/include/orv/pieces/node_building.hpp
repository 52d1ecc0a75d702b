#pragma once
// Node creation for piece builds, over the thread's installed tree: the node
// is created under the current scope, the shell catches up with what the
// backend reported, then the node is appended under the build's parent.

#include <string_view>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/any_value.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces {

using orv_core::layout::LayoutTraits;
using orv_core::layout::SharedLayout;

// A native node with the native leaf layout.
NodeId build_native_node(const BuildCtx& ctx, std::string_view kind, orv_core::tree::AnyValue props,
                         LayoutTraits traits = {});
// A native node that lays out its children with `layout`.
NodeId build_native_node_with_layout(const BuildCtx& ctx, std::string_view kind,
                                     orv_core::tree::AnyValue props, SharedLayout layout,
                                     LayoutTraits traits = {}, bool layout_boundary = false);
// An "orv.layout" node: no native view, only a layout behaviour.
NodeId build_layout_node(const BuildCtx& ctx, SharedLayout layout, LayoutTraits traits = {},
                         bool layout_boundary = false);

}  // namespace orv_pieces

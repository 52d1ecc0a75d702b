#pragma once
// How pieces make their nodes: create the node, let the shell deliver what
// creating it queued, then append it under the piece's parent.

#include <functional>
#include <string_view>

#include "orv/core/tree/node_ops.hpp"

namespace orv_core::tree {

// Where a piece's new nodes go. `between_calls` runs after the node is
// created and before it is appended: the shell pumps backend events there,
// with the tree released.
struct BuildSite {
  NodeOps& tree;
  NodeId parent;
  std::function<void()> between_calls;
};

// A non-native node of kind "orv.layout" with no props.
NodeId build_layout_node(const BuildSite& site, SharedLayout layout, LayoutTraits traits,
                         std::uint8_t boundary_flag);
// A native node with the native leaf layout.
NodeId build_native_node(const BuildSite& site, std::string_view kind, AnyValue props,
                         LayoutTraits traits);
NodeId build_native_node_with_layout(const BuildSite& site, std::string_view kind, AnyValue props,
                                     SharedLayout layout, LayoutTraits traits,
                                     std::uint8_t boundary_flag);

}  // namespace orv_core::tree

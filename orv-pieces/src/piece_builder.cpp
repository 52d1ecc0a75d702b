/*
 * Runs a node's hooks once, in order, and links an inner node to a distinct outer one.
 */
#include "orv/pieces/piece_builder.hpp"

#include "orv/core/shell/wrappers.hpp"

namespace orv_pieces {

void run_node_hooks(std::vector<NodeHook>& hooks, NodeId node) {
  for (NodeHook& slot : hooks) {
    NodeHook hook = std::move(slot);
    std::move(hook)(node);
  }
  // Swapping also releases the capacity, which clear() would keep.
  std::vector<NodeHook>().swap(hooks);
}

void link_decorated(NodeId inner, NodeId outer) {
  if (inner != outer) orv_core::shell::tree_link_decorated(inner, outer);
}

}  // namespace orv_pieces

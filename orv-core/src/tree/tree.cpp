// The tree's construction and its arena.

#include "orv/core/tree/tree.hpp"

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "tree/window_root.hpp"

namespace orv_core::tree {

void invalid_node_key(NodeId node) {
  orv::panic(fmt::format("invalid node key: index {} version {}", node.index, node.version));
}

Tree::Tree(std::unique_ptr<Backend> backend, NativeHandle root_view, double width, double height)
    : backend_(std::move(backend)), nodes_(1) {
  TreeNode root = window_root_node();
  root.native_view = root_view;
  root.values.enabled = 0;
  NodeId id = insert_node(std::move(root));
  window_roots_.push_back({id, std::nullopt, width, height});
}

NodeId Tree::insert_node(TreeNode node) {
  // Index 0xFFFFFFFF is the null parent's; handing it out would make a live
  // node indistinguishable from "no parent".
  if (nodes_.next_key().index == 0xFFFFFFFFu) orv::panic("the node arena is full");
  return NodeId::from_key(nodes_.insert(std::move(node)));
}

bool Tree::contains(NodeId node) const { return nodes_.contains(node.key()); }

NodeId Tree::main_root() const {
  if (window_roots_.empty()) orv::panic("no window root");
  return window_roots_.front().root;
}

}  // namespace orv_core::tree

#pragma once
// The replaceable content under a layout node, shared by the conditional
// and the rebuilt pieces: each content is built under a fresh child scope
// of the owner (the scope current at the piece's build), and replacing it
// disposes that scope before the old nodes leave the tree, so the old
// content's effects never see their nodes go.

#include <functional>
#include <optional>

#include "orv/pieces/piece.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::containers {

class ContentSlot {
 public:
  ContentSlot(NodeId node, orv_reactive::Scope owner) : node_(node), owner_(owner) {}

  NodeId node() const { return node_; }
  // Disposes the current content and removes its nodes, then builds `make`'s
  // piece, if any, in its place. Nothing happens once the node is gone.
  void replace(const std::function<std::optional<AnyPiece>()>& make);
  // Disposes the current content and removes its nodes.
  void clear();

 private:
  NodeId node_;
  orv_reactive::Scope owner_;
  std::optional<orv_reactive::Scope> content_;
};

}  // namespace orv_pieces::containers

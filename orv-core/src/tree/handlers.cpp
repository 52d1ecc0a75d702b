// Handler lists and the links that route a native event from the node whose
// view produced it to the node whose piece wants it.

#include <algorithm>

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {
namespace {
// Limits the walk down in native_target, where the starting node counts, and the number of parents
// wrapper_chain collects.
constexpr int kMaxChainNodes = 16;
}

void Tree::add_handler(NodeId id, SharedHandler handler) {
  // A handler for a stale node could never be called and would live as long
  // as the tree.
  if (!contains(id)) return;
  handlers_[id].push_back(std::move(handler));
}

// Returns a copy, so a caller can go through it while handlers are being added.
std::vector<SharedHandler> Tree::handlers(NodeId id) const {
  auto it = handlers_.find(id);
  return it == handlers_.end() ? std::vector<SharedHandler>{} : it->second;
}

std::optional<NodeId> Tree::native_target(NodeId id) const {
  NodeId current = id;
  for (int examined = 0; examined < kMaxChainNodes; ++examined) {
    const TreeNode* n = node(current);
    if (!n) return std::nullopt;
    if (n->native_view) return current;
    // Goes down only where there is no choice: a viewless node with no children, or with two or
    // more, has no single view to stand for it.
    if (n->children.size() != 1) return std::nullopt;
    current = n->children.front();
  }
  return std::nullopt;
}

std::optional<NativeHandle> Tree::view_under(NodeId id) const {
  auto target = native_target(id);
  return target ? node(*target)->native_view : std::nullopt;
}

std::vector<NodeId> Tree::wrapper_chain(NodeId id) const {
  std::vector<NodeId> chain;
  NodeId current = id;
  while (chain.size() < kMaxChainNodes) {
    const TreeNode* n = node(current);
    if (!n) break;
    NodeId parent = n->parent;
    const TreeNode* p = node(parent);
    // Climbs only through viewless parents with a single child, the same nodes native_target
    // passes on its way down. The starting node is not in the chain.
    if (!p || p->native_view || p->children.size() != 1 || parent == current) break;
    chain.push_back(parent);
    current = parent;
  }
  return chain;
}

// Tries the node itself, then the ancestors passed while following links, then the wrappers above
// the last node reached. The first listener found wins.
std::optional<NodeId> Tree::event_target(NodeId id, std::uint8_t kind) const {
  if (listened_kinds_.empty()) return std::nullopt;
  auto listens = [&](NodeId n) {
    auto it = listened_kinds_.find(n);
    return it != listened_kinds_.end() &&
           std::find(it->second.begin(), it->second.end(), kind) != it->second.end();
  };
  if (listens(id)) return id;

  NodeId final_node = id;
  NodeId from = id;
  auto link = links_.find(from);
  while (link != links_.end()) {
    NodeId wanted = link->second;
    NodeId last = from;
    bool reached = false;
    // The comparison with last stops the climb at a node that is its own parent.
    for (const TreeNode* n = node(from); n && !n->parent.is_null() && n->parent != last;) {
      NodeId q = n->parent;
      if (listens(q)) return q;
      last = q;
      if (q == wanted) {
        reached = true;
        break;
      }
      n = node(q);
    }
    // The link names a node that is not an ancestor, so following links ends and the wrapper
    // search starts from the topmost node reached. Links are followed only upwards, which keeps a
    // cycle among them from looping for ever.
    if (!reached) {
      final_node = last;
      break;
    }
    final_node = wanted;
    from = wanted;
    link = links_.find(from);
  }
  for (NodeId wrapper : wrapper_chain(final_node))
    if (listens(wrapper)) return wrapper;
  return std::nullopt;
}

void Tree::link_decorated(NodeId inner, NodeId outer) {
  if (inner != outer) links_[inner] = outer;
}

void Tree::set_redirect(NodeId id, NodeId target) {
  if (id == target) return;
  redirects_[id] = target;
  // The link runs the other way from the redirect, so an event from the target can climb back to
  // id. It replaces any link the target already had.
  links_[target] = id;
}

NodeId Tree::redirect_target(NodeId id) const {
  auto it = redirects_.find(id);
  // A redirect to a node that is gone counts as none.
  return it != redirects_.end() && contains(it->second) ? it->second : id;
}

void Tree::mark_cell_target(NodeId id) {
  for (NodeId current = id; const TreeNode* n = node(current); current = n->parent) {
    if (n->kind == "orv.list_cell") {
      // The nearest enclosing cell is used, which may be the node itself; a later call for the
      // same cell replaces its target.
      cell_targets_[current] = id;
      return;
    }
    if (n->parent.is_null()) return;
  }
}

void Tree::note_cell_reuse(NodeId, std::uint8_t, const AnyValue&) {}

}  // namespace orv_core::tree

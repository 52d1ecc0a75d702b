// Per-subtree layout directions pushed to native views, drag axes, and
// where a node lies inside one of its ancestors.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

void Tree::set_drag_axis(NodeId id, std::uint8_t axis) {
  // The shell's recognisers decide a pan's axis from what it records.
  if (hooks_.drag_axis_set) hooks_.drag_axis_set(id, axis);
  if (auto view = view_under(id)) backend_->set_drag_axis(*view, id, axis);
}

std::optional<std::pair<double, double>> Tree::offset_in_ancestor(NodeId id, NodeId ancestor) const {
  // A frame is relative to the nearest native ancestor, so origins add up
  // along the native ancestors.
  auto absolute = [this](NodeId from, std::vector<NodeId>* chain) -> std::optional<std::pair<double, double>> {
    const TreeNode* n = node(from);
    if (!n || !n->frame) return std::nullopt;
    double x = n->frame->x, y = n->frame->y;
    for (NodeId current = n->parent; const TreeNode* a = node(current); current = a->parent) {
      if (chain) chain->push_back(current);
      if (a->native_view && a->frame) {
        x += a->frame->x;
        y += a->frame->y;
      }
      if (a->parent == current) break;
    }
    return std::pair{x, y};
  };
  std::vector<NodeId> chain;
  auto own = absolute(id, &chain);
  if (!own || std::find(chain.begin(), chain.end(), ancestor) == chain.end()) return std::nullopt;
  auto base = absolute(ancestor, nullptr);
  if (!base) return std::nullopt;
  return std::pair{own->first - base->first, own->second - base->second};
}

bool Tree::is_rtl(NodeId id) const {
  bool fallback = default_rtl();
  if (direction_overrides_.empty()) return fallback;
  NodeId current = id;
  while (const TreeNode* n = node(current)) {
    if (auto it = direction_overrides_.find(current); it != direction_overrides_.end())
      return it->second == 1;
    if (node(n->parent)) {
      current = n->parent;
    } else if (auto owner = cell_root_owner(current)) {
      current = *owner;
    } else {
      break;
    }
  }
  return fallback;
}

void Tree::apply_direction(NodeId id, bool right_to_left) {
  bool fallback = default_rtl();
  auto byte = static_cast<std::uint8_t>(right_to_left);
  auto it = applied_directions_.find(id);
  if (it != applied_directions_.end() ? it->second == byte : right_to_left == fallback) return;
  if (right_to_left == fallback)
    applied_directions_.erase(id);
  else
    applied_directions_[id] = byte;
  if (const TreeNode* n = node(id); n && n->native_view)
    backend_->set_flow_direction(*n->native_view, n->kind, right_to_left);
}

void Tree::set_layout_direction(NodeId id, std::uint8_t direction) {
  if (!node(id)) return;
  if (direction == 2) {
    if (direction_overrides_.erase(id) == 0) return;
  } else {
    auto byte = static_cast<std::uint8_t>(direction != 0);
    auto [it, inserted] = direction_overrides_.try_emplace(id, byte);
    if (!inserted && it->second == byte) return;
    it->second = byte;
  }
  // List and tree-piece cells are detached roots, so the walk reaches them
  // through their owner's cell records rather than through children. Each
  // node takes its parent's (or owner's) direction unless it has its own,
  // so no node walks up to the root again.
  std::vector<std::pair<NodeId, bool>> pending{{id, is_rtl(id)}};
  while (!pending.empty()) {
    auto [current, inherited] = pending.back();
    pending.pop_back();
    const TreeNode* n = node(current);
    if (!n) continue;
    const auto own = direction_overrides_.find(current);
    const bool right_to_left = own != direction_overrides_.end() ? own->second == 1 : inherited;
    apply_direction(current, right_to_left);
    for (NodeId child : n->children) pending.emplace_back(child, right_to_left);
    if (auto list = list_entries_.find(current); list != list_entries_.end())
      for (const auto& [handle, record] : list->second.cells) pending.emplace_back(record.cell, right_to_left);
    if (auto piece = tree_entries_.find(current); piece != tree_entries_.end())
      for (const auto& [handle, record] : piece->second.cells) pending.emplace_back(record.cell, right_to_left);
  }
  invalidate_layout(id);
}

}  // namespace orv_core::tree

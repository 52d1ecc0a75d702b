// LayoutCx: the operations a behaviour uses, forwarded to the layout pass
// and to the node's native view.

#include "orv/core/layout/layout_cx.hpp"

#include "orv/core/layout/layout_pass.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::layout {

Size LayoutCx::measure_child(NodeId child, Proposal proposal) {
  return LayoutPass::measure_node(tree, child, proposal);
}

void LayoutCx::place_child(NodeId child, Rect rect) {
  if (right_to_left) rect.x = width - rect.x - rect.width;
  place_child_unmirrored(child, rect);
}

void LayoutCx::place_child_unmirrored(NodeId child, Rect rect) {
  LayoutPass::place_node(tree, child, rect, origin_x, origin_y, false, this);
}

LayoutTraits LayoutCx::child_traits(NodeId child) const {
  const tree::TreeNode* n = tree.node(child);
  return n ? n->layout_traits : LayoutTraits{};
}

std::vector<NodeId> LayoutCx::child_children(NodeId child) const {
  const tree::TreeNode* n = tree.node(child);
  return n ? n->children : std::vector<NodeId>{};
}

Size LayoutCx::native_size(Proposal proposal) {
  const tree::TreeNode* n = tree.node(node);
  if (!n || !n->native_view) return {};
  return tree.backend().native_size(*n->native_view, n->kind, proposal);
}

bool LayoutCx::measure_again(NodeId other) {
  if (!tree.node(other)) return false;
  // The whole path up from the node: the pass skips a subtree that nothing
  // marked, and what holds the node measured it at its old size.
  tree.invalidate_layout(other);
  return true;
}

std::optional<double> LayoutCx::child_baseline(NodeId child, double w, double h) {
  return LayoutPass::node_baseline(tree, child, w, h);
}

void LayoutCx::set_content_size(double w, double h) {
  width = w;
  height = h;
  tree::TreeNode* n = tree.node(node);
  if (!n) return;
  // In right-to-left layout a horizontally scrolling container starts at its
  // trailing end the first time its content outgrows it, and again only
  // after the content fitted once more: fitted the frame it had then, which
  // may have been wider than the one it has now.
  // Without a width (collapsed, or not sized yet) it neither fits nor
  // outgrows: shown again, it keeps where the reader left it.
  const double viewport = n->frame ? n->frame->width : 0;
  const bool wider = w > viewport + 0.5;
  const bool scroll_to_end = right_to_left && viewport > 0 && wider && !n->content_wider;
  if (viewport > 0) n->content_wider = wider ? 1 : 0;
  n->content_size = Size{w, h};
  if (!n->native_view) return;
  NativeHandle view = *n->native_view;
  tree.backend().set_content_size(view, w, h);
  if (scroll_to_end) tree.backend().scroll_to(view, Rect{std::max(0.0, w - 1), 0, 1, 1}, false);
}

void layout_flatten_children(const LayoutCx& cx, std::span<const NodeId> children,
                             std::vector<NodeId>& out) {
  for_each_flattened_child(cx, children, [&out](NodeId child, const LayoutTraits&) { out.push_back(child); });
}

}  // namespace orv_core::layout

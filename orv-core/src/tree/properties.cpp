// Property updates, mirrored values, accessibility properties, animations,
// canvas drawing and frame requests.

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/tree.hpp"
#include "tree/values_mirror.hpp"

namespace orv_core::tree {

// Reduced motion beats everything, then the animation reported by the hook, then the nearest one
// set on the node itself or an ancestor. An empty result means the change is applied without
// animation.
Animation Tree::effective_animation(NodeId id) const {
  if (hooks_.reduce_motion && hooks_.reduce_motion()) return std::nullopt;
  if (hooks_.current_animation) {
    if (Animation current = hooks_.current_animation()) return current;
  }
  // Counts the nodes that carry an animation, so the usual case of none skips the walk to the
  // root.
  if (animation_count_ == 0) return std::nullopt;
  for (NodeId current = id; const TreeNode* n = node(current); current = n->parent) {
    if (n->animation) return n->animation;
    if (n->parent == current) break;
  }
  return std::nullopt;
}

// The mirror takes the caller's update before any disabled replacement is swapped in, so the
// stored values keep what was asked for.
void Tree::update_props(NodeId id, AnyValue update, bool relayout) {
  TreeNode* n = node(id);
  if (!n) return;
  mirror_update(update, n->values);
  if (n->native_view) {
    Animation animation = effective_animation(id);
    // A control inside a disabled subtree stays disabled whatever its own
    // props ask for; the replacement is chosen by the node's kind.
    if (!disabled_.empty() && enables_control(update) && in_disabled_path(id)) {
      // Kinds with no built-in replacement yield an empty value, and their update goes through
      // unchanged.
      if (AnyValue disabled = builtin_kind_props(n->kind, false); disabled.has_value())
        update = std::move(disabled);
    }
    backend_->update_view(*n->native_view, n->kind, update, animation);
    if (n->kind == "orv.button" && n->tooltip_set) apply_tooltip(*n->native_view, *n);
  }
  if (relayout) invalidate_layout(id);
}

void Tree::merge_node_props(NodeId id, orv_spec::NodeProps patch) {
  TreeNode* n = node(id);
  if (!n) return;
  n->props.merge(patch);
  if (n->kind == "orv.canvas") {
    // A canvas shows no text of its own; its description stands for it.
    if (n->props.value) {
      // A value wins over a label; with neither, the mirrored text stays as it was.
      n->values.text = std::string(n->props.value->view());
    } else if (n->props.label) {
      n->values.text = std::string(n->props.label->view());
    }
  }
  if (n->native_view) backend_->set_accessibility(*n->native_view, n->props);
}

void Tree::set_value(NodeId id, double number, std::string text) {
  if (TreeNode* n = node(id)) {
    n->values.number = number;
    n->values.text = std::move(text);
  }
}

void Tree::set_value_index(NodeId id, std::optional<std::int64_t> index) {
  if (TreeNode* n = node(id)) {
    // No selection is stored as -1, and the number follows the index: index 3 gives 3.0, none
    // gives -1.0.
    n->values.index = index.value_or(-1);
    n->values.number = static_cast<double>(n->values.index);
  }
}

void Tree::set_interaction_state(NodeId id, std::uint8_t focused) {
  if (TreeNode* n = node(id)) n->values.focused = focused;
  for (NodeId wrapper : wrapper_chain(id)) node(wrapper)->values.focused = focused;
  // Down through single-child links to the control that owns the focus.
  NodeId current = id;
  // Follows at most 16 links and stops at a branch, a leaf or the first native view, which is
  // itself marked. With two plain wrappers around a text field, the second wrapper and the field
  // both get the state.
  for (int step = 0; step < 16; ++step) {
    const TreeNode* n = node(current);
    if (!n || n->children.size() != 1) break;
    TreeNode* child = node(n->children.front());
    if (!child) break;
    child->values.focused = focused;
    if (child->native_view) break;
    current = n->children.front();
  }
  // A report handled after its node was removed gives focus to nothing.
  if (hooks_.focus_reported && (focused == 0 || contains(id))) hooks_.focus_reported(id, focused);
}

void Tree::set_node_animation(NodeId id, Animation animation) {
  TreeNode* n = node(id);
  if (!n) return;
  // The count moves only when an animation appears or disappears; replacing one with another
  // leaves it alone. Removing a node lowers it too, and effective_animation relies on it being
  // non-zero while any node is animated.
  if (!n->animation && animation) ++animation_count_;
  if (n->animation && !animation && animation_count_ > 0) --animation_count_;
  n->animation = animation;
}

void Tree::set_canvas_commands(NodeId id, std::vector<orv_spec::DrawItem> items) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return;
  // The size comes from the last layout, so a canvas not yet laid out draws with 0 by 0.
  double width = n->frame ? n->frame->width : 0;
  double height = n->frame ? n->frame->height : 0;
  backend_->set_canvas_commands(*n->native_view, items, width, height);
}

FrameRequest Tree::request_frame(NodeId id, FrameCallback callback) {
  const TreeNode* n = node(id);
  // Without a view the callback is dropped uncalled and the caller gets a default request.
  if (!n || !n->native_view) return FrameRequest();
  return backend_->request_frame(*n->native_view, std::move(callback));
}

void Tree::announce(std::string_view text, bool assertive) { backend_->announce(text, assertive); }

}  // namespace orv_core::tree

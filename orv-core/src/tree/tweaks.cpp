// Native tweaks: focus, selection and secure rebuilds, cursor, drag region,
// hit slop, opacity, transform, visibility and enabled state.

#include "orv/base/log.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {
namespace {
constexpr std::string_view kTarget = "orv_core::tree";
}

void Tree::set_focused(NodeId id, bool focused) {
  if (auto view = view_under(id)) backend_->set_focused(*view, id, focused);
}

// Unlike set_focused, which quietly does nothing without a view, a miss here is logged, because
// the request is not stored on the node and so is lost.
void Tree::set_focusable(NodeId id, bool focusable) {
  if (auto view = view_under(id)) {
    backend_->set_focusable(*view, id, focusable);
    return;
  }
  ORV_LOG(orv::log::warn, kTarget,
          "set_focusable found no native view under the target node — the piece will not join "
          "the focus order");
}

// Takes the backend's answer to a tweak that may have replaced the native widget. Without a
// replacement the node is left as it was. With one, a tooltip already set is applied to the new
// view and the node is pointed at it, so later calls through native_view reach the new widget.
void Tree::rebuild_view(NodeId id, Rebuild rebuild, std::string_view warning) {
  if (!rebuild.rebuilt) return;
  TreeNode* n = node(id);
  if (!n) return;
  // The tweaked flag decides only whether to warn; the new view is adopted either way.
  if (n->tweaked) ORV_LOG(orv::log::warn, kTarget, "{}", warning);
  if (n->tooltip_set) apply_tooltip(rebuild.view, *n);
  n->native_view = rebuild.view;
}

void Tree::set_selectable(NodeId id, bool selectable) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return;
  rebuild_view(id, backend_->set_selectable(*n->native_view, selectable),
               "`.selectable()` rebuilt this widget as a different native class, discarding an "
               "earlier tweak's changes — apply `.selectable()` BEFORE the tweak so it runs "
               "against the widget that ships (docs/tweaks.md).");
}

// Records the secure flag first, so a node without a native view still carries it, then asks the
// backend and hands its answer to rebuild_view. Options that hold no TextOptions leave the flag as
// it was but still go to the backend.
void Tree::set_secure(NodeId id, TextEntryOptions options) {
  TreeNode* n = node(id);
  if (!n) return;
  // Kept beside the values so that whoever reads them knows to hide the text.
  if (const auto* text = options.get_if<TextOptions>()) n->values.secure = text->secure != 0 ? 1 : 0;
  if (!n->native_view) return;
  Rebuild rebuild = backend_->set_secure(*n->native_view, options);
  rebuild_view(id, rebuild,
               "a text field's `.secure()` rebuilt this widget as a different native class, "
               "discarding an earlier tweak's changes (docs/tweaks.md).");
  // A field the backend changed in place keeps its frames and needs no new layout.
  if (!rebuild.rebuilt) return;
  if (TreeNode* live = node(id)) {
    // The new control has never been placed.
    live->frame.reset();
    live->sent_frame.reset();
    invalidate_layout(id);
  }
}

void Tree::set_cursor(NodeId id, CursorValue cursor) {
  if (auto view = view_under(id)) backend_->set_cursor(*view, cursor);
}

void Tree::set_window_drag_region(NodeId id, bool is_region) {
  if (auto view = view_under(id)) {
    backend_->set_window_drag_region(*view, is_region);
    return;
  }
  ORV_LOG(orv::log::warn, kTarget,
          "window_drag_region found no native view under the target node; give the region a "
          "piece with a native view (a background, a row)");
}

void Tree::set_hit_slop(NodeId id, EdgeInsets insets) {
  if (!contains(id)) return;
  // Stored before the view is looked up, so hit_slop() reports these insets even when the call
  // ends in the warning below. The contains check above keeps ids of missing nodes out of the map.
  hit_slops_[id] = insets;
  if (auto view = view_under(id)) {
    backend_->set_hit_slop(*view, id, insets);
    return;
  }
  ORV_LOG(orv::log::warn, kTarget,
          "hit_slop found no native view under the target node — the piece keeps its own bounds "
          "as its input area");
}

EdgeInsets Tree::hit_slop(NodeId id) const {
  auto it = hit_slops_.find(id);
  return it == hit_slops_.end() ? EdgeInsets{} : it->second;
}

void Tree::set_opacity(NodeId id, double opacity) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return;
  backend_->set_opacity(*n->native_view, opacity, effective_animation(id));
}

void Tree::set_transform(NodeId id, const orv_geometry::Transform& transform) {
  const TreeNode* n = node(id);
  if (!n || !n->native_view) return;
  // A node not laid out yet has no frame, so the backend receives a size of 0 by 0 with the
  // transform.
  double width = n->frame ? n->frame->width : 0;
  double height = n->frame ? n->frame->height : 0;
  backend_->set_transform(*n->native_view, transform, width, height, effective_animation(id));
}

void Tree::set_visible(NodeId id, bool visible) {
  const TreeNode* n = node(id);
  if (!n) return;
  if (n->native_view) {
    backend_->set_visible(*n->native_view, visible);
    return;
  }
  // A node without its own view is shown or hidden through the native views that
  // collect_native_tops finds for it. Each id it returns must name a live node with a native view,
  // since both are dereferenced unchecked.
  for (NodeId top : collect_native_tops(id)) backend_->set_visible(*node(top)->native_view, visible);
}

void Tree::set_enabled(NodeId id, bool enabled) {
  const TreeNode* n = node(id);
  if (!n) return;
  // Both branches change the set and also tell whether anything changed: erase gives 0 for a node
  // that was not disabled, insert gives false for one that already was. Disabling the same node
  // twice therefore sends its state once.
  if (enabled ? disabled_.erase(id) == 0 : !disabled_.insert(id).second) return;
  send_enabled_state(id);
}

bool Tree::is_disabled(NodeId id) const { return !disabled_.empty() && in_disabled_path(id); }

}  // namespace orv_core::tree

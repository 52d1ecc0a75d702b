// Layout bookkeeping: invalidation flags, the root size, and the release of
// removed native views at the next pass.

#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {

void Tree::mark_tweaked(NodeId id) {
  if (TreeNode* n = node(id)) n->tweaked = 1;
}

void Tree::invalidate_layout(NodeId id) {
  if (!contains(id)) return;
  mark_ancestors(id);
  layout_dirty_ = true;
}

void Tree::mark_layout_dirty() { layout_dirty_ = true; }

void Tree::invalidate_all_layout() {
  nodes_.for_each([](orv::ArenaKey, TreeNode& n) {
    n.needs_measure = 1;
    n.needs_layout = 1;
    n.measure_cache.clear();
  });
  layout_dirty_ = true;
}

void Tree::layout_if_dirty() {
  if (!layout_dirty_) return;
  layout_dirty_ = false;
  // Removed views stay alive until now so that a node moved out and back
  // within one turn, or a view still animating out, is not torn down early.
  std::vector<PendingRelease> releases = std::exchange(pending_releases_, {});
  for (const PendingRelease& release : releases) {
    backend_->run_release_hook(release.kind, release.view);
    backend_->dispose_view(release.view);
  }
}

void Tree::resize_root(double width, double height) {
  set_window_size(main_root(), width, height);
}

void Tree::report_location(std::string_view) {}

}  // namespace orv_core::tree

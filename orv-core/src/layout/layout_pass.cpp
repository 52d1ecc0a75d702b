// The layout pass. Measuring is cached per node by proposal (to a tenth of a
// unit); placement visits every node under each window root on every pass,
// but sends a native frame only when it really moved, so an unchanged
// subtree costs no backend call.

#include "orv/core/layout/layout_pass.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/layout_hooks.hpp"
#include "orv/core/layout/size_hooks.hpp"
#include "orv/core/layout/size_key.hpp"
#include "orv/core/tree/tree.hpp"
#include "scratch.hpp"

namespace orv_core::layout {
namespace {

// The application direction the previous pass placed with; a change makes
// the next pass place every node again.
thread_local std::optional<bool> placed_rtl;

bool moved(double a, double b) { return !(std::abs(a - b) <= kFrameThreshold); }

const NodeLayout& behaviour_of(const SharedLayout& layout) {
  return layout ? *layout : *native_leaf_layout();
}

// The nesting of measure, baseline and place calls on this thread.
thread_local int nesting = 0;
// Whether this pass already warned of a subtree past the limit.
thread_local bool warned_too_deep = false;
// The nodes left out for the nesting limit since the last pass ended.
thread_local std::vector<NodeId> left_out;
// Whether a pass runs on this thread.
thread_local bool in_pass = false;

// What was worked out above a node left out for the nesting limit holds
// only until the tree gets shallow enough again. Once the pass is over, its
// ancestors are marked and their baselines forgotten, so the next pass goes
// down to it again; marked during the pass, every later measure of the
// subtree there would have started afresh. A measure or placement called
// from outside a pass marks them as it ends.
void mark_left_out(tree::Tree& tree) {
  for (NodeId cut : std::exchange(left_out, {})) {
    const tree::TreeNode* node = tree.node(cut);
    for (tree::TreeNode* n = node ? tree.node(node->parent) : nullptr; n; n = tree.node(n->parent)) {
      n->needs_measure = 1;
      n->needs_layout = 1;
      n->baseline_cache.cached = false;
    }
  }
}

// Holds one level of nesting while it lives; `entered` is false past the
// limit, where the node is left alone.
class NestingLevel : public orv::LimitedDepth<int> {
 public:
  NestingLevel(tree::Tree& tree, NodeId node) : LimitedDepth(nesting, LayoutPass::kMaxDepth), tree_(tree) {
    if (entered()) return;
    left_out.push_back(node);
    if (!std::exchange(warned_too_deep, true))
      ORV_LOG(orv::log::warn, "orv_core::layout", "nodes nested more than {} levels deep are not laid out",
              LayoutPass::kMaxDepth);
  }
  ~NestingLevel() {
    if (entered() && nesting == 1 && !in_pass && !left_out.empty()) mark_left_out(tree_);
  }

 private:
  tree::Tree& tree_;
};

}  // namespace

bool frame_changed(const std::optional<Rect>& old_frame, const Rect& frame) {
  if (!old_frame) return true;
  return moved(old_frame->x, frame.x) || moved(old_frame->y, frame.y) ||
         moved(old_frame->width, frame.width) || moved(old_frame->height, frame.height);
}

bool list_rows_need_layout(const std::optional<Rect>& old_frame, const Rect& frame,
                           bool has_empty_view) {
  if (old_frame && !moved(old_frame->height, frame.height))
    return moved(old_frame->width, frame.width);
  if (has_empty_view) return true;
  return old_frame && moved(old_frame->width, frame.width);
}

Size LayoutPass::measure_node(tree::Tree& tree, NodeId id, Proposal proposal) {
  const std::uint64_t wk = size_key(proposal.width);
  const std::uint64_t hk = size_key(proposal.height);
  // One that does not read as itself is measured as the proposal it reads
  // as, which does. The argument itself stays as it came: writing to it
  // would make every later read of it wait on the write.
  if (!offered_as_is(proposal.width, wk) || !offered_as_is(proposal.height, hk)) [[unlikely]]
    return measure_node(tree, id, {keyed_dimension(proposal.width), keyed_dimension(proposal.height)});
  tree::TreeNode* n = tree.node(id);
  if (!n) return {};
  if (!n->needs_measure) {
    for (const tree::MeasureEntry& e : n->measure_cache)
      if (e.width_key == wk && e.height_key == hk) return {e.width, e.height};
  }
  // Only what goes down a level counts against the nesting limit.
  const NestingLevel level(tree, id);
  if (!level.entered()) return {};
  // The node may change while its behaviour runs: keep both alive.
  SharedLayout layout = n->layout;
  const detail::Scratch<NodeId> children;
  children->assign(n->children.begin(), n->children.end());
  // Cleared first: a node invalidated while it is being measured keeps the
  // mark, and the answer it gave meanwhile is not cached.
  n->needs_measure = 0;
  if (wk == kAbsentKey || hk == kAbsentKey) n->measured_open = 1;
  LayoutCx cx(tree, id, application_rtl());
  Size result = behaviour_of(layout).measure(cx, *children, proposal);
  if (tree::TreeNode* after = tree.node(id); after && !after->needs_measure) {
    // A fifth proposal starts the cache afresh rather than evicting one.
    if (after->measure_cache.full()) after->measure_cache.clear();
    after->measure_cache.push_back({wk, hk, result.width, result.height});
  }
  return result;
}

std::optional<double> LayoutPass::node_baseline(tree::Tree& tree, NodeId id, double width,
                                                double height) {
  const std::uint64_t wk = size_key(width);
  const std::uint64_t hk = size_key(height);
  tree::TreeNode* n = tree.node(id);
  if (!n) return std::nullopt;
  const tree::BaselineCache& cache = n->baseline_cache;
  if (!n->needs_measure && cache.cached && cache.width_key == wk && cache.height_key == hk)
    return cache.baseline;
  const NestingLevel level(tree, id);
  if (!level.entered()) return std::nullopt;
  std::optional<double> result;
  if (n->native_view && n->children.empty()) {
    result = tree.backend().native_baseline(*n->native_view, n->kind, height);
    if (result && !(*result >= 0)) result.reset();
  } else {
    SharedLayout layout = n->layout;
    const detail::Scratch<NodeId> children;
    children->assign(n->children.begin(), n->children.end());
    LayoutCx cx(tree, id, application_rtl());
    result = behaviour_of(layout).baseline(cx, *children, width, height);
  }
  if (tree::TreeNode* after = tree.node(id)) after->baseline_cache = {wk, hk, true, result};
  return result;
}

bool LayoutPass::direction_of(const tree::Tree& tree, NodeId id, const LayoutCx* placer) {
  // Without any override the whole tree follows the application.
  if (tree.direction_overrides_.empty() && tree.applied_directions_.empty())
    return application_rtl();
  // The placing ancestor already knows its own direction: only the nodes
  // between it and this one can override it. Walking to the root for every
  // node instead would make placement quadratic in the depth.
  if (placer && !tree.direction_overrides_.empty()) {
    for (NodeId current = id; const tree::TreeNode* n = tree.node(current); current = n->parent) {
      if (current == placer->node) return placer->right_to_left;
      if (auto it = tree.direction_overrides_.find(current); it != tree.direction_overrides_.end())
        return it->second == 1;
    }
  }
  return tree.is_rtl(id);
}

void LayoutPass::place_node(tree::Tree& tree, NodeId id, Rect rect, double origin_x,
                            double origin_y, bool as_root, const LayoutCx* placer) {
  tree::TreeNode* n = tree.node(id);
  if (!n) return;
  const Rect frame{origin_x + rect.x, origin_y + rect.y, rect.width, rect.height};
  // A subtree that nothing invalidated, placed again at exactly its frame,
  // would be placed exactly as before: every change that can move a
  // descendant marks its ancestors as needing layout, so a relayout costs the
  // changed paths rather than the whole tree. Direction overrides are
  // applied during placement, so their presence turns this off.
  if (!as_root && !n->needs_layout && !n->needs_measure && n->frame == frame &&
      tree.direction_overrides_.empty() && tree.applied_directions_.empty() &&
      placed_rtl == application_rtl())
    return;
  const NestingLevel level(tree, id);
  if (!level.entered()) return;
  SharedLayout layout = n->layout;
  const detail::Scratch<NodeId> children;
  children->assign(n->children.begin(), n->children.end());
  const bool native = n->native_view.has_value();
  const double child_x = native ? 0 : frame.x;
  const double child_y = native ? 0 : frame.y;
  const LayoutHooks& hooks = layout_hooks();

  // Covers and roots are sized by their host.
  if (native && !as_root && n->kind != "orv.cover" && frame_changed(n->sent_frame, frame)) {
    n->sent_frame = frame;
    const NativeHandle view = *n->native_view;
    const Animation animation = tree.effective_animation(id);
    tree.backend().set_view_frame(view, frame, animation);
    if (std::optional<SizeHook> hook = size_hook_of(id)) {
      std::optional<tree::AnyValue> props = (**hook)(rect.width, rect.height);
      if (props && (n = tree.node(id))) tree.backend().update_view(view, n->kind, *props, animation);
    }
    n = tree.node(id);
    if (n && n->kind == "orv.canvas" && hooks.canvas_resized)
      hooks.canvas_resized(id, rect.width, rect.height);
    if (!(n = tree.node(id))) return;
  }

  bool relayout_rows = false;
  if (n->kind == "orv.list") {
    const bool has_empty_view = hooks.list_has_empty_view && hooks.list_has_empty_view(tree, id);
    relayout_rows = list_rows_need_layout(n->frame, frame, has_empty_view);
  }
  n->frame = frame;
  n->needs_layout = 0;
  if (relayout_rows && hooks.list_bound_cells) {
    for (std::uint64_t cell : hooks.list_bound_cells(tree, id)) tree.list_layout_row(id, cell);
  }

  // With overrides about, a node's own direction also reaches its native
  // view: nodes that joined the tree after the override was set get it here.
  const bool right_to_left = direction_of(tree, id, placer);
  if (!tree.direction_overrides_.empty() || !tree.applied_directions_.empty())
    tree.apply_direction(id, right_to_left);
  LayoutCx cx(tree, id, child_x, child_y, rect.width, rect.height, right_to_left);
  behaviour_of(layout).place(cx, *children, Rect{0, 0, rect.width, rect.height});
}

Size LayoutPass::popover_size(tree::Tree& tree, NodeId anchor, NodeId content) {
  const std::vector<tree::WindowRoot>& roots = tree.window_roots_;
  if (roots.empty()) orv::panic("popover_size: no window roots");
  const tree::WindowRoot* window = nullptr;
  // Popover links can chain (a popover shown from a popover); the bound keeps
  // a link that leads back into its own content from walking forever.
  std::size_t steps = tree.node_count() + roots.size() + 1;
  for (NodeId current = anchor; !window && steps-- > 0;) {
    const tree::TreeNode* n = tree.node(current);
    if (!n) break;
    auto entry = std::find_if(roots.begin(), roots.end(),
                              [&](const tree::WindowRoot& w) { return w.root == current; });
    if (entry != roots.end()) {
      if (!entry->link) window = &*entry;
      else current = *entry->link;
    } else if (!n->parent.is_null()) {
      current = n->parent;
    } else if (std::optional<NodeId> owner = tree.cell_root_owner(current)) {
      current = *owner;
    } else {
      break;
    }
  }
  if (!window) window = &roots.front();
  const double max_width = std::min(320.0, std::max(1.0, window->width - 24));
  const double max_height = std::max(1.0, window->height - 24);
  Size measured = measure_node(tree, content, {max_width, std::nullopt});
  return {std::min(max_width, std::max(1.0, measured.width)),
          std::min(max_height, std::max(1.0, measured.height))};
}

void LayoutPass::run(tree::Tree& tree) {
  warned_too_deep = false;
  const orv::Restore<bool> passing(in_pass, true);
  const orv::ScopeExit mark([&tree] { mark_left_out(tree); });
  const bool rtl = application_rtl();
  if (placed_rtl != rtl) {
    // Nothing placed under the old direction may be kept.
    placed_rtl.reset();
  }
  const std::size_t count = tree.window_roots_.size();
  for (std::size_t i = 0; i < count && i < tree.window_roots_.size(); ++i) {
    tree::WindowRoot entry = tree.window_roots_[i];
    if (entry.link) {
      if (!tree.contains(entry.root)) tree::invalid_node_key(entry.root);
      Size size = popover_size(tree, *entry.link, entry.root);
      tree::WindowRoot& stored = tree.window_roots_[i];
      if (!(size.width == stored.width && size.height == stored.height)) {
        stored.width = size.width;
        stored.height = size.height;
        if (const tree::TreeNode* root = tree.node(entry.root); root && root->native_view)
          tree.backend().resize_view(*root->native_view, size.width, size.height);
      }
      entry = stored;
    }
    measure_node(tree, entry.root, {entry.width, entry.height});
    place_node(tree, entry.root, {0, 0, entry.width, entry.height}, 0, 0, true);
  }

  placed_rtl = rtl;

  const LayoutHooks& hooks = layout_hooks();
  if (hooks.tree_cells_needing_layout) {
    for (auto [owner, cell] : hooks.tree_cells_needing_layout(tree)) tree.tree_layout_row(owner, cell);
  }
  if (hooks.list_cells_needing_layout) {
    for (auto [owner, cell] : hooks.list_cells_needing_layout(tree)) tree.list_layout_row(owner, cell);
  }
  release_pending(tree);
  if (size_hook_count() > 0)
    forget_size_hooks_unless([&](NodeId id) { return tree.contains(id); });
}

void LayoutPass::release_pending(tree::Tree& tree) {
  // Removed views stay alive until now so that a view still animating out,
  // or one whose node moved within the turn, is not torn down early.
  std::vector<tree::PendingRelease> releases = std::exchange(tree.pending_releases_, {});
  // A renderer's release hook is application code. One that faults must not
  // keep its view, or the views after it, alive for ever: every view is
  // released and disposed, and the first fault passes on once all are done.
  std::exception_ptr fault;
  const auto contain = [&fault](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!fault) fault = std::current_exception();
    }
  };
  for (const tree::PendingRelease& release : releases) {
    contain([&] { tree.backend().run_release_hook(release.kind, release.view); });
    contain([&] { tree.backend().dispose_view(release.view); });
  }
  if (fault) std::rethrow_exception(fault);
}

void LayoutPass::invalidate_all(tree::Tree& tree) {
  tree.nodes_.for_each([](orv::ArenaKey, tree::TreeNode& n) {
    n.forget_measurements();
    n.needs_layout = 1;
  });
  if (const LayoutHooks& hooks = layout_hooks(); hooks.forget_cell_layouts)
    hooks.forget_cell_layouts(tree);
  tree.layout_dirty_ = true;
}

}  // namespace orv_core::layout

namespace orv_core::tree {

void Tree::set_layout_traits(NodeId id, std::uint64_t packed) {
  TreeNode* n = node(id);
  if (!n) return;
  LayoutTraits& t = n->layout_traits;
  if (auto number = static_cast<std::uint16_t>(packed & 0xFFFF)) t.trait_number = number;
  if (auto a = static_cast<std::uint8_t>((packed >> 16) & 0xFF); a != 255) t.trait_byte_a = a;
  if (auto b = static_cast<std::uint8_t>((packed >> 24) & 0xFF); b != 255) t.trait_byte_b = b;
  if (packed & (std::uint64_t{1} << 32)) t.trait_flag = 1;
}

void Tree::copy_layout_role(NodeId id, NodeId source) {
  TreeNode* n = node(id);
  if (!n) return;
  const TreeNode* s = node(source);
  n->layout_traits.flush_row = s ? s->layout_traits.flush_row : 0;
}

void Tree::mark_tweaked(NodeId id) {
  if (TreeNode* n = node(id)) n->tweaked = 1;
}

void Tree::invalidate_layout(NodeId id) {
  mark_ancestors(id);
  layout_dirty_ = true;  // even for a stale node
}

void Tree::mark_layout_dirty() { layout_dirty_ = true; }

void Tree::invalidate_all_layout() { layout::LayoutPass::invalidate_all(*this); }

void Tree::layout_if_dirty() {
  if (!layout_dirty_) return;
  layout_dirty_ = false;
  layout::LayoutPass::run(*this);
}

void Tree::resize_root(double width, double height) {
  if (window_roots_.empty()) orv::panic("resize_root: no window roots");
  WindowRoot& main = window_roots_.front();
  if (main.width == width && main.height == height) return;
  main.width = width;
  main.height = height;
  mark_ancestors(main.root);
  layout_dirty_ = true;
}

void Tree::report_location(std::string_view) {}

}  // namespace orv_core::tree

// Creating, attaching, moving, reordering and removing nodes, and the walks
// that keep native views attached in node order.
//
// A native node's view hangs under the view of its nearest native ancestor,
// at the position the node takes among that ancestor's native descendants;
// nodes without views are transparent. A subtree that has no native
// ancestor yet (built under a detached, non-native root) keeps its views
// unattached until the subtree joins one: attaching them anywhere else first
// would give them two parents once the subtree is attached.

#include <algorithm>

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/key_input.hpp"
#include "tree/values_mirror.hpp"

namespace orv_core::tree {
namespace {

// Attaching guarantees a node is listed once, so the first match is the only one.
void erase_child(std::vector<NodeId>& children, NodeId child) {
  auto it = std::find(children.begin(), children.end(), child);
  if (it != children.end()) children.erase(it);
}

}  // namespace

NodeId Tree::create_node(std::string_view kind, AnyValue props, SharedLayout layout,
                         LayoutTraits traits, bool native, bool layout_boundary, Scope owner) {
  TreeNode n;
  n.values = values_from_props(props);
  n.layout = std::move(layout);
  n.layout_traits = traits;
  n.kind = std::string(kind);
  n.owner = owner;
  n.layout_boundary = layout_boundary ? 1 : 0;
  NodeId id = insert_node(std::move(n));
  if (native) {
    NativeHandle view = backend_->create_view(kind, props, id.to_word());
    TreeNode* created = node(id);
    if (!created) invalid_node_key(id);
    created->native_view = view;
  }
  return id;
}

void Tree::append_child(NodeId parent, NodeId child) {
  const TreeNode* p = node(parent);
  attach(parent, child, p ? p->children.size() : 0);
}

void Tree::insert_child(NodeId parent, NodeId child, std::size_t position) {
  attach(parent, child, position);
}

void Tree::attach(NodeId parent, NodeId child, std::size_t position) {
  TreeNode* p = node(parent);
  if (!p) invalid_node_key(parent);
  TreeNode* c = node(child);
  if (!c) orv::panic("attach missing child");
  // A second parent or a cycle would make every upward walk wrong or endless,
  // and would attach one native view twice. Re-parenting is move_node's job.
  if (!c->parent.is_null()) orv::panic("attach a node that already has a parent (use move_node)");
  if (is_window_root(child)) orv::panic("attach a window root");
  if (is_ancestor_or_self(child, parent)) orv::panic("attach would make a node its own ancestor");

  position = std::min(position, p->children.size());
  p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(position), child);
  c->parent = parent;

  if (!disabled_.empty() && in_disabled_path(child)) {
    // Views joining a disabled subtree are switched off as those it held
    // were when it was disabled; only the built-in kinds would be through
    // their props, which leaves a text area or a picker usable.
    if (in_disabled_path(parent))
      send_enabled_state(child);
    else
      push_enabled_state(child);
  }

  if (auto ancestor = native_ancestor(child)) {
    TreeNode* a = node(*ancestor);
    std::vector<NodeId> natives = topmost_views(child);
    // A child that ends its native ancestor's subtree (every node on the way
    // up is its parent's last child) goes after every view already there,
    // so building a screen child by child does not rescan its siblings.
    bool at_end = true;
    for (NodeId current = child; current != *ancestor && at_end;) {
      const TreeNode* n = node(current);
      at_end = node(n->parent)->children.back() == current;
      current = n->parent;
    }
    // One at a time: each later view's position counts the earlier ones.
    for (NodeId n : natives) {
      std::size_t position = at_end ? a->native_children : native_position(*ancestor, n);
      backend_->attach_native(*a->native_view, *node(n)->native_view, position);
      ++a->native_children;
    }
  }
  mark_ancestors(parent);
  layout_dirty_ = true;
}

bool Tree::move_node(NodeId moved, NodeId new_parent) {
  TreeNode* n = node(moved);
  if (!n || !contains(new_parent)) return false;
  if (n->parent == new_parent) return true;
  if (is_window_root(moved)) return false;
  if (is_ancestor_or_self(moved, new_parent)) return false;

  if (auto old_ancestor = native_ancestor(moved)) detach_native_views(moved, *old_ancestor);
  NodeId old_parent = n->parent;
  const bool left_disabled = !disabled_.empty() && in_disabled_path(old_parent);
  if (TreeNode* old = node(old_parent)) {
    erase_child(old->children, moved);
    mark_ancestors(old_parent);
  }
  n->parent = NodeId::null();
  layout_dirty_ = true;
  attach(new_parent, moved, node(new_parent)->children.size());
  // Views that leave a disabled subtree for an enabled place are switched on
  // again, each to its own state, as re-enabling the subtree would do.
  if (left_disabled && !in_disabled_path(new_parent)) send_enabled_state(moved);
  return true;
}

void Tree::collect_native_views(std::span<const NodeId> nodes) {
  std::vector<NativeHandle> views;
  for (NodeId id : nodes)
    if (const TreeNode* n = node(id); n && n->native_view) views.push_back(*n->native_view);
}

void Tree::set_children(NodeId parent, std::vector<NodeId> children) {
  TreeNode* p = node(parent);
  if (!p) {
    layout_dirty_ = true;
    return;
  }
  if (p->children == children) return;
  // Only a reordering is sound: the children's parent links are not touched,
  // so a foreign id would gain a second parent and an omitted one would be
  // orphaned with its native view still attached.
  auto words = [](const std::vector<NodeId>& ids) {
    std::vector<std::uint64_t> out;
    out.reserve(ids.size());
    for (NodeId id : ids) out.push_back(id.to_word());
    std::sort(out.begin(), out.end());
    return out;
  };
  if (words(p->children) != words(children))
    orv::panic("set_children takes a reordering of the node's own children");
  // Native views keep their attachment order; the layout pass positions them.
  p->children = std::move(children);
  mark_ancestors(parent);
  layout_dirty_ = true;
}

void Tree::remove_node(NodeId removed) { tree_remove_node(removed); }

void Tree::tree_remove_node(NodeId removed) {
  // The main window's root outlives everything: without it no window could
  // be laid out or attached to again. Removing it clears its content.
  if (!window_roots_.empty() && removed == window_roots_.front().root && contains(removed)) {
    std::vector<NodeId> children = node(removed)->children;
    for (NodeId child : children) tree_remove_node(child);
    layout_dirty_ = true;
    return;
  }
  const TreeNode* n = node(removed);
  NodeId old_parent = n ? n->parent : NodeId::null();
  if (n) {
    if (auto ancestor = native_ancestor(removed)) detach_native_views(removed, *ancestor);
  }
  if (TreeNode* p = node(old_parent)) erase_child(p->children, removed);
  tree_remove_subtree(removed);
  if (contains(old_parent)) mark_ancestors(old_parent);
  layout_dirty_ = true;
}

void Tree::tree_remove_subtree(NodeId top) {
  std::vector<NodeId> work{top};
  while (!work.empty()) {
    NodeId x = work.back();
    work.pop_back();

    if (auto it = popovers_.find(x); it != popovers_.end()) {
      NodeId content = it->second;
      popovers_.erase(it);
      drop_window_root_entries(content);
      if (const TreeNode* c = node(content); c && c->native_view) backend_->close_popover(*c->native_view);
      work.push_back(content);
    }
    // A popover's content removed on its own: its window-root entry would
    // name a dead root at the next layout pass, and its anchor could never
    // show a popover again.
    for (auto it = popovers_.begin(); it != popovers_.end();) {
      if (it->second != x) {
        ++it;
        continue;
      }
      if (const TreeNode* c = node(x); c && c->native_view) backend_->close_popover(*c->native_view);
      it = popovers_.erase(it);
    }
    drop_window_root_entries(x);
    context_menus_.erase(x);
    context_menu_providers_.erase(x);

    std::optional<TreeNode> removed = nodes_.remove(x.key());
    if (!removed) continue;
    handlers_.erase(x);
    listened_kinds_.erase(x);
    disabled_.erase(x);
    hit_slops_.erase(x);
    drop_targets_.erase(x);
    links_.erase(x);
    redirects_.erase(x);
    cell_targets_.erase(x);
    direction_overrides_.erase(x);
    applied_directions_.erase(x);
    orv_spec::key_sets_forget(x.key());
    if (auto list = list_entries_.find(x); list != list_entries_.end()) {
      // Cells are detached roots: only the list's records lead to them.
      for (const auto& [handle, record] : list->second.cells) {
        work.push_back(record.cell);
        run_when_free([scope = record.content.first] { scope.dispose(); });
      }
      list_entries_.erase(list);
    }
    for (NodeId cell : drop_tree_entry(x)) work.push_back(cell);
    if (hooks_.node_removed) hooks_.node_removed(x);
    if (removed->animation && animation_count_ > 0) --animation_count_;
    // List cells' views belong to the native list, which releases them.
    if (removed->native_view && removed->kind != "orv.list_cell")
      pending_releases_.push_back({removed->kind, *removed->native_view});
    work.insert(work.end(), removed->children.begin(), removed->children.end());
  }
}

// ---- walks ----

std::optional<NodeId> Tree::native_ancestor(NodeId id) const {
  const TreeNode* n = node(id);
  NodeId current = n ? n->parent : NodeId::null();
  while (const TreeNode* c = node(current)) {
    if (c->native_view) return current;
    current = c->parent;
  }
  return std::nullopt;
}

// Both walks below go in pre-order through the layers between native
// views. A list of what is still to visit, not a nested call per level,
// holds the way through any depth of them.
void Tree::native_tops_into(NodeId id, std::vector<NodeId>& out) const {
  const TreeNode* n = node(id);
  if (!n) return;
  std::vector<NodeId> pending(n->children.rbegin(), n->children.rend());
  while (!pending.empty()) {
    const NodeId child = pending.back();
    pending.pop_back();
    const TreeNode* c = node(child);
    if (!c) continue;
    if (c->native_view) out.push_back(child);
    else pending.insert(pending.end(), c->children.rbegin(), c->children.rend());
  }
}

std::vector<NodeId> Tree::collect_native_tops(NodeId id) const {
  std::vector<NodeId> out;
  native_tops_into(id, out);
  return out;
}

std::vector<NodeId> Tree::topmost_views(NodeId id) const {
  const TreeNode* n = node(id);
  if (n && n->native_view) return {id};
  return collect_native_tops(id);
}

// Native nodes met before `target` in a pre-order walk of `subtree`'s
// children in which native nodes are counted and not entered.
std::size_t Tree::native_count_before(NodeId subtree, NodeId target, bool& found) const {
  std::size_t count = 0;
  const TreeNode* n = node(subtree);
  if (!n) return 0;
  std::vector<NodeId> pending(n->children.rbegin(), n->children.rend());
  while (!pending.empty()) {
    const NodeId child = pending.back();
    pending.pop_back();
    if (child == target) {
      found = true;
      return count;
    }
    const TreeNode* c = node(child);
    if (!c) continue;
    if (c->native_view) ++count;
    else pending.insert(pending.end(), c->children.rbegin(), c->children.rend());
  }
  return count;
}

std::size_t Tree::native_position(NodeId ancestor, NodeId target) const {
  bool found = false;
  return native_count_before(ancestor, target, found);
}

void Tree::detach_native_views(NodeId id, NodeId ancestor) {
  const TreeNode* n = node(id);
  TreeNode* a = node(ancestor);
  if (!n || !a || !a->native_view) return;
  for (NodeId top : topmost_views(id)) {
    backend_->detach_native(*a->native_view, *node(top)->native_view);
    --a->native_children;
  }
}

namespace {

// A boundary keeps its size whatever its content does only where its
// proposals fixed both dimensions: asked with one left open (a column
// measuring a horizontal scroll with no height, say) it answered with its
// content's size there, and what holds it must measure again.
bool shields_ancestors(const TreeNode& n) { return n.layout_boundary && !n.measured_open; }

}  // namespace

void Tree::mark_ancestors(NodeId start) {
  bool measure = true;
  for (NodeId current = start; TreeNode* n = node(current); current = n->parent) {
    n->needs_layout = 1;
    if (measure) {
      if (shields_ancestors(*n)) measure = false;
      n->forget_measurements();
    } else {
      // A boundary keeps its size whatever its content does, not its
      // baseline: what holds it may sit on another one now.
      n->baseline_cache = {};
    }
  }
}

void Tree::invalidate_subtree_measure(NodeId top) {
  visit_subtree(top, [](NodeId, TreeNode& n) { n.forget_measurements(); });
}

std::optional<NodeId> Tree::cell_root_owner(NodeId cell) const {
  for (const auto& [list, entry] : list_entries_)
    for (const auto& [handle, record] : entry.cells)
      if (record.cell == cell) return list;
  for (const auto& [piece, entry] : tree_entries_)
    for (const auto& [handle, record] : entry.cells)
      if (record.cell == cell) return piece;
  return std::nullopt;
}

bool Tree::in_disabled_path(NodeId id) const {
  for (NodeId current = id; const TreeNode* n = node(current); current = n->parent)
    if (disabled_.contains(current)) return true;
  return false;
}

bool Tree::effectively_enabled(NodeId id, const TreeNode& n) const {
  return n.values.enabled == 1 && (disabled_.empty() || !in_disabled_path(id));
}

void Tree::send_enabled_state(NodeId id) {
  // Each control gets its own effective state: re-enabling a container
  // must not turn on a control that is still disabled itself or under
  // another disabled ancestor.
  for (NodeId top : topmost_views(id)) {
    const TreeNode* t = node(top);
    backend_->set_enabled(*t->native_view, id, effectively_enabled(top, *t));
  }
  push_enabled_state(id);
}

void Tree::push_enabled_state(NodeId top) {
  visit_subtree(top, [&](NodeId id, TreeNode& n) {
    if (!n.native_view) return;
    AnyValue update = builtin_kind_props(n.kind, effectively_enabled(id, n));
    if (update.has_value()) backend_->update_view(*n.native_view, n.kind, update, std::nullopt);
  });
}

bool Tree::is_ancestor_or_self(NodeId candidate, NodeId id) const {
  for (NodeId current = id; const TreeNode* n = node(current); current = n->parent)
    if (current == candidate) return true;
  return false;
}

bool Tree::is_window_root(NodeId id) const {
  return std::any_of(window_roots_.begin(), window_roots_.end(),
                     [&](const WindowRoot& w) { return w.root == id; });
}

void Tree::drop_window_root_entries(NodeId id) {
  // The main window's entry stays: walks fall back to it.
  if (window_roots_.empty() || window_roots_.front().root == id) return;
  std::erase_if(window_roots_, [&](const WindowRoot& w) { return w.root == id; });
}

}  // namespace orv_core::tree

/*
 * Binds the view's node objects to the backend's ids and content canvases, with native_trees
 * owning the state for each handle. User events come in through hook_events: expansion is reported
 * at once, while selection is checked on a later turn by check_selection, which reports it or puts
 * the old one back. The program's own changes run with `applying` set, which mutes those handlers.
 * A rebuild runs tree_clear, tree_add_node for the nodes, then tree_end_update, which ends the
 * muting. Relayout callbacks tell the backend to ask tree_is_realized again, and that call moves a
 * node's canvas into its current row.
 */
#include "tree_view.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "orv/ui/tree_view.hpp"
#include "posting.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::TreeViewNode;

constexpr double kDepthIndent = 24;
constexpr double kRowChrome = 16;

struct OrvNativeTree {
  std::shared_ptr<orv_ui::TreeView> view;
  std::map<uint64_t, std::shared_ptr<TreeViewNode>> nodes;
  // The id of every node in `nodes`: a selection check asks it per selected
  // node.
  std::unordered_map<const TreeViewNode*, uint64_t> ids;
  // Entries outlive tree_clear, so an id added again gets its old canvas back with whatever was
  // put in it.
  std::map<uint64_t, Ref<Element>> contents;
  std::set<uint64_t> unselectable;
  // The last selection set by tree_select or accepted from the user; restore_selection goes back
  // to it and check_selection compares against it.
  std::vector<uint64_t> selected_ids;
  // `applying` marks changes made by the program, whose events are not reported.
  // `selection_posted` keeps at most one selection check queued.
  bool applying = false, selection_posted = false;
  double row_height = 36;
  ElementHandle* handle = nullptr;
  uint64_t ctx = 0;
  OrvXamlTreeExpandedCallback on_expanded = nullptr;
  OrvXamlTreeSelectionCallback on_selection = nullptr;
  OrvXamlElementCallback on_relayout = nullptr;

  // Gives 0 for a node without an id, such as one replaced under its id.
  uint64_t id_of(const TreeViewNode& node) const {
    const auto found = ids.find(&node);
    return found == ids.end() ? 0 : found->second;
  }
  void relayout() const {
    if (on_relayout) on_relayout(handle);
  }
};

// The owning reference. Event handlers and posted checks hold weak ones, so erasing an entry turns
// them into no-ops.
std::map<ElementHandle*, std::shared_ptr<OrvNativeTree>> native_trees;

OrvNativeTree* tree_of(ElementHandle* handle) {
  auto found = native_trees.find(handle);
  return found == native_trees.end() ? nullptr : found->second.get();
}

// Puts the previous selection back, as the tree changing itself.
void restore_selection(OrvNativeTree& tree) {
  tree.applying = true;
  std::vector<TreeViewNode*> nodes;
  // Ids whose nodes went away in a clear are skipped.
  for (uint64_t id : tree.selected_ids)
    if (auto found = tree.nodes.find(id); found != tree.nodes.end()) nodes.push_back(found->second.get());
  tree.view->set_selected_nodes(std::move(nodes));
  tree.applying = false;
}

// Runs on a later turn, once the tree finished changing its selection.
void check_selection(const std::weak_ptr<OrvNativeTree>& weak) {
  // Locking keeps the tree alive to the end of this function, even if the callback frees its
  // handle.
  auto tree = weak.lock();
  if (!tree) return;
  // Reset before the callback below, so that a change made from there can queue a new check.
  tree->selection_posted = false;
  bool refused = false;
  std::vector<uint64_t> ids;
  for (TreeViewNode* node : tree->view->selected_nodes()) {
    uint64_t id = tree->id_of(*node);
    // One unselectable node refuses the whole change: with 3 selected before and 3 and 7 now, 7
    // being unselectable, the selection returns to 3 alone.
    if (tree->unselectable.contains(id)) refused = true;
    else ids.push_back(id);
  }
  if (refused) {
    restore_selection(*tree);
    return;
  }
  // Several changes that end where they began report nothing. Order counts: 1, 2 turning into 2, 1
  // is reported.
  if (ids == tree->selected_ids) return;
  tree->selected_ids = std::move(ids);
  if (tree->on_selection)
    tree->on_selection(tree->ctx, tree->selected_ids.data(), int32_t(tree->selected_ids.size()));
}

// The handlers capture a weak pointer because the tree owns the view that stores them; a strong
// one would form a cycle and keep both alive.
void hook_events(const std::shared_ptr<OrvNativeTree>& tree) {
  std::weak_ptr<OrvNativeTree> weak = tree;
  auto expansion = [weak](int32_t expanded) {
    return [weak, expanded](TreeViewNode& node) {
      auto t = weak.lock();
      // Muted changes skip the relayout too; tree_expand and tree_end_update call it themselves.
      if (!t || t->applying) return;
      if (t->on_expanded) t->on_expanded(t->ctx, t->id_of(node), expanded);
      t->relayout();
    };
  };
  tree->view->on_expanding = expansion(1);
  tree->view->on_collapsed = expansion(0);
  tree->view->on_selection_changed = [weak] {
    auto t = weak.lock();
    if (!t || t->applying || t->selection_posted) return;
    t->selection_posted = true;
    run_after_ms(0, [weak] { check_selection(weak); });
  };
  // A recycled row lets go of the content host it held.
  tree->view->on_container_recycled = [weak](Element& container) {
    // Only the row lets go here: `contents` still holds the canvas, and tree_is_realized puts it
    // into the next row.
    if (Element* grid = orv_ui::TreeView::content_root(container))
      while (!grid->children().empty()) (void)grid->remove_child_at(grid->children().size() - 1);
    if (auto t = weak.lock()) t->relayout();
  };
  Element& root = tree->view->root();
  for (orv_ui::Event e : {orv_ui::Event::size_changed, orv_ui::Event::loaded})
    root.add_handler(e, [weak](Element& self, orv_ui::EventArgs& args) {
      auto t = weak.lock();
      // The source test drops events that come from elements inside the tree.
      if (t && args.original_source == &self) t->relayout();
    });
}

}  // namespace

ElementHandle* tree_new(uint64_t ctx, double row_height, double, int32_t selectable, int32_t multiple,
                        OrvXamlTreeExpandedCallback on_expanded, OrvXamlTreeSelectionCallback on_selection,
                        OrvXamlElementCallback on_relayout) {
  auto tree = std::make_shared<OrvNativeTree>();
  tree->view = orv_ui::TreeView::create();
  tree->ctx = ctx;
  // Zero, a negative height or NaN keeps the default of 36.
  if (row_height > 0) tree->row_height = row_height;
  tree->on_expanded = on_expanded;
  tree->on_selection = on_selection;
  tree->on_relayout = on_relayout;
  tree->view->set_selection_mode(!selectable ? orv_ui::TreeSelectionMode::none
                                 : multiple  ? orv_ui::TreeSelectionMode::multiple
                                             : orv_ui::TreeSelectionMode::single);
  hook_events(tree);
  ElementHandle* handle = new_handle(Ref<Element>(&tree->view->root()));
  tree->handle = handle;
  native_trees[handle] = std::move(tree);
  return handle;
}

void tree_add_node(ElementHandle* handle, uint64_t id, uint64_t parent_id, int32_t has_parent, const char* title,
                   int32_t has_unrealized_children, int32_t unselectable, int32_t expanded) {
  OrvNativeTree* tree = tree_of(handle);
  if (!tree) return;
  auto node = std::make_shared<TreeViewNode>();
  node->has_unrealized_children = has_unrealized_children != 0;
  node->expanded = expanded != 0;
  // The first add of an id creates an empty entry, filled just below; later adds reuse the canvas
  // and set only its name.
  Ref<Element>& host = tree->contents[id];
  if (!host) {
    host = create_element(Kind::canvas);
    host->set(Prop::height, tree->row_height);
    host->set(Prop::horizontal_alignment, orv_ui::enum_value(orv_ui::HorizontalAlignment::stretch));
    host->set(Prop::flow_direction, orv_ui::enum_value(orv_ui::FlowDirection::left_to_right));
  }
  set_automation_name(host.get(), title ? title : "");
  node->content = host;
  // A node added again under its id replaces the one before, which then
  // has no id.
  std::shared_ptr<TreeViewNode>& slot = tree->nodes[id];
  if (slot) tree->ids.erase(slot.get());
  slot = node;
  tree->ids[node.get()] = id;
  if (unselectable) tree->unselectable.insert(id);
  // Looked up after the node took its slot, so a node named as its own parent finds itself; the
  // test below then sends it to the top level, as it does for an unknown parent.
  auto parent = has_parent ? tree->nodes.find(parent_id) : tree->nodes.end();
  // Appending may show rows, which is the tree changing itself.
  const bool was_applying = std::exchange(tree->applying, true);
  std::expected<void, orv_ui::UiError> added;
  if (parent != tree->nodes.end() && parent->second != node) {
    parent->second->has_unrealized_children = false;
    added = tree->view->append(*parent->second, std::move(node));
  } else {
    added = tree->view->append(tree->view->root_node(), std::move(node));
  }
  // Put back rather than cleared: between tree_clear and tree_end_update the flag is already set
  // and has to stay so.
  tree->applying = was_applying;
  if (!added) fail(added.error());
}

// Opens an update: events stay muted until tree_end_update. `contents` and `selected_ids` are kept
// on purpose of reuse by the nodes added next.
void tree_clear(ElementHandle* handle) {
  OrvNativeTree* tree = tree_of(handle);
  if (!tree) return;
  tree->applying = true;  // until the update ends
  tree->view->clear();
  for (auto& [id, node] : tree->nodes) node->content = nullptr;
  tree->nodes.clear();
  // The keys are raw node addresses, so they must go along with the nodes that `nodes` kept alive.
  tree->ids.clear();
  tree->unselectable.clear();
}

void tree_end_update(ElementHandle* handle) {
  OrvNativeTree* tree = tree_of(handle);
  if (!tree) return;
  tree->applying = false;
  tree->relayout();
}

void tree_expand(ElementHandle* handle, uint64_t id, int32_t expanded) {
  OrvNativeTree* tree = tree_of(handle);
  // The empty iterator stands in only when there is no tree, and the test below checks that first,
  // so it is never compared.
  auto found = tree ? tree->nodes.find(id) : decltype(tree->nodes)::iterator{};
  if (!tree || found == tree->nodes.end()) return;
  const bool was_applying = std::exchange(tree->applying, true);
  tree->view->set_expanded(*found->second, expanded != 0);
  tree->applying = was_applying;
  tree->relayout();
}

void tree_reveal(ElementHandle* handle, uint64_t id) {
  OrvNativeTree* tree = tree_of(handle);
  auto found = tree ? tree->nodes.find(id) : decltype(tree->nodes)::iterator{};
  if (!tree || found == tree->nodes.end()) return;
  Element* row = tree->view->container_from_node(*found->second);
  Element& viewer = tree->view->root();
  // A node without a row is left alone; its parents are not expanded for it.
  if (!row || !row->parent()) return;
  // The rows stack from the top: scroll the row's top into view when above,
  // its bottom when below.
  double top = row->layout().slot.y, bottom = row->layout().slot.bottom();
  double offset = viewer.scroll().vertical_offset, viewport = viewer.scroll().viewport.height;
  // With offset 100 and viewport 300, a row from 60 to 96 scrolls to 60, and one from 420 to 456
  // scrolls to 156. A row fully in view moves nothing.
  if (top < offset) viewer.change_view(std::nullopt, top);
  else if (bottom > offset + viewport) viewer.change_view(std::nullopt, bottom - viewport);
}

// Replaces the selection without a report. Unknown and unselectable ids are skipped and not
// recorded, so `selected_ids` matches what the view was given; null `ids` or a count of 0 clears
// it.
void tree_select(ElementHandle* handle, const uint64_t* ids, int32_t count) {
  OrvNativeTree* tree = tree_of(handle);
  if (!tree) return;
  tree->applying = true;
  tree->selected_ids.clear();
  std::vector<TreeViewNode*> nodes;
  for (int32_t i = 0; ids && i < count; ++i) {
    auto found = tree->nodes.find(ids[i]);
    if (found == tree->nodes.end() || tree->unselectable.contains(ids[i])) continue;
    nodes.push_back(found->second.get());
    tree->selected_ids.push_back(ids[i]);
  }
  tree->view->set_selected_nodes(std::move(nodes));
  tree->applying = false;
}

// Returns 1 once the canvas sits in the node's row; on 0 `out_width` is left unwritten.
int32_t tree_is_realized(ElementHandle* handle, uint64_t id, double* out_width) {
  OrvNativeTree* tree = tree_of(handle);
  auto found = tree ? tree->nodes.find(id) : decltype(tree->nodes)::iterator{};
  if (!tree || found == tree->nodes.end()) return 0;
  TreeViewNode& node = *found->second;
  // Only a node under expanded parents has a row, and the view keeps its
  // depth, so the backend's pass over every node costs no walk to the root.
  Element* item = tree->view->container_from_node(node);
  if (!item) return 0;
  const int depth = node.depth + 2;  // the node and the view's hidden root count too
  // The entry exists for every id in `nodes`, since tree_add_node fills both maps and tree_clear
  // spares this one.
  Element& host = *tree->contents[id];
  set_automation_name(item, automation_name_of(&host));
  Element* grid = orv_ui::TreeView::content_root(*item);
  if (!grid) return 0;
  if (host.parent() != grid) {
    // An element has one parent at a time, so the canvas leaves its former row before it joins
    // this one.
    if (Element* old = host.parent()) old->remove_child(host);
    while (!grid->children().empty()) (void)grid->remove_child_at(grid->children().size() - 1);
    if (auto added = grid->append_child(Ref<Element>(&host)); !added) fail(added.error());
  }
  // A root 400 wide and a node.depth of 1 give depth 3 and 400 - 72 - 16 = 312. Narrow trees stop
  // at 1 instead of going negative.
  double width = std::max(1.0, tree->view->root().actual_size().width - depth * kDepthIndent - kRowChrome);
  host.set(Prop::width, width);
  if (out_width) *out_width = width;
  return 1;
}

// Searches `contents`, not `nodes`, so a host can still be had after tree_clear.
ElementHandle* tree_content_host(ElementHandle* handle, uint64_t id) {
  OrvNativeTree* tree = tree_of(handle);
  auto found = tree ? tree->contents.find(id) : decltype(tree->contents)::iterator{};
  return tree && found != tree->contents.end() ? new_handle(found->second) : nullptr;
}

void tree_free(ElementHandle* handle) { native_trees.erase(handle); }

void forget_trees() { native_trees.clear(); }

}  // namespace orv_toolkit_xaml_sys::shim

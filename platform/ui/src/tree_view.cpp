#include "orv/ui/tree_view.hpp"

#include <algorithm>
#include <functional>
#include <ranges>
#include <unordered_set>
#include <vector>

#include "builtin_texts.hpp"
#include "composed_parts.hpp"
#include "flow_direction.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/window.hpp"

namespace orv_ui {
namespace {

constexpr double kExpandButtonSize = 24;

using composed::must;

bool has_children(const TreeViewNode& node) { return !node.children.empty() || node.has_unrealized_children; }

// The expand button's glyph and name follow the row's state: the name says
// what a click does.
void show_expansion(Element& expand, bool expanded) {
  expand.child()->set(Prop::text, std::string(expanded ? "\u2304" : "\u203A"));
  set_builtin_name(expand, expanded ? BuiltinText::collapse : BuiltinText::expand);
}

// Brings a row's expand button in line with its node.
void show_children_state(Element& row, const TreeViewNode& node) {
  Element* expand = row.child()->children()[0].get();
  show_expansion(*expand, node.expanded);
  expand->set(Prop::visibility, enum_value(has_children(node) ? Visibility::visible : Visibility::collapsed));
}

}  // namespace

TreeViewNode::~TreeViewNode() {
  // A chain of only children would otherwise free itself one nested call
  // per level; the nodes this one alone holds are freed from a list.
  std::vector<std::shared_ptr<TreeViewNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::shared_ptr<TreeViewNode> node = std::move(pending.back());
    pending.pop_back();
    if (node.use_count() == 1)
      for (std::shared_ptr<TreeViewNode>& child : node->children) pending.push_back(std::move(child));
  }
}

std::shared_ptr<TreeView> TreeView::create() {
  std::shared_ptr<TreeView> view(new TreeView());
  view->build();
  return view;
}

void TreeView::build() {
  hidden_root_.expanded = true;
  viewer_ = Element::make(Kind::scroll_viewer);
  viewer_->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::disabled));
  viewer_->set(Prop::vertical_scroll_mode, enum_value(ScrollMode::enabled));
  rows_ = Element::make(Kind::stack_panel);
  must(viewer_->set_child(rows_));
}

namespace {

// Whether `node` is `target` or reaches it through children: the walk
// costs the node's own subtree, nothing for the leaves trees fill with.
bool holds(const TreeViewNode& node, const TreeViewNode& target) {
  if (node.children.empty()) return &node == &target;
  std::vector<const TreeViewNode*> pending{&node};
  std::unordered_set<const TreeViewNode*> seen;
  while (!pending.empty()) {
    const TreeViewNode* at = pending.back();
    pending.pop_back();
    if (at == &target) return true;
    if (!seen.insert(at).second) continue;
    for (const auto& child : at->children)
      if (child) pending.push_back(child.get());
  }
  return false;
}

}  // namespace

std::expected<void, UiError> TreeView::append(TreeViewNode& parent, std::shared_ptr<TreeViewNode> node) {
  if (!node) return std::unexpected(UiError{kInvalidArgument, "node is null"});
  if (holds(*node, parent)) return std::unexpected(UiError{kInvalidArgument, "node cannot contain itself"});
  node->parent = &parent;
  TreeViewNode& added = *node;
  parent.children.push_back(std::move(node));
  // Trees fill one node at a time: one without children changes its own
  // row and its parent's expand button only, not every row.
  if (!added.children.empty() || !place_appended(added)) refresh();
  return {};
}

bool TreeView::place_appended(TreeViewNode& node) {
  TreeViewNode& parent = *node.parent;
  if (containers_.contains(&node) || shown_.size() != rows_->children().size()) return false;
  Element* parent_row = container_from_node(parent);
  if (parent_row) show_children_state(*parent_row, parent);
  if (&parent != &hidden_root_ && !(parent_row && parent.expanded)) return true;  // hidden
  // The new row follows the last row of what the parent showed before.
  const TreeViewNode* before = &parent;
  if (parent.children.size() > 1) {
    before = parent.children[parent.children.size() - 2].get();
    while (before->expanded && !before->children.empty()) before = before->children.back().get();
  }
  std::size_t at = 0;
  if (before != &hidden_root_) {
    const auto found = std::find(shown_.rbegin(), shown_.rend(), before);
    if (found == shown_.rend()) return false;
    at = std::size_t(shown_.rend() - found);
  }
  node.depth = &parent == &hidden_root_ ? 0 : parent.depth + 1;
  // Inside an expansion handler a node may be collapsed while its rows
  // still show: the new row then goes after them, which a refresh finds.
  if (at < shown_.size() && shown_[at]->depth >= node.depth) return false;
  Ref<Element> row = make_row(node, node.depth);
  containers_.emplace(&node, row);
  shown_.insert(shown_.begin() + std::ptrdiff_t(at), &node);
  must(rows_->insert_child(at, row));
  show_selected(node);
  if (current_ && current_ != &node && containers_.contains(current_)) {
    row->set(Prop::is_tab_stop, false);
  } else {
    make_current(first_tab_stop());
  }
  return true;
}

void TreeView::clear() {
  ++clears_;
  set_selected_nodes({});
  current_ = nullptr;
  hidden_root_.children.clear();
  refresh();
}

void TreeView::set_expanded(TreeViewNode& node, bool expanded) {
  if (node.expanded == expanded) return;
  node.expanded = expanded;
  const std::size_t clears = clears_;
  if (expanded && on_expanding) on_expanding(node);
  if (!expanded && on_collapsed) on_collapsed(node);
  // An "expand all" sends one node at a time: only the rows under the node
  // change. A handler that cleared the tree may have dropped the node.
  if (clears != clears_ || !place_expansion(node)) refresh();
}

bool TreeView::place_expansion(TreeViewNode& node) {
  if (shown_.size() != rows_->children().size()) return false;
  Element* row = container_from_node(node);
  if (!row) return true;  // hidden, and so is everything under it
  const auto at = std::find(shown_.begin(), shown_.end(), &node);
  if (at == shown_.end()) return false;
  show_children_state(*row, node);
  // The rows under the node are those after it that are deeper.
  const std::size_t first = std::size_t(at - shown_.begin()) + 1;
  std::size_t end = first;
  while (end < shown_.size() && shown_[end]->depth > node.depth) ++end;
  std::vector<TreeViewNode*> wanted;
  if (node.expanded) {
    std::vector<std::pair<TreeViewNode*, std::size_t>> stack{{&node, 0}};
    while (!stack.empty()) {
      auto& [parent, next] = stack.back();
      if (next == parent->children.size()) {
        stack.pop_back();
        continue;
      }
      TreeViewNode* child = parent->children[next++].get();
      child->depth = parent->depth + 1;
      wanted.push_back(child);
      if (child->expanded) stack.emplace_back(child, 0);
    }
  }
  // Rows of nodes shown before and still are stay; the others leave. The
  // rows change in one step each way: the rows after them move once, not
  // once per row that comes or goes.
  std::map<const TreeViewNode*, Ref<Element>> before;
  for (std::size_t i = end; i-- > first;) {
    before.emplace(shown_[i], std::move(containers_.at(shown_[i])));
    containers_.erase(shown_[i]);
  }
  must(rows_->remove_children(first, end - first));
  shown_.erase(shown_.begin() + std::ptrdiff_t(first), shown_.begin() + std::ptrdiff_t(end));
  shown_.insert(shown_.begin() + std::ptrdiff_t(first), wanted.begin(), wanted.end());
  std::vector<Ref<Element>> rows;
  rows.reserve(wanted.size());
  for (TreeViewNode* child : wanted) {
    Ref<Element> child_row;
    if (auto found = before.find(child); found != before.end()) {
      child_row = std::move(found->second);
      before.erase(found);
      show_children_state(*child_row, *child);
    } else {
      child_row = make_row(*child, child->depth);
    }
    containers_.emplace(child, child_row);
    rows.push_back(std::move(child_row));
  }
  must(rows_->insert_children(first, rows));
  for (TreeViewNode* child : wanted) show_selected(*child);
  // As a full rebuild, the tab stop leaves a hidden row for the first
  // selected row shown, else the first row.
  if (!current_ || !containers_.contains(current_)) {
    make_current(first_tab_stop());
  }
  for (auto& left : before | std::views::values)
    if (on_container_recycled) on_container_recycled(*left);
  return true;
}

void TreeView::set_selected_nodes(std::vector<TreeViewNode*> nodes) {
  if (nodes == selected_) return;
  std::vector<TreeViewNode*> before = std::exchange(selected_, std::move(nodes));
  is_selected_ = {selected_.begin(), selected_.end()};
  for (TreeViewNode* node : before) show_selected(*node);
  for (TreeViewNode* node : selected_) show_selected(*node);
  if (on_selection_changed) on_selection_changed();
}

void TreeView::tap(TreeViewNode& node) {
  switch (mode_) {
    case TreeSelectionMode::none: return;
    case TreeSelectionMode::single: set_selected_nodes({&node}); return;
    case TreeSelectionMode::multiple: {
      std::vector<TreeViewNode*> next = selected_;
      auto at = std::find(next.begin(), next.end(), &node);
      if (at == next.end()) next.push_back(&node);
      else next.erase(at);
      set_selected_nodes(std::move(next));
      return;
    }
  }
}

const TreeViewNode* TreeView::first_tab_stop() const {
  const auto selected = std::ranges::find_if(selected_, [&](TreeViewNode* n) { return containers_.contains(n); });
  return selected != selected_.end() ? *selected : shown_.empty() ? nullptr : shown_.front();
}

void TreeView::make_current(const TreeViewNode* node, FocusState focus) {
  current_ = node;
  for (const auto& [shown, row] : containers_) row->set(Prop::is_tab_stop, shown == node);
  Element* row = node ? container_from_node(*node) : nullptr;
  if (focus != FocusState::unfocused && row && row->window()) row->window()->focus(*row, focus);
}

bool TreeView::row_key(TreeViewNode& node, std::uint32_t key) {
  const auto at = std::find(shown_.begin(), shown_.end(), &node);
  if (at == shown_.end()) return false;
  const std::size_t i = std::size_t(at - shown_.begin());
  const Element* row = container_from_node(node);
  // Right to left, the arrow towards the reading end is the one that enters.
  if (row && is_right_to_left(*row) && (key == kKeyLeft || key == kKeyRight))
    key = key == kKeyLeft ? kKeyRight : kKeyLeft;
  const TreeViewNode* target = nullptr;
  switch (key) {
    case kKeyUp: target = i > 0 ? shown_[i - 1] : nullptr; break;
    case kKeyDown: target = i + 1 < shown_.size() ? shown_[i + 1] : nullptr; break;
    case kKeyHome: target = shown_.front(); break;
    case kKeyEnd: target = shown_.back(); break;
    case kKeyRight:
      if (has_children(node) && !node.expanded) set_expanded(node, true);
      else if (node.expanded && !node.children.empty()) target = node.children.front().get();
      break;
    case kKeyLeft:
      if (has_children(node) && node.expanded) set_expanded(node, false);
      else if (node.parent && node.parent != &hidden_root_) target = node.parent;
      break;
    case kKeyEnter:
    case kKeySpace: tap(node); break;
    default: return false;
  }
  if (target && target != &node) make_current(target, FocusState::keyboard);
  return true;
}

Element* TreeView::container_from_node(const TreeViewNode& node) const {
  auto found = containers_.find(&node);
  return found == containers_.end() ? nullptr : found->second.get();
}

Element* TreeView::content_root(const Element& container) {
  Element* grid = container.child();
  return grid && grid->children().size() > 1 ? grid->children()[1].get() : nullptr;
}

void TreeView::show_selected(TreeViewNode& node) {
  Element* row = container_from_node(node);
  if (!row) return;
  if (is_selected_.contains(&node)) row->set(Prop::background, ThemeKey{"SubtleFillColorSecondaryBrush"});
  else row->set(Prop::background, solid(Color::argb(0)));
}

Ref<Element> TreeView::make_row(TreeViewNode& node, int depth) {
  Ref<Element> row = Element::make(Kind::border);
  row->set(Prop::min_height, kRowMinHeight);
  Ref<Element> grid = Element::make(Kind::grid);
  grid->set_column_definitions({GridLength::pixels(kIndent * depth + kExpandButtonSize), GridLength::star()});
  Ref<Element> expand = Element::make(Kind::button);
  expand->set(Prop::width, kExpandButtonSize);
  expand->set(Prop::height, kExpandButtonSize);
  expand->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::right));
  expand->set(Prop::background, solid(Color::argb(0)));
  expand->set(Prop::border_thickness, Thickness{0, 0, 0, 0});
  // The arrows expand and collapse from the row, so Tab does not stop here.
  expand->set(Prop::is_tab_stop, false);
  Ref<Element> glyph = Element::make(Kind::text_block);
  glyph->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::center));
  must(expand->set_child(glyph));
  show_expansion(*expand, node.expanded);
  expand->set(Prop::visibility, enum_value(has_children(node) ? Visibility::visible : Visibility::collapsed));
  Ref<Element> content = Element::make(Kind::grid);
  content->set(Prop::grid_column, std::int64_t{1});
  must(grid->append_child(expand));
  must(grid->append_child(content));
  must(row->set_child(grid));
  std::weak_ptr<TreeView> weak = weak_from_this();
  TreeViewNode* key = &node;
  // Handlers find the node again by its row: a node that left has no row.
  auto alive = [weak, key](const Element& r) -> std::shared_ptr<TreeView> {
    auto view = weak.lock();
    return view && view->container_from_node(*key) == &r ? view : nullptr;
  };
  Element* row_ptr = row.get();
  expand->add_handler(Event::click, [alive, key, row_ptr](Element&, EventArgs&) {
    if (auto view = alive(*row_ptr)) view->set_expanded(*key, !key->expanded);
  });
  row->add_handler(Event::tapped, [alive, key](Element& r, EventArgs& args) {
    for (const Element* e = args.original_source; e && e != &r; e = e->parent())
      if (e->has(kControl)) return;  // the expand button
    if (auto view = alive(r)) {
      view->make_current(key, FocusState::pointer);
      view->tap(*key);
    }
  });
  // Keys on the row itself; a control in its content keeps its own.
  row->add_handler(Event::key_down, [alive, key](Element& r, EventArgs& args) {
    if (args.handled || args.original_source != &r) return;
    if (auto view = alive(r)) args.handled = view->row_key(*key, args.key().key);
  });
  row->add_handler(Event::got_focus, [alive, key](Element& r, EventArgs& args) {
    if (args.original_source != &r) return;
    if (auto view = alive(r)) view->make_current(key);
  });
  return row;
}

void TreeView::refresh() {
  ++refreshes_;
  std::map<const TreeViewNode*, Ref<Element>> kept;
  std::vector<Ref<Element>> order;
  shown_.clear();
  // Depth first with a stack of its own: the nodes come from the caller's
  // data, which may nest far deeper than the thread's stack allows.
  struct Level {
    TreeViewNode* parent;
    std::size_t next;
    int depth;
  };
  std::vector<Level> stack{{&hidden_root_, 0, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.parent->children.size()) {
      stack.pop_back();
      continue;
    }
    TreeViewNode* child = level.parent->children[level.next++].get();
    const int depth = level.depth;
    child->depth = depth;
    Ref<Element> row;
    if (auto found = containers_.find(child); found != containers_.end()) {
      row = found->second;
      containers_.erase(found);
      show_children_state(*row, *child);
    } else {
      row = make_row(*child, depth);
    }
    kept.emplace(child, row);
    order.push_back(row);
    shown_.push_back(child);
    if (child->expanded) stack.push_back({child, 0, depth + 1});
  }
  // Rows of hidden or removed nodes are recycled.
  for (auto& row : containers_ | std::views::values) {
    if (on_container_recycled) on_container_recycled(*row);
  }
  containers_ = std::move(kept);
  while (!rows_->children().empty()) must(rows_->remove_child_at(rows_->children().size() - 1));
  for (const Ref<Element>& row : order) must(rows_->append_child(row));
  for (const auto& [node, row] : containers_) show_selected(*const_cast<TreeViewNode*>(node));
  // The tab stop stays on its row while shown, else goes to the first
  // selected row shown, else to the first row.
  if (!current_ || !containers_.contains(current_)) {
    current_ = first_tab_stop();
  }
  make_current(current_);
}

}  // namespace orv_ui

#pragma once
// A tree view composed of the element kinds: nodes under a hidden root,
// each shown (when all its ancestors are expanded) as a row with an
// indentation, an expand button when it has or may have children, and a
// content grid the caller fills. Rows are made for shown nodes and recycled
// when their node is hidden or removed. Selection is none, single or
// multiple; taps select, the expand button expands and collapses.
//
// From the keyboard the tree is one tab stop, its current row: the arrows
// move among the shown rows (Right expands or enters a row, Left collapses
// or goes up to the parent), Home and End go to the ends, and Enter or Space
// does what a tap does.

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "orv/ui/element.hpp"
#include "orv/ui/error.hpp"
#include "orv/ui/window.hpp"

namespace orv_ui {

struct TreeViewNode {
  std::vector<std::shared_ptr<TreeViewNode>> children;
  TreeViewNode* parent = nullptr;
  bool expanded = false;
  bool has_unrealized_children = false;
  // Levels under the root (0 for a root node), kept by the view while the
  // node has a row.
  int depth = 0;
  Ref<Element> content;  // shown in the row's content grid by the caller

  ~TreeViewNode();  // frees a deep chain without nesting a call per level
};

enum class TreeSelectionMode { none, single, multiple };

class TreeView : public std::enable_shared_from_this<TreeView> {
 public:
  static constexpr double kIndent = 24;
  static constexpr double kRowMinHeight = 32;

  static std::shared_ptr<TreeView> create();

  Element& root() const { return *viewer_; }
  TreeViewNode& root_node() { return hidden_root_; }

  // Refuses a null node and one that holds `parent` (itself or below),
  // which would put the node under its own descendant.
  std::expected<void, UiError> append(TreeViewNode& parent, std::shared_ptr<TreeViewNode> node);
  void clear();

  void set_expanded(TreeViewNode& node, bool expanded);
  void set_selection_mode(TreeSelectionMode mode) { mode_ = mode; }
  const std::vector<TreeViewNode*>& selected_nodes() const { return selected_; }
  // Replaces the selection; raises on_selection_changed when it changed.
  void set_selected_nodes(std::vector<TreeViewNode*> nodes);
  // What a tap on a node's row does in the current mode.
  void tap(TreeViewNode& node);

  // The row showing the node, or null while it is hidden.
  Element* container_from_node(const TreeViewNode& node) const;
  // The grid inside a row that takes the node's content.
  static Element* content_root(const Element& container);

  std::function<void(TreeViewNode& node)> on_expanding;
  std::function<void(TreeViewNode& node)> on_collapsed;
  std::function<void()> on_selection_changed;
  std::function<void(Element& container)> on_container_recycled;

  // Brings rows in line with the nodes shown now (after structural changes).
  void refresh();
  // How many times every row was brought in line with the nodes: adding a
  // node without children, expanding and collapsing place their own rows
  // only.
  std::size_t refresh_count() const { return refreshes_; }

 private:
  TreeView() = default;
  void build();
  Ref<Element> make_row(TreeViewNode& node, int depth);
  // Gives a just appended node without children its row, if it shows;
  // false when the rows are not as the last refresh left them.
  bool place_appended(TreeViewNode& node);
  // Brings the rows under a node in line with its expansion, the other
  // rows kept as they are; false when the rows are not as the last refresh
  // left them.
  bool place_expansion(TreeViewNode& node);
  void show_selected(TreeViewNode& node);
  // Where the tab stop goes when its row is gone: the first selected node
  // with a row, else the first row.
  const TreeViewNode* first_tab_stop() const;
  bool row_key(TreeViewNode& node, std::uint32_t key);
  // Makes the node's row the tree's one tab stop and, unless `focus` is
  // unfocused, gives it the focus so.
  void make_current(const TreeViewNode* node, FocusState focus = FocusState::unfocused);

  Ref<Element> viewer_, rows_;
  TreeViewNode hidden_root_;
  TreeSelectionMode mode_ = TreeSelectionMode::single;
  std::vector<TreeViewNode*> selected_;
  // The same nodes, for styling each row of a large selection in turn.
  std::unordered_set<const TreeViewNode*> is_selected_;
  std::map<const TreeViewNode*, Ref<Element>> containers_;
  std::vector<TreeViewNode*> shown_;       // the nodes with rows, top to bottom
  const TreeViewNode* current_ = nullptr;  // whose row is the tab stop
  std::size_t refreshes_ = 0;
  std::size_t clears_ = 0;
};

}  // namespace orv_ui

// A tree view driven by random appends (single nodes and small subtrees,
// under shown, collapsed and hidden parents, children added as their
// parent expands or collapses, and nodes added anywhere from the handlers
// of expansions), expansions (one node, or every node one at a time as an
// "expand all" or "collapse all" does, and from the handlers of other
// expansions), selections, taps, clears (also from a collapse handler) and
// refills against a plain model: the rows are the nodes under expanded parents, depth first in
// child order. After every turn the rows, their order and indentation,
// their expand buttons and selection, the one tab stop, and which rows were
// kept or recycled agree with the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "orv/testing/model_seeds.hpp"
#include "orv/ui/tree_view.hpp"

namespace orv_ui {
namespace {

struct ShownNode {
  const TreeViewNode* node;
  int depth;
};

// What a tree view shows, written from the nodes alone.
void shown_under(const TreeViewNode& parent, int depth, std::vector<ShownNode>& out) {
  for (const auto& child : parent.children) {
    out.push_back({child.get(), depth});
    if (child->expanded) shown_under(*child, depth + 1, out);
  }
}

class TreeModel {
 public:
  explicit TreeModel(std::uint64_t seed) : random_(seed), tree_(TreeView::create()) {
    tree_->set_selection_mode(TreeSelectionMode::multiple);
    // Recycled rows are held until the check, so that no new row takes the
    // address of one that left.
    tree_->on_container_recycled = [this](Element& row) {
      recycled_.insert(&row);
      recycled_held_.emplace_back(&row);
    };
    // Children loaded as their parent opens, as a file browser loads a folder.
    tree_->on_expanding = [this](TreeViewNode& node) {
      if (pick(2) == 0) return;
      log_ += "  which adds a child\n";
      tree_->append(node, fresh());
      toggle_from_handler();
      append_from_handler();
    };
    // Now and then a handler empties the tree as a node closes.
    tree_->on_collapsed = [this](TreeViewNode& node) {
      if (pick(4) == 0) {
        log_ += "  which adds a child to it\n";
        tree_->append(node, fresh());
      }
      toggle_from_handler();
      append_from_handler();
      if (pick(16) != 0) return;
      log_ += "  which clears the tree\n";
      tree_->clear();
      all_.clear();
    };
  }

  void run(int turns) {
    for (int turn = 0; turn < turns && !::testing::Test::HasFailure(); ++turn) {
      act();
      check();
    }
  }

 private:
  // Now and then a handler expands or collapses another node (or the same
  // one back) before the first change has placed its rows.
  void toggle_from_handler() {
    if (all_.empty() || nested_ > 2 || pick(4) != 0) return;
    TreeViewNode& other = *all_[pick(all_.size())];
    log_ += "  which expands or collapses another\n";
    ++nested_;
    toggled_ = true;
    tree_->set_expanded(other, !other.expanded);
    --nested_;
  }

  // Now and then a handler adds a node or a small subtree anywhere.
  void append_from_handler() {
    if (pick(3) != 0) return;
    TreeViewNode& parent = any_parent();
    auto top = fresh();
    for (std::size_t i = 0, n = pick(3); i < n; ++i) {
      auto child = fresh();
      child->parent = top.get();
      top->children.push_back(child);
    }
    log_ += "  which adds a node elsewhere\n";
    toggled_ = true;
    tree_->append(parent, top);
  }

  std::shared_ptr<TreeViewNode> fresh() {
    // Now and then a node the caller selected before adding it.
    if (!unattached_.empty() && pick(2) == 0) {
      auto node = std::move(unattached_.back());
      unattached_.pop_back();
      all_.push_back(node.get());
      return node;
    }
    auto node = std::make_shared<TreeViewNode>();
    node->expanded = pick(3) == 0;
    node->has_unrealized_children = pick(4) == 0;
    all_.push_back(node.get());
    kept_.push_back(node);  // no address comes back for another node
    return node;
  }
  TreeViewNode& any_parent() {
    if (all_.empty() || pick(3) == 0) return tree_->root_node();
    return *all_[pick(all_.size())];
  }

  void act() {
    switch (pick(15)) {
      case 0: case 1: case 2: case 3: case 4: {
        TreeViewNode& parent = any_parent();
        log_ += "append one\n";
        tree_->append(parent, fresh());
        break;
      }
      case 5: {
        TreeViewNode& parent = any_parent();
        auto top = fresh();
        for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i) {
          auto child = fresh();
          child->parent = top.get();
          top->children.push_back(child);
        }
        log_ += "append a subtree\n";
        tree_->append(parent, top);
        break;
      }
      case 6: case 7: case 8:
        if (!all_.empty()) {
          TreeViewNode& node = *all_[pick(all_.size())];
          log_ += "expand or collapse\n";
          tree_->set_expanded(node, !node.expanded);
        }
        break;
      case 9: {
        std::vector<TreeViewNode*> chosen;
        for (TreeViewNode* node : all_)
          if (pick(5) == 0) chosen.push_back(node);
        if (pick(3) == 0) {
          unattached_.push_back(std::make_shared<TreeViewNode>());
          kept_.push_back(unattached_.back());
          chosen.push_back(unattached_.back().get());
        }
        log_ += "select\n";
        tree_->set_selected_nodes(chosen);
        break;
      }
      case 10:
        if (!all_.empty()) {
          log_ += "tap\n";
          tree_->tap(*all_[pick(all_.size())]);
        }
        break;
      case 11:
        if (pick(4) == 0) {
          log_ += "clear\n";
          tree_->clear();
          all_.clear();
        }
        break;
      case 12: case 13: {
        // Parents first to expand, children first to collapse.
        const bool expand = pick(2) == 0;
        log_ += expand ? "expand all\n" : "collapse all\n";
        std::vector<TreeViewNode*> nodes = all_;
        if (!expand) std::ranges::reverse(nodes);
        for (TreeViewNode* node : nodes) tree_->set_expanded(*node, expand);
        break;
      }
      case 14: {
        log_ += "clear and refill\n";
        tree_->clear();
        all_.clear();
        for (std::size_t i = 0, n = pick(12); i < n; ++i) {
          TreeViewNode& parent = any_parent();
          tree_->append(parent, fresh());
        }
        break;
      }
    }
  }

  void check() {
    SCOPED_TRACE(log_);
    std::vector<ShownNode> shown;
    shown_under(tree_->root_node(), 0, shown);
    const auto rows = tree_->root().child()->children();
    ASSERT_EQ(rows.size(), shown.size());
    std::map<const TreeViewNode*, Element*> now;
    std::set<Element*> rows_now;
    const auto& selected = tree_->selected_nodes();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const TreeViewNode& node = *shown[i].node;
      Element* row = rows[i].get();
      ASSERT_EQ(tree_->container_from_node(node), row) << "row " << i;
      now[&node] = row;
      rows_now.insert(row);
      const Element& grid = *row->child();
      EXPECT_DOUBLE_EQ(grid.column_definitions()[0].value, TreeView::kIndent * shown[i].depth + 24) << "row " << i;
      EXPECT_EQ(node.depth, shown[i].depth) << "row " << i;
      const Element& expand = *grid.children()[0];
      const bool has_children = !node.children.empty() || node.has_unrealized_children;
      EXPECT_EQ(expand.get_enum<Visibility>(Prop::visibility),
                has_children ? Visibility::visible : Visibility::collapsed) << "row " << i;
      EXPECT_EQ(expand.child()->get_string(Prop::text), node.expanded ? "\u2304" : "\u203A") << "row " << i;
      const bool is_selected = std::ranges::find(selected, &node) != selected.end();
      EXPECT_EQ(row->get_color(Prop::background).a != 0, is_selected) << "row " << i;
      // A node hidden and shown again by a handler's change gets a new row.
      if (const auto before = rows_before_.find(&node); before != rows_before_.end() && !toggled_) {
        EXPECT_EQ(before->second, row) << "row " << i << " kept while shown";
      }
    }
    for (const TreeViewNode* node : all_) EXPECT_EQ(tree_->container_from_node(*node) != nullptr, now.contains(node));
    // Rows of nodes that left were recycled, and no other (nor, after a
    // handler's change, any row shown now).
    std::set<Element*> left;
    for (const auto& [node, row] : rows_before_)
      if (!rows_now.contains(row)) left.insert(row);
    if (toggled_) {
      for (Element* row : left) EXPECT_TRUE(recycled_.contains(row));
      for (Element* row : recycled_) EXPECT_FALSE(rows_now.contains(row));
    } else {
      EXPECT_EQ(recycled_, left);
    }
    // The tab stop moves as each change of a turn shows or hides rows. A
    // turn whose handlers made more changes may have hidden its row and
    // shown rows again, or shown several rows where none was: it then went
    // to the row first in line at some moment the rows now no longer tell,
    // and is on one row.
    const auto before = current_ ? rows_before_.find(current_) : rows_before_.end();
    const bool moved_mid_turn =
        toggled_ && (before == rows_before_.end() || !now.contains(current_) || recycled_.contains(before->second));
    toggled_ = false;
    recycled_.clear();
    recycled_held_.clear();
    if (moved_mid_turn) {
      std::vector<const TreeViewNode*> stops;
      for (std::size_t i = 0; i < shown.size(); ++i)
        if (rows[i]->get_bool(Prop::is_tab_stop)) stops.push_back(shown[i].node);
      ASSERT_EQ(stops.size(), shown.empty() ? 0u : 1u) << "tab stops";
      current_ = stops.empty() ? nullptr : stops.front();
    }
    // The tab stop stays on its row while shown, else goes to the first
    // selected row shown, else to the first row.
    if (!current_ || !now.contains(current_)) {
      const auto first = std::ranges::find_if(selected, [&](TreeViewNode* n) { return now.contains(n); });
      current_ = first != selected.end() ? *first : shown.empty() ? nullptr : shown.front().node;
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(rows[i]->get_bool(Prop::is_tab_stop), shown[i].node == current_) << "row " << i;
    rows_before_ = std::move(now);
  }

  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::mt19937_64 random_;
  std::shared_ptr<TreeView> tree_;
  std::vector<TreeViewNode*> all_;  // every node in the tree now
  std::vector<std::shared_ptr<TreeViewNode>> kept_, unattached_;
  std::map<const TreeViewNode*, Element*> rows_before_;
  std::set<Element*> recycled_;
  std::vector<Ref<Element>> recycled_held_;
  const TreeViewNode* current_ = nullptr;
  int nested_ = 0;
  bool toggled_ = false;  // by a handler in this turn
  std::string log_;
};

// MODEL_SEEDS runs more seeds than the suite's.
TEST(TreeViewModel, RandomFillsExpansionsAndSelectionsShowTheRowsTheNodesCallFor) {
  orv::testing::for_each_model_seed(1, 200, [&](std::uint64_t seed) {
    TreeModel(seed).run(120);
  });
}

}  // namespace
}  // namespace orv_ui

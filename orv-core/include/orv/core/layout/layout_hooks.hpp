#pragma once
// What the layout pass asks of the code around the tree on its thread: the
// application's reading direction, the canvas size event, and the list and
// tree-piece cells it lays out again. Every hook is optional; the defaults
// answer as a left-to-right application without canvases would, and the
// cell hooks default to the tree's own list and tree-piece cells.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "orv/core/tree/node_id.hpp"

namespace orv_core::tree {
class Tree;
}

namespace orv_core::layout {

using tree::NodeId;

// A cell of a list or tree-piece node: (owning node, cell handle).
using CellRef = std::pair<NodeId, std::uint64_t>;

// The tree's own answers, which the hooks below default to.
bool default_list_has_empty_view(const tree::Tree& tree, NodeId list);
std::vector<std::uint64_t> default_list_bound_cells(const tree::Tree& tree, NodeId list);
std::vector<CellRef> default_list_cells_needing_layout(const tree::Tree& tree);
void default_forget_cell_layouts(tree::Tree& tree);
std::vector<CellRef> tree_piece_cells_needing_layout(const tree::Tree& tree);
void forget_tree_cell_widths(tree::Tree& tree);

struct LayoutHooks {
  std::function<bool()> application_rtl{};
  // A canvas node got a new size (native event 32).
  std::function<void(NodeId canvas, double width, double height)> canvas_resized{};
  // Whether a list node shows an empty-state view, which follows its height.
  std::function<bool(const tree::Tree&, NodeId list)> list_has_empty_view{default_list_has_empty_view};
  // The bound cells of a list node, in the order of its cell map.
  std::function<std::vector<std::uint64_t>(const tree::Tree&, NodeId list)> list_bound_cells{default_list_bound_cells};
  // Cells whose cell node is live and still needs layout after the roots
  // were placed.
  std::function<std::vector<CellRef>(const tree::Tree&)> tree_cells_needing_layout{
      &tree_piece_cells_needing_layout};
  std::function<std::vector<CellRef>(const tree::Tree&)> list_cells_needing_layout{
      default_list_cells_needing_layout};
  // Every measurement changed at once: cells forget their laid-out widths
  // (and list cells get fresh behaviours).
  std::function<void(tree::Tree&)> forget_cell_layouts{default_forget_cell_layouts};
};

// The hooks of this thread.
void set_layout_hooks(LayoutHooks hooks);
const LayoutHooks& layout_hooks();
// The application's layout direction (false without a hook).
bool application_rtl();

}  // namespace orv_core::layout

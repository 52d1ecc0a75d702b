/*
 * Measures and places a cell's subtree through LayoutPass. When the offered width may have
 * changed, note_cell_width has to come before measuring, so that stale measurements are dropped.
 */
#include "list/cell_frames.hpp"

#include "orv/core/layout/layout_pass.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::list {

double default_cell_width(const tree::Tree& tree, tree::NodeId owner) {
  if (const tree::TreeNode* n = tree.node(owner); n && n->frame) return n->frame->width;
  // With neither a frame nor a window the width is 0.
  return tree.window_roots().empty() ? 0 : tree.window_roots().front().width;
}

void note_cell_width(tree::Tree& tree, tree::NodeId cell, std::optional<double>& laid_out_width,
                     double width) {
  // An empty laid_out_width equals no width, so the first call invalidates the subtree.
  if (laid_out_width == width) return;
  tree.invalidate_subtree_measure(cell);
  laid_out_width = width;
}

double measured_cell_height(tree::Tree& tree, tree::NodeId cell, double width) {
  return layout::LayoutPass::measure_node(tree, cell, {width, std::nullopt}).height;
}

void place_cell(tree::Tree& tree, tree::NodeId cell, double width, double height) {
  layout::LayoutPass::place_node(tree, cell, {0, 0, width, height}, 0, 0, true);
}

}  // namespace orv_core::list

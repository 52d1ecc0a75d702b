/*
 * Keeps one set of layout callbacks per thread, replaced as a whole, and answers from it or from
 * the tree.
 */
#include "orv/core/layout/layout_hooks.hpp"

#include "orv/core/tree/tree.hpp"

namespace orv_core::layout {
namespace {
LayoutHooks& hooks() {
  thread_local LayoutHooks current;
  return current;
}
}  // namespace

void set_layout_hooks(LayoutHooks next) { hooks() = std::move(next); }
const LayoutHooks& layout_hooks() { return hooks(); }

std::vector<CellRef> tree_piece_cells_needing_layout(const tree::Tree& tree) {
  return tree.tree_cells_needing_layout();
}

void forget_tree_cell_widths(tree::Tree& tree) { tree.forget_tree_cell_layouts(); }

bool application_rtl() {
  const LayoutHooks& h = hooks();
  // With no hook set on this thread, the answer is left to right.
  return h.application_rtl && h.application_rtl();
}

}  // namespace orv_core::layout

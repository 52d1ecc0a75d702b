#pragma once
// Sizing a list or tree-piece cell node: cells are detached roots that the
// native side sizes, so the tree measures and places them on its own, at the
// width the native side offered.

#include <optional>

#include "orv/core/tree/node_id.hpp"

namespace orv_core::tree {
class Tree;
}

namespace orv_core::list {

// The width a cell is laid out at when the native side offered none: its
// owner's frame width, else the main window's.
double default_cell_width(const tree::Tree& tree, tree::NodeId owner);

// A cell's content wraps differently at another width: measure its subtree
// again when `width` differs from the width it was laid out at, and
// remember `width`.
void note_cell_width(tree::Tree& tree, tree::NodeId cell, std::optional<double>& laid_out_width,
                     double width);

// The cell's height when measured at `width` (its height unconstrained).
double measured_cell_height(tree::Tree& tree, tree::NodeId cell, double width);

// Gives the cell node the frame (0, 0, width, height) and places its subtree.
// The native view is sized by its host, so no native frame is sent.
void place_cell(tree::Tree& tree, tree::NodeId cell, double width, double height);

}  // namespace orv_core::list

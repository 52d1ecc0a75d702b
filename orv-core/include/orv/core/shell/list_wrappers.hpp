#pragma once
// The backend-call wrappers of list and tree-piece nodes. A cell is named by
// the native cell's handle (not by a row key). The native list calls most of
// these from its own callbacks, which may arrive while a tree operation is
// still running further up the stack: the try forms then answer "nothing
// done" (none, or false) instead of stopping the program.

#include <cstdint>
#include <memory>
#include <optional>

#include "orv/core/list/list_config.hpp"
#include "orv/core/list/tree_config.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::shell {

using tree::NodeId;

// ---- cells, from the native list's callbacks (try forms) ----
// None when the tree cannot be reached or the list made no cell.
std::optional<tree::CellNode> try_list_make_cell(NodeId list, std::uint64_t cell,
                                                 NativeHandle view, std::uint8_t cell_kind,
                                                 std::uint64_t display_key);
std::optional<tree::CellNode> try_tree_make_cell(NodeId tree_piece, std::uint64_t cell,
                                                 NativeHandle view);
// Removes a fresh cell before it is bound, when building its content
// faulted: nothing else leads to the cell node or to what the builder made.
void discard_unbound_cell(NodeId cell, const orv_reactive::Scope& scope);
// The cell's height; none when the tree cannot be reached.
std::optional<double> backend_list_row_value(NodeId list, std::uint64_t cell);
bool backend_list_row_value_set(NodeId list, std::uint64_t cell, double width);
bool backend_list_row_value_clear(NodeId list, std::uint64_t cell);
bool try_list_release_row(NodeId list, std::uint64_t cell);
std::optional<double> try_tree_row_value(NodeId tree_piece, std::uint64_t cell);
bool try_tree_set_row_value(NodeId tree_piece, std::uint64_t cell, double width);
bool try_tree_row_update(NodeId tree_piece, std::uint64_t cell, double width, double height);
bool try_tree_row_cleanup(NodeId tree_piece, std::uint64_t cell);

// ---- state, reloads and rows (backend_call) ----
std::shared_ptr<tree::ListState> backend_list_model(NodeId list);
std::shared_ptr<tree::TreeState> backend_tree_state(NodeId tree_piece);
void backend_list_reload(NodeId list);
void backend_tree_reload(NodeId tree_piece);
void backend_tree_reveal_row(NodeId tree_piece, std::uint64_t row_key);
void backend_list_set_editing(NodeId list, std::uint8_t mode);
// Scrolls without naming a row (alignment 0).
void backend_list_scroll_without_row(NodeId list, std::uint8_t animated);
void backend_tree_layout_row(NodeId tree_piece, std::uint64_t cell);

// ---- binding and layout of cells (with_tree: the caller catches up) ----
// Cleans the row up too when `cleanup` is exactly 1.
void tree_list_layout_row(NodeId list, std::uint64_t cell, std::uint8_t cleanup);
// The content (its scope and index setter) belongs to the cell from then on.
void tree_list_bind_row(NodeId list, std::uint64_t cell, NodeId cell_node,
                        list::BuiltContent content, std::uint8_t cell_kind,
                        std::uint64_t display_key);
void tree_bind_tree_row(NodeId tree_piece, std::uint64_t cell, NodeId cell_node,
                        list::BuiltContent content);

struct ListStateRows {
  std::shared_ptr<tree::ListState> state;
  tree::BoundCells rows;
};
// None when the node has no list state.
std::optional<ListStateRows> tree_list_state_rows(NodeId list);

}  // namespace orv_core::shell

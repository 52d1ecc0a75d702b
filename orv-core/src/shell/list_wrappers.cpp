/*
 * Turns requests about lists, tree pieces and their cells into single operations on the thread's
 * tree. Calls through try_backend_call may find the tree in use, and then report an empty optional
 * or false instead of running; calls through backend_call or with_tree have no such result. A
 * fresh list cell is made first, has its content built outside the tree operation, and is then
 * bound and laid out, or discarded if the build throws.
 */
#include "orv/core/shell/list_wrappers.hpp"

#include <utility>

#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {

using tree::AnyValue;
using tree::NodeOps;

// ---- cells, from the native list's callbacks ----

std::optional<tree::CellNode> try_list_make_cell(NodeId list, std::uint64_t cell,
                                                 NativeHandle view, std::uint8_t cell_kind,
                                                 std::uint64_t display_key) {
  // Folds two optionals into one: the outer is empty when the tree is in use, the inner when there
  // is no such list. The caller gets nullopt for both and cannot tell them apart.
  return try_backend_call([&](NodeOps& t) {
           return t.list_make_cell(list, cell, view, cell_kind, display_key);
         })
      .value_or(std::nullopt);
}

std::optional<tree::CellNode> try_tree_make_cell(NodeId tree_piece, std::uint64_t cell,
                                                 NativeHandle view) {
  return try_backend_call([&](NodeOps& t) { return t.tree_make_cell(tree_piece, cell, view); })
      .value_or(std::nullopt);
}

// Undoes a cell whose content was never bound, as when its builder throws. The scope is disposed
// after the removal has ended, so its cleanups do not run inside that tree operation, and it is
// disposed whether or not the removal could run.
void discard_unbound_cell(NodeId cell, const orv_reactive::Scope& scope) {
  try_backend_call([&](NodeOps& t) { t.remove_node(cell); });
  scope.dispose();
}

std::optional<double> backend_list_row_value(NodeId list, std::uint64_t cell) {
  return try_backend_call([&](NodeOps& t) { return t.list_row_value(list, cell); });
}

bool backend_list_row_value_set(NodeId list, std::uint64_t cell, double width) {
  return try_backend_call([&](NodeOps& t) { t.list_set_row_value(list, cell, width); });
}

bool backend_list_row_value_clear(NodeId list, std::uint64_t cell) {
  return try_backend_call([&](NodeOps& t) { t.list_clear_row_value(list, cell); });
}

// False means the row was not released, and nothing is queued here to try again. The list driver
// wraps the same tree call in run_or_defer for that reason.
bool try_list_release_row(NodeId list, std::uint64_t cell) {
  return try_backend_call([&](NodeOps& t) { t.list_release_row(list, cell); });
}

std::optional<double> try_tree_row_value(NodeId tree_piece, std::uint64_t cell) {
  return try_backend_call([&](NodeOps& t) { return t.tree_row_value(tree_piece, cell); });
}

bool try_tree_set_row_value(NodeId tree_piece, std::uint64_t cell, double width) {
  return try_backend_call([&](NodeOps& t) { t.tree_set_row_value(tree_piece, cell, width); });
}

bool try_tree_row_update(NodeId tree_piece, std::uint64_t cell, double width, double height) {
  return try_backend_call([&](NodeOps& t) { t.tree_row_update(tree_piece, cell, width, height); });
}

bool try_tree_row_cleanup(NodeId tree_piece, std::uint64_t cell) {
  return try_backend_call([&](NodeOps& t) { t.tree_row_cleanup(tree_piece, cell); });
}

// ---- state, reloads and rows ----

std::shared_ptr<tree::ListState> backend_list_model(NodeId list) {
  return backend_call([&](NodeOps& t) { return t.list_state(list); });
}

std::shared_ptr<tree::TreeState> backend_tree_state(NodeId tree_piece) {
  return backend_call([&](NodeOps& t) { return t.tree_state(tree_piece); });
}

void backend_list_reload(NodeId list) { backend_call([&](NodeOps& t) { t.list_reload(list); }); }

void backend_tree_reload(NodeId tree_piece) { backend_call([&](NodeOps& t) { t.tree_reload(tree_piece); }); }

void backend_tree_reveal_row(NodeId tree_piece, std::uint64_t row_key) {
  backend_call([&](NodeOps& t) { t.tree_reveal_row(tree_piece, row_key); });
}

void backend_list_set_editing(NodeId list, std::uint8_t mode) {
  backend_call([&](NodeOps& t) { t.list_set_editing(list, mode); });
}

void backend_list_scroll_without_row(NodeId list, std::uint8_t animated) {
  backend_call([&](NodeOps& t) { t.list_scroll_to_row(list, false, 0, 0, animated); });
}

void backend_tree_layout_row(NodeId tree_piece, std::uint64_t cell) {
  backend_call([&](NodeOps& t) { t.tree_layout_row(tree_piece, cell); });
}

// ---- binding and layout of cells ----

void tree_list_layout_row(NodeId list, std::uint64_t cell, std::uint8_t cleanup) {
  with_tree([&](NodeOps& t) {
    t.list_layout_row(list, cell);
    // Cleanup comes after layout, within the same tree operation, and only for the value 1; any
    // other value leaves the row as laid out.
    if (cleanup == 1) t.list_row_cleanup(list, cell);
  });
}

void tree_list_bind_row(NodeId list, std::uint64_t cell, NodeId cell_node,
                        list::BuiltContent content, std::uint8_t cell_kind,
                        std::uint64_t display_key) {
  with_tree([&](NodeOps& t) {
    t.list_bind_row(list, cell, cell_node, std::move(content), cell_kind,
                    display_key);
  });
}

void tree_bind_tree_row(NodeId tree_piece, std::uint64_t cell, NodeId cell_node,
                        list::BuiltContent content) {
  with_tree([&](NodeOps& t) {
    t.tree_bind_row(tree_piece, cell, cell_node, std::move(content));
  });
}

std::optional<ListStateRows> tree_list_state_rows(NodeId list) {
  // State and rows are read in one tree operation, so no other operation can change the list
  // between the two reads. An unknown list ends with nullopt before its rows are asked for.
  return with_tree([&](NodeOps& t) -> std::optional<ListStateRows> {
    std::shared_ptr<tree::ListState> state = t.list_state(list);
    if (!state) return std::nullopt;
    tree::BoundCells rows = t.list_rows(list);
    return ListStateRows{std::move(state), std::move(rows)};
  });
}

}  // namespace orv_core::shell

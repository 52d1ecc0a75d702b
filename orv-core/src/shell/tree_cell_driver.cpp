// The driver entries through which a native tree realises and sizes the
// cells of a tree-piece node. The native tree calls them on the UI thread,
// often while no tree call runs, but also from inside one (a backend call
// that makes the native tree lay out): every entry reaches the tree through
// a try wrapper and does nothing while the tree is in use.

#include "orv/core/shell/tree_cell_driver.hpp"

#include <orv/reactive/runtime.hpp>
#include <orv/reactive/scope.hpp>

#include "orv/core/shell/list_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"

namespace orv_core::shell {
namespace {

using list::BuiltContent;
using list::TreeRowBuilder;
using tree::NodeId;
using tree::NodeOps;

void make_cell(NodeId piece, const tree::TreeState& state, std::uint64_t key,
               std::uint64_t handle) {
  std::optional<std::optional<tree::CellNode>> made = try_backend_call(
      [&](NodeOps& t) { return t.tree_make_cell(piece, handle, handle); });
  if (!made || !*made) return;
  tree::CellNode cell = std::move(**made);
  if (!cell.fresh) {
    // Reused content keeps its scope; it only learns which row it shows now.
    if (cell.setter) (*cell.setter)(key);
  } else {
    // Built in the cell's own scope, which owns the cell node: disposing the
    // content's scope then disposes that one too, and a builder that made
    // its scope elsewhere still has it go with the cell.
    const TreeRowBuilder& build = state.config.row_builder;
    const orv_reactive::Scope scope = cell.scope;
    BuiltContent content;
    try {
      content = orv_reactive::with_scope(scope, [&] {
        return build ? build(key, cell.node) : BuiltContent{scope, nullptr};
      });
    } catch (...) {
      discard_unbound_cell(cell.node, scope);
      throw;
    }
    if (content.first != scope) {
      scope.on_cleanup([own = content.first] { own.dispose(); });
      content.first = scope;
    }
    with_tree(
        [&](NodeOps& t) { t.tree_bind_row(piece, handle, cell.node, std::move(content)); });
    after_backend_call();
  }
  // What the content's effects change is measured with it.
  orv_reactive::Runtime::current().drain();
  backend_call([&](NodeOps& t) { t.tree_layout_row(piece, handle); });
}

}  // namespace

void add_tree_cell_entries(list::TreeDriver& driver, NodeId piece,
                           std::shared_ptr<const tree::TreeState> state) {
  driver.make_cell = [piece, state](std::uint64_t key, std::uint64_t handle) {
    make_cell(piece, *state, key, handle);
  };
  driver.cell_cleanup = [piece](std::uint64_t handle) {
    try_backend_call([&](NodeOps& t) { t.tree_row_cleanup(piece, handle); });
  };
  driver.set_cell_width = [piece](std::uint64_t handle, double width) {
    try_backend_call([&](NodeOps& t) { t.tree_set_row_value(piece, handle, width); });
  };
  driver.set_cell_size = [piece](std::uint64_t handle, double width, double height) {
    try_backend_call([&](NodeOps& t) { t.tree_row_update(piece, handle, width, height); });
  };
  driver.cell_height = [piece](std::uint64_t handle) {
    return try_backend_call([&](NodeOps& t) { return t.tree_row_value(piece, handle); });
  };
}

}  // namespace orv_core::shell

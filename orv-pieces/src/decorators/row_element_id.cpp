/*
 * Gives a row's node an element id derived from the row's key, and renews it when the cell is
 * handed another row. The build sets the first id directly; a late effect then watches the row and
 * updates the refresh callback, level and id.
 */
#include "orv/pieces/decorators/row_element_id.hpp"

#include <utility>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/reactive/effect.hpp"

namespace orv_pieces::decorators {

namespace shell = orv_core::shell;

namespace {

void set_row_id(const RowElementIdDecorator::Value& value, NodeId node, std::uint64_t key) {
  // With no callback, or no id for this key, the node's id is left as it is.
  if (!value.element_id) return;
  const std::optional<std::string> id = value.element_id(key);
  if (!id) return;
  shell::tree_set_element_id_text(node, *id);
  shell::after_backend_call();
}

}  // namespace

NodeId RowElementIdDecorator::build(BuildCtx ctx) && {
  const NodeId node = std::move(inner).build(ctx);
  const TreeRowRef built = value.row.get_untracked();
  set_row_id(value, node, built.key);
  // The first run acts only when the cell was given another row while its
  // id was being set (an event the shell let through meanwhile).
  orv_reactive::Effect::create(
      [value = std::move(value), node, built, first = true]() mutable {
        // Read before the early return, so that even a first run that does nothing subscribes to
        // the row.
        const TreeRowRef now = value.row.get();
        if (std::exchange(first, false) && now == built) return;
        // Only the row may trigger this effect; signals read inside the callbacks must not.
        orv_reactive::untrack([&] {
          if (value.refresh) value.refresh(now.key);
          if (value.level) *value.level = now.level;
          set_row_id(value, node, now.key);
        });
      },
      orv_reactive::EffectOrder::late);
  shell::tree_mark_tweaked(node);
  return node;
}

PieceWrapper row_element_id(RowElementIdDecorator::Value value) {
  return wrapper_of<RowElementIdDecorator>(std::move(value));
}

}  // namespace orv_pieces::decorators

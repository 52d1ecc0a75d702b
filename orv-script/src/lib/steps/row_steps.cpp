// List and tree rows edited through the pieces' own operations, which
// apply their guards and run their handlers; a refusal is reported inside
// the step's message. Also undo and redo.

#include <fmt/format.h>

#include "lib/localized_step_text.hpp"
#include "lib/step_cases.hpp"
#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "orv/core/list/list_registry.hpp"
#include "orv/core/list/row_actions.hpp"
#include "orv/core/list/tree_rows.hpp"
#include "orv/core/shell/list_wrappers.hpp"
#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/script/tree_access.hpp"

namespace orv_script::cases {
namespace {

using orv_core::list::SwipeSide;

// The list or tree node of a row step, with its piece's state.
template <class State>
struct RowTarget {
  NodeId node;
  std::shared_ptr<State> state;
};

// The piece's rows mirror its items as its effects last left them: writes
// the application made before this step reach them only once those have run.
std::expected<RowTarget<orv_core::tree::ListState>, StepOutcome> list_target(std::string_view id) {
  drain();
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(id);
  if (!node) return std::unexpected(node.error());
  return RowTarget<orv_core::tree::ListState>{*node, orv_core::shell::backend_list_model(*node)};
}

// The native list reads its rows again after an edit.
std::function<void()> reload(NodeId list) {
  return [list] { orv_core::shell::backend_list_reload(list); };
}

// As for a list: the tree looks its rows up in its items as its effects
// last left them.
std::expected<RowTarget<orv_core::tree::TreeState>, StepOutcome> tree_target(std::string_view op,
                                                                             std::string_view id) {
  drain();
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(id);
  if (!node) return std::unexpected(node.error());
  std::shared_ptr<orv_core::tree::TreeState> state = orv_core::shell::backend_tree_state(*node);
  if (!state)
    return std::unexpected(
        failure_outcome(fmt::format("{} {}: no tree at this node", op, string_literal(id)), false));
  return RowTarget<orv_core::tree::TreeState>{*node, std::move(state)};
}

// The row `key` names in the tree, else the step fails: "OP ID: no WHAT KEY".
std::expected<std::uint64_t, StepOutcome> tree_row(const RowTarget<orv_core::tree::TreeState>& tree,
                                                   std::string_view op, std::string_view id, std::string_view what,
                                                   std::string_view key) {
  const auto& lookup = tree.state->config.key_lookup;
  if (const std::optional<std::uint64_t> row = lookup ? lookup(key) : std::nullopt) return *row;
  return std::unexpected(
      failure_outcome(fmt::format("{} {}: no {} {}", op, string_literal(id), what, string_literal(key)), true));
}

StepOutcome undo_redo_step(std::uint8_t code) {
  if (!orv_core::shell::try_run_undo_hook(code)) return failure_outcome("no undo stack installed", false);
  drain();
  return success_outcome();
}

}  // namespace

StepOutcome run(const steps::Reorder& step, std::uint32_t) {
  const auto list = list_target(step.id);
  if (!list) return list.error();
  const orv_core::list::SharedListLayout layout = orv_core::list::list_layout_for(list->node);
  // A piece's own reorder rule (a navigation menu's) answers in place of the list's.
  const orv_core::list::ReorderHandler handler = orv_core::list::reorder_handler_for(list->node);
  const auto moved =
      orv_core::list::list_reorder(&handler, list->state.get(), layout.get(), step.from, step.to, reload(list->node));
  if (!moved)
    return failure_outcome(
        fmt::format("reorder {} {}->{}: {}", string_literal(step.id), step.from, step.to, moved.error()), false);
  return success_outcome();
}

StepOutcome run(const steps::DeleteRow& step, std::uint32_t) {
  const auto list = list_target(step.id);
  if (!list) return list.error();
  const auto deleted = orv_core::list::list_delete_row(list->state.get(), step.row, reload(list->node));
  if (!deleted)
    return failure_outcome(fmt::format("delete_row {} {}: {}", string_literal(step.id), step.row, deleted.error()),
                           false);
  return success_outcome();
}

StepOutcome run(const steps::SwipeRow& step, std::uint32_t) {
  const auto list = list_target(step.id);
  if (!list) return list.error();
  SwipeSide side = SwipeSide::Trailing;
  if (step.edge && *step.edge == "leading") side = SwipeSide::Leading;
  else if (step.edge && *step.edge != "trailing")
    return failure_outcome(fmt::format("swipe_row {}: edge {} (leading|trailing)", string_literal(step.id),
                                       string_literal(*step.edge)),
                           false);
  std::optional<std::string> label = step.label;
  if (!label && step.key) label = localized_step_text(*step.key, std::nullopt);
  const auto pressed = orv_core::list::list_swipe(list->state.get(), step.row, side, step.action,
                                                  label ? std::optional<std::string_view>(*label) : std::nullopt);
  if (!pressed)
    return failure_outcome(fmt::format("swipe_row {} {}: {}", string_literal(step.id), step.row, pressed.error()),
                           false);
  return success_outcome();
}

StepOutcome run(const steps::Expand& step, std::uint32_t) {
  const auto tree = tree_target("expand", step.id);
  if (!tree) return tree.error();
  const auto row = tree_row(*tree, "expand", step.id, "row", step.row);
  if (!row) return row.error();
  const orv_core::tree::RowExpansion expansion{*row, static_cast<std::uint8_t>(step.expanded ? 1 : 0)};
  if (auto failed = input::send_event_to_element(
          step.id, input::native_event(orv_core::tree::event_kind::row_expanded, expansion)))
    return *failed;
  return success_outcome();
}

StepOutcome run(const steps::TreeMove& step, std::uint32_t) {
  const auto tree = tree_target("tree_move", step.id);
  if (!tree) return tree.error();
  const auto row = tree_row(*tree, "tree_move", step.id, "row", step.row);
  if (!row) return row.error();
  orv_core::list::TreeMove move{.key = *row, .index = step.index};
  if (step.parent) {
    const auto parent = tree_row(*tree, "tree_move", step.id, "parent row", *step.parent);
    if (!parent) return parent.error();
    move.has_parent = true;
    move.parent = *parent;
  }
  if (const auto moved = orv_core::list::tree_move_row(tree->state.get(), move); !moved)
    return failure_outcome(
        fmt::format("tree_move {} {}: {}", string_literal(step.id), string_literal(step.row), moved.error()),
        false);
  return success_outcome();
}

StepOutcome run(const steps::Undo&, std::uint32_t) { return undo_redo_step(0); }
StepOutcome run(const steps::Redo&, std::uint32_t) { return undo_redo_step(1); }

}  // namespace orv_script::cases

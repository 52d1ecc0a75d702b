// Dropping files or text onto an element: the drop target registered on it
// or an ancestor is asked as a native drag would ask it (enter, drop,
// leave), so the piece's own callbacks run.

#include <fmt/format.h>

#include "lib/steps/input_cases.hpp"
#include "lib/steps/input_support.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/script/tree_access.hpp"
#include "orv/spec/drop_target.hpp"
#include "orv/spec/file_uri.hpp"

namespace orv_script::cases {
namespace {

using orv_core::shell::backend_call;
using orv_core::tree::NodeOps;

std::optional<orv_spec::DropTarget> find_drop_target(NodeId node) {
  for (std::optional<NodeId> at = node; at; at = tree_access::parent(*at)) {
    if (auto target = backend_call([&](NodeOps& tree) { return tree.drop_target_of(*at); })) return target;
  }
  return std::nullopt;
}

// One item: the files as a URI list, then the text.
orv_spec::DragPayload drop_payload(const steps::Drop& step) {
  orv_spec::DragItem item;
  if (!step.files.empty())
    item.representations.push_back(
        {std::string(orv_spec::kUriListType), orv_spec::make_drag_bytes(orv_spec::file_uri_list(step.files))});
  if (step.text) item.representations.push_back({"text/plain", orv_spec::make_drag_bytes(*step.text)});
  return orv_spec::DragPayload{{std::move(item)}};
}

}  // namespace

StepOutcome run(const steps::Drop& step, std::uint32_t) {
  const std::expected<NodeId, StepOutcome> node = tree_access::resolve_element(step.id);
  if (!node) return node.error();
  const std::optional<orv_spec::DropTarget> target = find_drop_target(*node);
  if (!target) return failure_outcome(string_literal(step.id) + " has no drop target", true);

  orv_spec::DragPayload payload = drop_payload(step);
  const Point at = input::point_in_element(*node, step.at);
  // A synthesized drop offers every operation; the native one only the default.
  orv_spec::DragInfo info{payload.type_names(), {1, 2, 3}, at.x, at.y, 0};

  if (!step.phase || *step.phase == "drop") {
    const std::string refused = string_literal(step.id) + " refused the drop";
    if (target->on_drag_over(info) == orv_spec::kNoDropOperation) return failure_outcome(refused, false);
    if (target->on_drop(std::move(info), std::move(payload)) == orv_spec::kNoDropOperation)
      return failure_outcome(refused, false);
  } else if (*step.phase == "enter") {
    if (target->on_drag_over(info) == orv_spec::kNoDropOperation)
      return failure_outcome(string_literal(step.id) + " refuses this drag", false);
  } else if (*step.phase == "leave") {
    target->on_drag_leave();
  } else {
    return failure_outcome(fmt::format("unknown drop phase {} (enter, leave or drop)", string_literal(*step.phase)),
                           false);
  }
  drain();
  return success_outcome();
}

}  // namespace orv_script::cases

/*
 * Builds the native progress node from untracked first values, then binds at most one source to
 * it: the value, clamped to a fraction, when determinate, otherwise the active flag if it is
 * computed.
 */
#include "orv/pieces/leaves/progress.hpp"

#include <optional>

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/sources/bind_progress_value.hpp"

namespace orv_pieces::leaves {

NodeId ProgressPiece::build(BuildCtx ctx) && {
  using orv_core::tree::AnyValue;
  using orv_core::tree::ProgressUpdate;
  orv_core::tree::ProgressProps props;
  if (determinate) props.value = sources::clamp_fraction(value.get_untracked());
  props.active = active.get_untracked();
  props.large = large;
  // Saved before the props are moved into the node, since the effect needs the flag as its
  // starting value.
  const std::uint8_t now_active = props.active;
  const NodeId node = build_native_node(ctx, "orv.progress", AnyValue::of(std::move(props)));
  if (determinate) {
    sources::bind_progress_value(std::move(value), node);
  } else if (active.is_computed()) {
    bind_effect<std::uint8_t>(
        [source = std::move(active)] { return source.get(); },
        [node](std::uint8_t flag) {
          orv_core::shell::node_update_props(
              node, AnyValue::of(ProgressUpdate{ProgressUpdate::Active{flag}}), false);
        },
        std::optional<std::uint8_t>(now_active));
  }
  return node;
}

}  // namespace orv_pieces::leaves

/*
 * Builds a native two-state control bound both ways to a boolean signal: signal changes go out as
 * node updates and toggled events are written back, with one shared cell of the last state sent
 * linking the two directions.
 */
#include "orv/pieces/inputs/toggle.hpp"

#include <memory>
#include <optional>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/node_building.hpp"

namespace orv_pieces::inputs {

namespace tree = orv_core::tree;

NodeId TogglePiece::build(BuildCtx ctx) && {
  const bool on = value.get_untracked();
  const std::uint8_t now_enabled = enabled.get_untracked();
  const NodeId node =
      build_native_node(ctx, "orv.toggle",
                        AnyValue::of(tree::ToggleProps{on, now_enabled, std::uint8_t(check_box)}));
  // Starts as the built state, so the effect's first run finds nothing new to send.
  const auto pushed = std::make_shared<std::optional<bool>>(on);
  bind_effect<bool>([value = value] { return value.get(); },
                    [node](bool state) {
                      send_input_update(node, AnyValue::of(tree::ToggleUpdate{0, state}));
                    },
                    pushed);
  piece_enabled_effect(node, enabled, [](bool flag) {
    return AnyValue::of(tree::ToggleUpdate{1, flag});
  });
  bind_node_handler(node, [value = value, pushed](const NativeEvent& event) {
    if (event.kind != event_kind::toggled) return;
    const auto* state = event.payload_as<std::uint8_t>();
    if (!state) return;
    // Writing the state the signal holds would wake its subscribers for nothing.
    if (value.get_untracked() == (*state != 0)) return;
    // Example: built on, switched off by the user, then set on again by a subscriber. With the
    // cell still holding on, the effect would send nothing and the control would stay off.
    pushed->reset();  // the control shows the user's state, whatever the turn leaves
    value.set(*state != 0);
  });
  return node;
}

}  // namespace orv_pieces::inputs

/*
 * Sends property updates to input nodes, and keeps a node's enabled flag in step with a computed
 * source.
 */
#include "orv/pieces/inputs/enabled_effect.hpp"

#include <optional>

#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/bind_effect.hpp"

namespace orv_pieces::inputs {

void send_input_update(NodeId node, AnyValue update) {
  orv_core::shell::node_update_props(node, std::move(update), false);
}

void piece_enabled_effect(NodeId node, const sources::FlagSource& enabled,
                          std::function<AnyValue(bool enabled)> update) {
  // A flag that is not computed gets no effect, so the caller must put its value in the node's
  // initial props, as DatePickerPiece does.
  if (!enabled.is_computed()) return;
  bind_effect<bool>([enabled] { return enabled.get() != 0; },
                    [node, update = std::move(update)](bool on) { send_input_update(node, update(on)); },
                    std::nullopt);
}

}  // namespace orv_pieces::inputs

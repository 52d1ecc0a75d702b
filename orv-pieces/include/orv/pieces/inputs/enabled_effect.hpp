#pragma once
// The enabled flag every input piece pushes into its node: a computed flag
// gets an effect that sends the piece's own Enabled update whenever the
// flag changes (and once on its first run); a fixed flag gets nothing, its
// value being part of the creation record.

#include <functional>

#include "orv/core/tree/any_value.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::inputs {

using orv_core::tree::AnyValue;
using orv_core::tree::NodeId;

// Sends an update to an input's node, then lets the shell catch up (events
// pumped, deferred calls run). Input updates never change the node's size.
void send_input_update(NodeId node, AnyValue update);

void piece_enabled_effect(NodeId node, const sources::FlagSource& enabled,
                          std::function<AnyValue(bool enabled)> update);

}  // namespace orv_pieces::inputs

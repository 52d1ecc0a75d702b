#pragma once
// Node handlers: how a piece hears what the native control behind one of its
// nodes reports. A handler belongs to the scope current when it was bound,
// runs with that scope current, and ignores every event once the scope is
// disposed; it stays registered until its node leaves the tree.

#include <cstdint>
#include <functional>

#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_pieces {

using orv_core::tree::NativeEvent;
using orv_core::tree::NodeId;

// Event kinds and their payloads, as pieces name them.
namespace event_kind = orv_core::tree::event_kind;
using orv_core::tree::TextSelection;

using HandlerFn = std::function<void(const NativeEvent& event)>;

// Registers `callback` for the node's events under the current scope, then
// lets the shell catch up (events pumped when pending, deferred calls run).
void bind_node_handler(NodeId node, HandlerFn callback);

}  // namespace orv_pieces

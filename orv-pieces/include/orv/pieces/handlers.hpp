#pragma once
// Node handlers: how a piece hears what the native control behind one of its
// nodes reports. A handler belongs to the scope current when it was bound,
// runs with that scope current, and ignores every event once the scope is
// disposed; it stays registered until its node leaves the tree.

#include <cstdint>
#include <functional>

#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_pieces {

using orv_core::tree::NativeEvent;
using orv_core::tree::NodeId;

// The event kinds pieces of this library consume, and their payloads.
namespace event_kind {
inline constexpr std::uint8_t tap = 12;                     // orv_geometry::Point
inline constexpr std::uint8_t link_activated = 13;          // std::string: the link
inline constexpr std::uint8_t text_selection_changed = 14;  // TextSelection
}  // namespace event_kind

using orv_core::shell::TextSelection;

using HandlerFn = std::function<void(const NativeEvent& event)>;

// Registers `callback` for the node's events under the current scope, then
// lets the shell catch up (events pumped when pending, deferred calls run).
void bind_node_handler(NodeId node, HandlerFn callback);

}  // namespace orv_pieces

#pragma once
// A backend event for one node, queued and pumped as the event loop does
// when the native side reports it.

#include <cstdint>
#include <utility>

#include "orv/core/shell/event_pump.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::testing {

inline void deliver_event(tree::NodeId node, std::uint8_t kind, tree::AnyValue payload = {}) {
  BackendEvent e;
  e.kind = kind;
  e.node_word = node.to_word();
  e.payload = std::move(payload);
  shell::queue_backend_event(std::move(e));
  shell::pump_events();
}

}  // namespace orv_core::testing

#pragma once
// Backend events: what the native side reports while a tree operation runs
// waits in CoreState's queue until the tree is free, then pump_events hands
// each event to its consumer or to the handlers of its node, and ends every
// pass with a drain of the reactive runtime.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_core::shell {

using tree::NativeEvent;
using tree::NodeId;

// Drains the queue; a call made while a pump runs returns at once (the
// running pump sees what was queued).
void pump_events();
void mark_events_pending();

// Queues an event for a node (all ones: the application or main window) and
// pumps at once when the tree is free.
void send_node_event(std::uint64_t node, NativeEvent event);

void queue_backend_event(BackendEvent event);
void queue_backend_events(std::vector<BackendEvent> events);
// Removes the first queued event of `kind` whose one-byte payload is `byte`
// and whose target is not `not_target`; the others keep their order.
std::optional<BackendEvent> take_matching_event(std::uint64_t not_target, std::uint8_t kind,
                                                std::uint8_t byte);
std::size_t queued_events();

// The consumer of a kind the shell does not deliver to nodes: presentation
// answers (38), image results (39 to 42), menu actions (44), toolbar events
// (45), lifecycle changes (50) and the system back (33 without a target).
// Their modules register here; a kind without a consumer is dropped.
using EventConsumer = std::function<void(BackendEvent& event)>;
void set_event_consumer(std::uint8_t kind, EventConsumer consumer);

// Sees every (node, event) that send_node_event queues; none clears it.
using ActionObserver = std::function<void(std::uint64_t node, const NativeEvent& event)>;
void set_action_observer(ActionObserver observer);

// For a backend that keeps what it reports (rather than queueing it here):
// the shell takes its events after every tree operation and pump pass.
void set_backend_event_source(std::function<std::vector<BackendEvent>()> source);

// Delivers one event to the handlers of its node (none: the main window's
// root), all in one reactive batch.
void deliver_event(std::uint64_t node, const NativeEvent& event);

// Registers on `node` a handler that calls `callback` for taps (kind 12),
// with the scope current at registration, while that scope lives.
void add_tap_callback(NodeId node, std::function<void()> callback);

// The primary pointer is a mouse or a pen (true) or touch (false), as a
// signal created by the first primary-pointer event.
std::optional<bool> primary_pointer_is_mouse();

}  // namespace orv_core::shell

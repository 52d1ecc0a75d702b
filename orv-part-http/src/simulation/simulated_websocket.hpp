#pragma once

#include <memory>

#include "orv/http/simulation/network.hpp"

namespace orv_part_http::simulation {

// Opens a simulated WebSocket answered by `responder` (none: no route
// matched, so the open step fails). `connect_failed` is the outcome of the
// connect's fault decision.
std::shared_ptr<client::WebSocketHandle> start_simulated_websocket(
    std::shared_ptr<SimulatedNetwork> network, TransportRequest request, WsResponder responder,
    bool connect_failed, std::shared_ptr<client::WebSocketEventSink> sink);

}  // namespace orv_part_http::simulation

#pragma once

#include <expected>
#include <memory>

#include "orv/http/simulation/network.hpp"

namespace orv_part_http::simulation {

// Runs one HTTP operation with its answer already decided; the handle owns
// the operation, and callbacks on the clock only hold it weakly.
std::shared_ptr<client::RequestHandle> start_simulated_request(
    std::shared_ptr<SimulatedNetwork> network, TransportRequest request,
    std::expected<SimResponse, HttpError> answer, std::shared_ptr<client::TransportEventSink> sink);

}  // namespace orv_part_http::simulation

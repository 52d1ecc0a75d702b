#pragma once
// What simulated requests and WebSockets share.

#include "orv/http/client/error.hpp"

namespace orv_part_http::simulation {

inline client::HttpError connection_failure() {
  return client::HttpError::transport("simulated connection failure");
}

}  // namespace orv_part_http::simulation

#pragma once
// What simulated requests and WebSockets share.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "orv/http/client/error.hpp"

namespace orv_part_http::simulation {

inline client::HttpError connection_failure() {
  return client::HttpError::transport("simulated connection failure");
}

// Credit saturates instead of wrapping, so a huge grant never turns into none.
inline void add_credit(std::uint32_t& credit, std::uint32_t more) {
  const std::uint64_t sum = std::uint64_t{credit} + more;
  credit = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace orv_part_http::simulation

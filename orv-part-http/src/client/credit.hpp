#pragma once
// The chunk credit that a handle's grant adds to, shared by every transport.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orv_part_http::client {

// Credit saturates instead of wrapping, so a huge grant never turns into none.
inline void add_credit(std::uint32_t& credit, std::uint32_t more) {
  const std::uint64_t sum = std::uint64_t{credit} + more;
  credit = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace orv_part_http::client

#pragma once
// One GET through the platform's HTTP module, for callers that want a whole
// body and nothing else (a picture element given a web address): redirects
// are followed as the module follows them, the body is capped and the whole
// exchange has a time-out. Every failure reads the same: no body.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace orv_winhttp {

struct FetchLimits {
  std::size_t max_bytes = 0;           // a longer body fails the fetch
  std::chrono::milliseconds time_out{};  // for the whole exchange, at least 1 ms
};

// The whole body of a 2xx answer, or none; a body the connection cut short
// of its Content-Length is none.
using FetchDone = std::move_only_function<void(std::optional<std::vector<std::uint8_t>>)>;

// Any thread. GETs an http or https `url` and calls `done` exactly once: on
// one of the module's threads, or inside this call when the request cannot
// start (no module, an address it cannot take).
void fetch(std::string_view url, const FetchLimits& limits, FetchDone done);

}  // namespace orv_winhttp

#pragma once
// The records owners register with the route table: a Router opens and
// reports its part of the route path, a BackHandler takes back requests.
// Both are built whole by their owner and never changed once registered; a
// missing operation answers false, nothing or 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/tree/node_id.hpp"

namespace orv_core::nav {

using tree::NodeId;

struct Router {
  // Shows the route `segment` names (the empty text: the router's root).
  std::function<bool(std::string_view segment)> open{};
  // Goes back one step; the flag is false for a step asked by the table.
  std::function<bool(bool)> back{};
  // The segment shown now.
  std::function<std::string()> current_segment{};
  // Accepts `segment` below what the router shows.
  std::function<bool(std::string_view segment)> push{};
  // The router's part of the current route path.
  std::function<std::vector<std::string>()> path{};
  // Higher is asked first.
  std::function<std::uint64_t()> priority{};
  // Whether the router takes part now.
  std::function<bool()> enabled{};
  // Nesting depth: deeper routers have larger values.
  std::uint64_t depth = 0;
};

struct BackHandler {
  NodeId node{};  // how deep it sits in the element tree decides among equals
  std::function<std::uint64_t()> priority{};
  std::function<bool()> enabled{};
  std::function<bool()> wants_back{};  // it would act on a back request now
  std::function<void()> go_back{};
};

using SharedRouter = std::shared_ptr<const Router>;
using SharedBackHandler = std::shared_ptr<const BackHandler>;
// One id names one entry across routers, fallback routers and back handlers.
using NavEntryId = std::uint64_t;

}  // namespace orv_core::nav

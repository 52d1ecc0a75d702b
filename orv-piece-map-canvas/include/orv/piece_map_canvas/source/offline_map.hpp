#pragma once
// The offline world map served in process: the files of a map folder
// (style.json, world.pmtiles) answer at a reserved host under ".invalid"
// through a simulated network in a client's simulation slot, with byte
// ranges, so the map loads without a socket or an open port. Requests to
// every other host keep going to the real network. Should the route be
// missing, ".invalid" never resolves and the map fails at once.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "orv/http/client/simulation_slot.hpp"

namespace orv_piece_map_canvas::source {

inline constexpr std::string_view kOfflineMapBase = "https://map.orv.invalid/";
inline constexpr std::string_view kOfflineMapStyleUrl = "https://map.orv.invalid/style.json";

// Serves `folder` at kOfflineMapBase through `slot`: on its simulated
// network when it has one, else on a new one that runs on the monotonic
// clock. Returns the style's address. Fails, changing nothing, when the
// folder has no style.json or the slot holds a simulation of another kind.
std::expected<std::string, std::string> serve_offline_map(
    const std::filesystem::path& folder,
    const std::shared_ptr<orv_part_http::client::SimulationSlot>& slot =
        orv_part_http::client::default_simulation_slot());

}  // namespace orv_piece_map_canvas::source

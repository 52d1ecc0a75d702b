#pragma once
// The map view the program installs behind build_map_piece: the map canvas
// piece over the screen's map state, and the offline world map it loads by
// default, served in process from the "world-map" folder beside the program.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "orv/http/client/client.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"
#include "orv/travel/map_piece.hpp"

namespace orv_travel {

// The map canvas as a map view factory: labels in the language given, its
// "interacted" value as the busy check and its frame summary's completeness
// as the frame check. Every view shares `client` (by default the process's);
// `made` sees each view made (tests read its signals and caches).
using MapCanvasMade = std::function<void(const std::shared_ptr<orv_piece_map_canvas::view::MapView>&)>;
MapViewFactory map_canvas_view_factory(orv_part_http::client::HttpClient client = {}, MapCanvasMade made = {});

// Where the build puts the offline world map: "world-map" beside the
// program.
std::filesystem::path offline_world_map_dir();

// Installs the map canvas factory and, unless ORV_MAP_STYLE_URL names
// another style, serves `folder` at the default style URL in the process's
// simulation slot. A folder that cannot be served is answered as an error;
// the factory is installed all the same, and the map then reports itself
// unavailable.
std::expected<void, std::string> install_map_canvas(const std::filesystem::path& folder = offline_world_map_dir());

}  // namespace orv_travel

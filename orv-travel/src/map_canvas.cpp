/*
 * Connects the real map canvas to the factory slot that build_map_piece draws from, and starts the
 * offline map when no other style is chosen. install_map_canvas has to run before the first page
 * with a map is built, since a page built earlier gets the unavailable view.
 */
#include "orv/travel/map_canvas.hpp"

#include <cstdlib>

#include "orv/piece_map_canvas/source/offline_map.hpp"
#include "orv/piece_map_canvas/view/map_view_piece.hpp"
#include "orv/spec/asset_roots.hpp"

namespace orv_travel {

namespace canvas = orv_piece_map_canvas;

static_assert(canvas::source::kOfflineMapStyleUrl == kDefaultMapStyleUrl,
              "the default style is the one the offline map serves");

MapViewFactory map_canvas_view_factory(orv_part_http::client::HttpClient client, MapCanvasMade made) {
  return [client = std::move(client), made = std::move(made)](const orv_piece_map::MapState& state,
                                                              std::string language, std::string style_url) {
    const auto options = canvas::view::MapViewOptions::create(state);
    options.set_language(std::move(language));
    canvas::view::MapViewPiece built = canvas::view::map_view_piece(std::move(style_url), options, client);
    // made may be empty; when set, it is handed each new view before the page receives it.
    if (made) made(built.view);
    return MapView{
        .piece = std::move(built.piece),
        .busy = [interacted = options.interacted] { return interacted.get(); },
        .frame_closed = [summary = options.frame_summary] { return summary.get().complete; },
    };
  };
}

std::filesystem::path offline_world_map_dir() {
  // With no known executable directory this is the relative path world-map, resolved against the
  // working directory.
  return orv_spec::executable_dir().value_or(std::filesystem::path()) / "world-map";
}

std::expected<void, std::string> install_map_canvas(const std::filesystem::path& folder) {
  set_map_view_factory(map_canvas_view_factory());
  const char* chosen = std::getenv("ORV_MAP_STYLE_URL");
  // An empty variable counts as unset, as it does in map_style_url, so both agree on when the
  // default style applies.
  if (chosen && *chosen) return {};
  const auto served = canvas::source::serve_offline_map(folder);
  if (!served) return std::unexpected(served.error());
  return {};
}

}  // namespace orv_travel

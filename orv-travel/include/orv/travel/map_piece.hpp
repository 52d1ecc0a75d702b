#pragma once
// The one seam between the application and the map view: build_map_piece
// turns a map state into the piece both screens place, with the memo that
// says when the map hint may show. The map view itself comes through a
// factory; until one is installed the map is reported unavailable (status
// Failed) and an empty container takes its place, so every screen still
// works without it.

#include <functional>
#include <string>
#include <string_view>

#include "orv/piece_map/state/map_state.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/memo.hpp"

namespace orv_travel {

inline constexpr std::string_view kMapViewMissing = "the map view is not part of this build";
// The style the map loads unless ORV_MAP_STYLE_URL names another: the
// offline world map the build serves in process.
inline constexpr std::string_view kDefaultMapStyleUrl = "https://map.orv.invalid/style.json";

// What a map view gives the application: its piece and the two values the
// hint waits for (read tracked).
struct MapView {
  orv_pieces::AnyPiece piece;
  std::function<bool()> busy;          // the view's first readiness value; false when created
  std::function<bool()> frame_closed;  // the closing flag of its latest frame summary
};
using MapViewFactory =
    std::function<MapView(const orv_piece_map::MapState& state, std::string label_language, std::string style_url)>;

// Installs the factory build_map_piece uses; an empty one restores the
// unavailable stand-in. Process-wide, set before the first map is built.
void set_map_view_factory(MapViewFactory factory);

struct MapPiece {
  orv_pieces::AnyPiece piece;
  orv_reactive::Memo<bool> hint_visible;
};

MapPiece build_map_piece(const orv_piece_map::MapState& state);

// True exactly while the state's status is Ready.
orv_reactive::Memo<bool> map_style_ready(const orv_piece_map::MapState& state);
// Style ready, the view not busy and its latest frame closed, read in that
// order and no further than the first that fails.
orv_reactive::Memo<bool> map_hint_visible(orv_reactive::Memo<bool> style_ready, std::function<bool()> busy,
                                          std::function<bool()> frame_closed);

// The language part of a locale: the text before the first "_" or "-".
std::string label_language(std::string_view locale);
std::string map_style_url();

}  // namespace orv_travel

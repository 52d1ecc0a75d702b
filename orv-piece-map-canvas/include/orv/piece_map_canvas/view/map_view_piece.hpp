#pragma once
// The piece an application places to show a map: a canvas painted by the
// frame update, the five gesture recognisers on it, and the attribution
// strip laid over its bottom-left corner. Making it creates the view,
// starts loading the style and the camera request effect, and ties the
// view's clean-up to the current scope.

#include <memory>
#include <string>

#include "orv/piece_map_canvas/view/map_view.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_piece_map_canvas::view {

// The view comes back beside the piece for the application's own memos and
// for tests; the piece holds it too.
struct MapViewPiece {
  orv_pieces::AnyPiece piece;
  std::shared_ptr<MapView> view;
};

MapViewPiece map_view_piece(std::string style_url, MapViewOptions options,
                            orv_part_http::client::HttpClient client = {});

}  // namespace orv_piece_map_canvas::view

#pragma once
// The small texts that tell whether a map can be used, and the element
// identifier of the piece holding a city map, which turns "city_map_ready"
// once that map has drawn.

#include "orv/piece_map/state/map_state.hpp"
#include "orv/pieces/element_id_hooks.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/memo.hpp"

namespace orv_travel {

orv_pieces::AnyPiece map_hint_label();
orv_pieces::AnyPiece map_loading_label();
orv_pieces::AnyPiece map_unavailable_label();
orv_pieces::AnyPiece city_map_unavailable_label();
// Shows `view` while the map's status is of `kind`.
orv_pieces::AnyPiece while_status(const orv_piece_map::MapState& map, orv_piece_map::MapStatus::Kind kind,
                                  orv_pieces::AnyPiece (*view)());

orv_pieces::ReactiveElementId city_map_ready_id(orv_reactive::Memo<bool> hint_visible);

}  // namespace orv_travel

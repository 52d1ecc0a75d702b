/*
 * Supplies the small map labels and ties what is shown to the map's state. while_status covers a
 * single status kind, so a page adds one call for each kind it wants to report.
 */
#include "orv/travel/status_views.hpp"

#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/travel/element_ids.hpp"
#include "orv/travel/texts.hpp"
#include "view_parts.hpp"

namespace orv_travel {

using orv_pieces::AnyPiece;

AnyPiece map_hint_label() {
  return orv_pieces::dress(view::note(message_text("map_hint"), 7, view::secondary_text()))
      .id(element_id("map_ready"));
}

AnyPiece map_loading_label() { return view::note(message_text("map_loading"), 9); }
AnyPiece map_unavailable_label() { return view::note(message_text("map_unavailable"), 9); }
AnyPiece city_map_unavailable_label() { return view::note(message_text("city_map_unavailable"), 9); }

AnyPiece while_status(const orv_piece_map::MapState& map, orv_piece_map::MapStatus::Kind kind, AnyPiece (*view)()) {
  // The status is read inside the condition, so the label comes and goes as the map moves from
  // Loading to Ready or Failed.
  return orv_pieces::containers::ShowPiece::when([status = map.status, kind] { return status.get().kind == kind; },
                                                 view);
}

// The text switches between two ids as the hint does, so the declarations of both are listed up
// front.
orv_pieces::ReactiveElementId city_map_ready_id(orv_reactive::Memo<bool> hint_visible) {
  return {
      .text = [hint_visible] { return std::string(hint_visible.get() ? "city_map_ready" : "city_map_pending"); },
      .declarations = {&declared_id("city_map_ready"), &declared_id("city_map_pending")},
  };
}

}  // namespace orv_travel

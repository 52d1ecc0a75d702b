/*
 * Builds the start screen as one scrolling column: a city photo, an introduction with navigation
 * buttons, then the world map under its own header. The navigation path and the map state come
 * from the caller and are captured by the button handlers, so a press changes the route or moves
 * the camera through them. The map's hint and status labels follow that same map state.
 */
#include "orv/core/ambient/window_ambient.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/element_ids.hpp"
#include "orv/travel/map_piece.hpp"
#include "orv/travel/screens.hpp"
#include "orv/travel/status_views.hpp"
#include "orv/travel/texts.hpp"
#include "view_parts.hpp"

namespace orv_travel {

using namespace orv_pieces;
using containers::children;
using containers::RowPiece;
using containers::ShowPiece;
using containers::StackPiece;
using orv_piece_map::MapState;
using orv_piece_map::MapStatus;

namespace {

// Only the height is fixed; the size decorator below gets no width.
constexpr double kWorldMapHeight = 320;

// Each button sets the path to a single route rather than appending one to what is there.
AnyPiece introduction(const NavigationPath& path) {
  AnyPiece buttons = RowPiece{
      children(view::button(message_text("my_trip"), [path] { path.set({AppRoute::trip()}); })
                   .id(element_id("open_trip")),
               view::button(message_text("preferences"), [path] { path.set({AppRoute::settings()}); })
                   .id(element_id("open_settings"))),
      0, 0, 8, 1};
  return dress(StackPiece{
                   children(view::note(text_source(message("collection").arg_number("count", double(kCityCount))),
                                       9, view::teal_pair()),
                            view::heading(message_text("choose_city"), 0, 1),
                            view::note(message_text("escape_caption"), 6, view::secondary_text()),
                            std::move(buttons)),
                   8, 0})
      .padding(12);
}

// Builds the map piece first, because the header needs its hint_visible before the piece itself is
// moved into the decorated map. The camera buttons act on the same world state that the piece was
// built from.
AnyPiece map_section(const MapState& world) {
  MapPiece map = build_map_piece(world);
  AnyPiece camera = RowPiece{
      children(view::button(message_text("map_world"), [world] { world.fit_bounds(-130, -40, 155, 65, 24); })
                   .id(element_id("map_world")),
               view::button(message_text("map_zoom_in"), [world] { world.zoom_by(1); }).id(element_id("map_zoom_in")),
               view::button(message_text("map_zoom_out"), [world] { world.zoom_by(-1); })
                   .id(element_id("map_zoom_out"))),
      0, 0, 8, 1};
  // The hint's condition is a callback reading a captured copy of the hint_visible handle, so it
  // can be evaluated after this function has returned. The loading and failure labels are each
  // tied to one status kind of the map.
  AnyPiece map_header = dress(StackPiece{
                                  children(view::heading(message_text("map_heading"), 2, 2),
                                           ShowPiece::when([hint = map.hint_visible] { return hint.get(); },
                                                           map_hint_label),
                                           std::move(camera),
                                           while_status(world, MapStatus::Kind::Loading, map_loading_label),
                                           while_status(world, MapStatus::Kind::Failed, map_unavailable_label)),
                                  8, 1})
                            .padding(12);
  // The label goes on the map itself: the size and expand layout nodes have
  // no native control to carry it.
  AnyPiece world_map = view::wrap_all(std::move(map.piece), decorators::accessibility_label(message_text("map_heading")),
                                      decorators::size(std::nullopt, sources::NumberSource(kWorldMapHeight)),
                                      decorators::expand(0), decorators::element_id("destination_map"));
  return dress(StackPiece{children(std::move(map_header), std::move(world_map)), 0, 1}).expand(0);
}

}  // namespace

// Gives 220 for a compact height class and 300 otherwise, including when no size class is known
// yet, which the check for an empty size catches before it is read.
double home_photo_height() {
  const orv_core::ambient::MaybeSizeClass size = orv_core::ambient::current_size_class();
  return size && size->height == orv_core::ambient::HeightClass::Compact ? 220 : 300;
}

AnyPiece discover_screen(const NavigationPath& path, const MapState& world) {
  // The height is passed as a function, not called here, so the photo can ask for it again when
  // the size class differs.
  AnyPiece photo = view::banner_photo(city_photo(0), home_photo_height).id(element_id("home_photo"));
  AnyPiece content =
      dress(StackPiece{children(std::move(photo), introduction(path), map_section(world)), 0, 1}).expand(0);
  return dress(view::scroll(std::move(content))).id(element_id("home_screen"));
}

}  // namespace orv_travel

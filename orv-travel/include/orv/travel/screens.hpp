#pragma once
// The application's four screens, one per kind of route, and the
// saved-trip summary the saved screen shows.

#include <cstdint>

#include "orv/piece_map/state/map_state.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/travel/trip.hpp"

namespace orv_travel {

// The page of City(city): photo, planning form and the city's map.
orv_pieces::AnyPiece trip_screen(std::uint64_t city, const TripState& state);
// The page of Discover: the collection, its buttons and the world map.
orv_pieces::AnyPiece discover_screen(const NavigationPath& path, const orv_piece_map::MapState& world);
// The page of Settings: language, theme and the two notes.
orv_pieces::AnyPiece preferences_screen();
// The page of Trip: the saved trip, or an invitation to plan one.
orv_pieces::AnyPiece saved_screen(const SavedTrip& saved, const NavigationPath& path);

// The summary of the saved trip; built only while one is saved.
orv_pieces::AnyPiece saved_trip_view(const SavedTrip& saved, const NavigationPath& path);
orv_pieces::AnyPiece saved_return_label(OrvCivilDate departs_on, double stay_nights);
orv_pieces::AnyPiece trip_empty_label();

// The photo height of the discover and saved screens: 220 in a window of
// compact height, else (and with no size class known) 300.
double home_photo_height();

}  // namespace orv_travel

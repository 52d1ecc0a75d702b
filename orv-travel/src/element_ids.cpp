/*
 * Holds the table of element id declarations, registers it with the core while the program's
 * globals are initialised, and answers lookups from that same table. Pieces get an id from
 * element_id, which pairs the family's text with its declaration; a reactive id, which computes
 * its own text, takes just the declaration from declared_id. A new family has to enter the table
 * before either function is asked for it.
 */
#include "orv/travel/element_ids.hpp"

#include <array>

namespace orv_travel {

namespace {

using orv_core::element_id::DeclarationEntry;

constexpr DeclarationEntry entry(std::string_view family) {
  return DeclarationEntry{family, kPackage, kVersion, "", 0, false};
}

// Differs from entry only in the last flag, set for a family whose elements carry a key, as
// city_row does with its index.
constexpr DeclarationEntry keyed_entry(std::string_view family) {
  return DeclarationEntry{family, kPackage, kVersion, "", 0, true};
}

constexpr std::array kDeclarations{
    // the window
    entry("city_sidebar"), entry("travel_stack"),
    // the city search and its list, rows keyed by their index (no screen shows them)
    entry("city_search"), entry("city_list"), keyed_entry("city_row"),
    // the trip screen
    entry("travel_screen"), entry("destination_photo"), entry("trip_title"), entry("city_tagline"),
    entry("save_trip"), entry("departure_date"), entry("stay_slider"), entry("stay_length"),
    entry("travelers_stepper"), entry("ticket_picker"), entry("interest_picker"), entry("round_trip_toggle"),
    entry("trip_name"), entry("city_map"), entry("city_map_ready"), entry("city_map_pending"),
    // the discover screen
    entry("home_screen"), entry("home_photo"), entry("open_trip"), entry("open_settings"), entry("map_ready"),
    entry("map_world"), entry("map_zoom_in"), entry("map_zoom_out"), entry("destination_map"),
    // the preferences screen
    entry("language_picker"), entry("theme_toggle"),
    // the saved screen
    entry("saved_screen"), entry("saved_photo"), entry("saved_city"), entry("saved_name"),
    entry("saved_departure"), entry("saved_return"), entry("saved_stay"), entry("saved_travelers"),
    entry("saved_interest"), entry("saved_ticket"), entry("saved_trip_type"), entry("edit_trip"),
};

// The comma expression yields true whatever the call returns, so initialising this constant is
// what runs the registration.
[[maybe_unused]] const bool kRegistered = (orv_core::element_id::add_declarations(kDeclarations), true);

}  // namespace

const DeclarationEntry& declared_id(std::string_view family) {
  return orv_core::element_id::declaration_in(kDeclarations, family);
}

orv_pieces::ElementIdText element_id(std::string_view family) {
  // The id keeps this entry's address, which stays valid because kDeclarations has static storage.
  const DeclarationEntry& declaration = declared_id(family);
  return orv_pieces::ElementIdText(std::string(family), &declaration);
}

}  // namespace orv_travel

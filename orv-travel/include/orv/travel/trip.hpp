#pragma once
// The trip being planned and the trip saved: one signal per form field,
// shared by every city's page, and the saved trip, which lives only for
// the session.

#include <cstdint>
#include <optional>
#include <string>

#include "orv/reactive/signal.hpp"
#include "orv/spec/civil_date.hpp"
#include "orv/travel/routes.hpp"

namespace orv_travel {

using orv_spec::OrvCivilDate;

struct Trip {
  std::string name;  // as typed, not trimmed
  std::uint64_t destination = 0;
  OrvCivilDate departs_on;
  double stay_nights = 4.0;
  double travellers = 2.0;
  std::uint64_t interest_choice = 0;  // 0 mixed, 1 culture and food, 2 outdoors and nature
  std::uint64_t ticket_choice = 0;    // 0 economy, 1 business, 2 first class
  bool is_round_trip = true;
  friend bool operator==(const Trip&, const Trip&) = default;
};

struct TripForm {
  orv_reactive::Signal<OrvCivilDate> departure;
  orv_reactive::Signal<double> stay_nights;
  orv_reactive::Signal<double> travellers;
  orv_reactive::Signal<std::uint64_t> interest;
  orv_reactive::Signal<std::uint64_t> ticket_class;
  orv_reactive::Signal<std::string> trip_name;
  orv_reactive::Signal<bool> round_trip;
};

using SavedTrip = orv_reactive::Signal<std::optional<Trip>>;

struct TripState {
  NavigationPath navigation_path;
  TripForm form;
  SavedTrip saved_trip;

  // The signals in the current scope, in that order; the departure defaults
  // to 30 days after `today`.
  static TripState create(OrvCivilDate today);
};

// Days are counted on the proleptic Gregorian calendar, so months and years
// roll over; a result beyond the years a date can hold stops at the last one.
OrvCivilDate add_days(OrvCivilDate date, std::int64_t days);
// Nights rounded half away from zero; NaN counts as 0, beyond 64 bits saturates.
std::int64_t whole_nights(double nights);
// The departure plus the stay in whole nights.
OrvCivilDate return_date(OrvCivilDate departure, double stay_nights);

// The form's values, read untracked, for the trip to `city`; nothing is
// checked or trimmed.
Trip trip_from_form(const TripForm& form, std::uint64_t city);
// The save button's action: stores the form's trip to `city` as the saved
// trip and appends Trip to the navigation path.
void save_trip_handler(const TripState& state, std::uint64_t city);

}  // namespace orv_travel

/*
 * Keeps the trip form's state, turns it into a saved trip and works out return dates. The form
 * lives in signals that the page edits; saving reads them into a plain Trip and opens the saved
 * page. The stay remains a double until return_date rounds it to whole nights.
 */
#include "orv/travel/trip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv_travel {

OrvCivilDate add_days(OrvCivilDate date, std::int64_t days) {
  // A stay stops at the calendar's ends rather than wrapping round.
  const std::int64_t start = date.days_since_epoch();
  // With start two days before the last civil day, room_up is 2, so a stay of 14 nights ends on
  // that last day.
  const std::int64_t room_up = orv_spec::kLastCivilDay - start;
  const std::int64_t room_down = orv_spec::kFirstCivilDay - start;
  // Clamping before the sum keeps it from overflowing, even for the int64 maximum that
  // whole_nights can return.
  return OrvCivilDate::from_days_since_epoch(start + std::clamp(days, room_down, room_up));
}

std::int64_t whole_nights(double nights) {
  // NaN would fail both range checks below and reach the cast, which is undefined for it.
  if (std::isnan(nights)) return 0;
  const double rounded = std::round(nights);  // halves away from zero
  // The int64 maximum has no exact double, so the bound is 2^63, the first value the cast could
  // not hold.
  if (rounded >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

OrvCivilDate return_date(OrvCivilDate departure, double stay_nights) {
  return add_days(departure, whole_nights(stay_nights));
}

TripState TripState::create(OrvCivilDate today) {
  using orv_reactive::Signal;
  TripState state{
      .navigation_path = Signal<std::vector<AppRoute>>::create({}),
      .form = {},
      .saved_trip = {},
  };
  state.form.departure = Signal<OrvCivilDate>::create(add_days(today, 30));
  state.form.stay_nights = Signal<double>::create(4.0);
  state.form.travellers = Signal<double>::create(2.0);
  state.form.interest = Signal<std::uint64_t>::create(0);
  state.form.ticket_class = Signal<std::uint64_t>::create(0);
  state.form.trip_name = Signal<std::string>::create({});
  state.form.round_trip = Signal<bool>::create(true);
  state.saved_trip = Signal<std::optional<Trip>>::create(std::nullopt);
  return state;
}

// Takes a snapshot with untracked reads: later edits to the form reach the saved trip only at the
// next save.
Trip trip_from_form(const TripForm& form, std::uint64_t city) {
  return Trip{
      .name = form.trip_name.get_untracked(),
      .destination = city,
      .departs_on = form.departure.get_untracked(),
      .stay_nights = form.stay_nights.get_untracked(),
      .travellers = form.travellers.get_untracked(),
      .interest_choice = form.interest.get_untracked(),
      .ticket_choice = form.ticket_class.get_untracked(),
      .is_round_trip = form.round_trip.get_untracked(),
  };
}

void save_trip_handler(const TripState& state, std::uint64_t city) {
  // Stored before the page opens, so the saved page finds its trip. The push keeps the city page
  // beneath: [city 3] becomes [city 3, trip].
  state.saved_trip.set(trip_from_form(state.form, city));
  state.navigation_path.update([](std::vector<AppRoute>& path) { path.push_back(AppRoute::trip()); });
}

}  // namespace orv_travel

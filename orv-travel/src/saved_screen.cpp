#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/pieces/containers/rebuilt_content.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/element_ids.hpp"
#include "orv/travel/screens.hpp"
#include "orv/travel/texts.hpp"
#include "view_parts.hpp"

namespace orv_travel {

using namespace orv_pieces;
using containers::children;
using containers::ShowPiece;
using containers::StackPiece;

namespace {

// Whether the name holds anything but Unicode white space. Bytes that are
// not UTF-8 (overlong forms of a space included) count as content.
bool has_content(std::string_view name) { return !orv::utf8::trim_white_space(name).empty(); }

// Values past the known ones fall to the last message of their row.
sources::TextSource interest_text(std::uint64_t choice) {
  return choice == 0 ? message_text("interest_mixed") : choice == 1 ? message_text("interest_culture")
                                                                    : message_text("interest_nature");
}
sources::TextSource ticket_text(std::uint64_t choice) {
  return choice == 0 ? message_text("ticket_economy") : choice == 1 ? message_text("ticket_business")
                                                                    : message_text("ticket_first_class");
}

// A row of the summary: like a sentence, it goes on over more lines where
// the window is too narrow for it, so no date or choice ends in an ellipsis.
AnyPiece detail(sources::TextSource text, std::string_view id) {
  return dress(view::note(std::move(text), 6)).id(element_id(id));
}

}  // namespace

AnyPiece saved_return_label(OrvCivilDate departs_on, double stay_nights) {
  return detail(text_source(message("return_on").arg_text("date", return_date(departs_on, stay_nights).fmt())),
                "saved_return");
}

AnyPiece trip_empty_label() { return dress(view::note(message_text("trip_empty"), 2)).padding(16); }

AnyPiece saved_trip_view(const SavedTrip& saved, const NavigationPath& path) {
  const std::optional<Trip> stored = saved.get_untracked();
  if (!stored) orv::panic("saved trip is present in this branch");
  const Trip trip = *stored;

  AnyPiece photo = view::banner_photo(city_photo(trip.destination), home_photo_height).id(element_id("saved_photo"));

  // An empty or blank name shows the hint, fixed in the language of the build.
  const sources::TextSource name =
      has_content(trip.name) ? sources::TextSource(trip.name) : sources::TextSource(message("trip_name_hint").resolve());
  const bool round_trip = trip.is_round_trip;
  AnyPiece content = dress(StackPiece{
                               children(view::note(message_text("trip_saved"), 9, view::teal_pair()),
                                        dress(view::note(text_source(city_name_key(trip.destination)), 0,
                                                         view::primary_text(), view::kBold))
                                            .id(element_id("saved_city")),
                                        // The name is the user's own, of any length: shown whole.
                                        dress(view::note(name, 3)).id(element_id("saved_name")),
                                        detail(text_source(message("departing_on").arg_text("date", trip.departs_on.fmt())),
                                               "saved_departure"),
                                        ShowPiece::when([round_trip] { return round_trip; },
                                                        [departs_on = trip.departs_on, stay = trip.stay_nights] {
                                                          return saved_return_label(departs_on, stay);
                                                        }),
                                        detail(text_source(message("stay_length").arg_number("count", trip.stay_nights)),
                                               "saved_stay"),
                                        detail(text_source(message("traveler_count").arg_number("count", trip.travellers)),
                                               "saved_travelers"),
                                        detail(interest_text(trip.interest_choice), "saved_interest"),
                                        detail(ticket_text(trip.ticket_choice), "saved_ticket"),
                                        detail(round_trip ? message_text("round_trip") : message_text("one_way"), "saved_trip_type"),
                                        view::button(message_text("edit_trip"),
                                                     [path, city = trip.destination] {
                                                       path.set({AppRoute::city_page(city)});
                                                     })
                                            .id(element_id("edit_trip")),
                                        view::note(message_text("saved_note"), 8, view::secondary_text())),
                               12, 0})
                         .padding(12);
  return dress(StackPiece{children(std::move(photo), std::move(content)), 0, 0}).expand(0);
}

AnyPiece saved_screen(const SavedTrip& saved, const NavigationPath& path) {
  // Rebuilt whenever the saved trip changes, not only when one appears: a
  // page kept on the stack then shows the latest trip, never an earlier one.
  AnyPiece summary = containers::RebuiltContent<Trip>{
      .source = [saved] { return saved.get(); },
      .content = [saved, path](const Trip&) { return saved_trip_view(saved, path); },
  };
  AnyPiece empty = ShowPiece::when([saved] { return !saved.get().has_value(); }, trip_empty_label);
  AnyPiece column = dress(StackPiece{children(std::move(summary), std::move(empty)), 0, 1}).expand(0);
  return dress(view::scroll(std::move(column))).padding(view::below_safe_area_top()).id(element_id("saved_screen"));
}

}  // namespace orv_travel

/*
 * Builds the page of one city: photo, heading with the save button, trip form and map. The form
 * controls are bound to the signals in TripState, which belong to no single city, so what is
 * entered for one city also appears on the next. Pressing save hands that state and the page's
 * city to save_trip_handler. The map has a state of its own, made anew with each page, and the
 * status labels in the form and the map column's id follow it.
 */
#include <vector>

#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/forms/forms.hpp"
#include "orv/pieces/inputs/date_picker.hpp"
#include "orv/pieces/inputs/picker.hpp"
#include "orv/pieces/inputs/slider.hpp"
#include "orv/pieces/inputs/stepper.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/inputs/toggle.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/element_ids.hpp"
#include "orv/travel/map_piece.hpp"
#include "orv/travel/screens.hpp"
#include "orv/travel/status_views.hpp"
#include "orv/travel/texts.hpp"
#include "orv/travel/world_map.hpp"
#include "view_parts.hpp"

namespace orv_travel {

using namespace orv_pieces;
using containers::children;
using containers::RowPiece;
using containers::StackPiece;
using orv_piece_map::MapState;
using orv_piece_map::MapStatus;

namespace {

// Shared by the maps of all cities on this page; only their centre and pin differ.
constexpr double kCityMapZoom = 11.5;

AnyPiece header(std::uint64_t city, const TripState& state) {
  AnyPiece titles = dress(StackPiece{
                              children(view::heading(text_source(city_name_key(city)), 0, 1).id(element_id("trip_title")),
                                       dress(view::note(text_source(city_caption_key(city)), 7, view::secondary_text()))
                                           .id(element_id("city_tagline"))),
                              8, 0})
                        .expand(0);
  // The handler reads the form when pressed, not when the page is built, so it saves the latest
  // entries. The city is fixed with the page.
  AnyPiece save = view::button(message_text("save_trip"), [state, city] { save_trip_handler(state, city); },
                               view::kAccentButtonStyle)
                      .id(element_id("save_trip"));
  return dress(RowPiece{children(std::move(titles), std::move(save)), 0, 0, 12, 1}).expand(0);
}

containers::Children form_fields(const TripForm& form) {
  // The earliest date is the day on which the fields are built, and there is no latest one. The
  // form's first value, 30 days ahead, lies within that range.
  inputs::DatePickerPiece departure{.value = form.departure, .minimum = OrvCivilDate::current(), .maximum = std::nullopt};

  // Accessibility labels go on before expand: given to the expand's layout
  // node, which has no native control, they would name nothing.
  AnyPiece slider = dress(inputs::SliderPiece{.value = form.stay_nights, .minimum = 2, .maximum = 14, .step = 1.0})
                        .accessibility_label(message_text("stay"))
                        .expand(0)
                        .id(element_id("stay_slider"));
  // Passes the signal itself and not its present number, so the text beside the slider can follow
  // it. The saved page passes a plain number instead, since a stored trip does not change.
  AnyPiece nights = dress(view::label(text_source(message("stay_length").arg_text("count", form.stay_nights)), 6))
                        .id(element_id("stay_length"));
  AnyPiece stay = dress(RowPiece{children(std::move(slider), std::move(nights)), 0, 0, 8, 1}).expand(0);

  // The stepper takes its id as a field, unlike the controls below that get theirs through dress.
  // Its range of 1 to 8 holds the form's starting value of 2.
  inputs::StepperPiece travellers{.id = element_id("travelers_stepper"), .value = form.travellers, .minimum = 1,
                                  .maximum = 8, .step = 1, .format = std::nullopt, .decimals = 0,
                                  .mode = inputs::StepperPiece::AskBackend};

  // These numbers are what a saved trip stores, and ticket_text on the saved page reads them back:
  // 0 is economy, 1 business, and anything else first class. A fourth option added here alone
  // would be shown there as first class.
  inputs::PickerPiece<std::uint64_t> ticket(
      std::vector<inputs::PickerOption<std::uint64_t>>{{0, message_text("ticket_economy")}, {1, message_text("ticket_business")}, {2, message_text("ticket_first_class")}},
      form.ticket_class);
  ticket.style = 1;
  // The same pairing holds with interest_text: 0 is mixed, 1 culture, and every other value
  // nature.
  inputs::PickerPiece<std::uint64_t> interest(
      std::vector<inputs::PickerOption<std::uint64_t>>{{0, message_text("interest_mixed")}, {1, message_text("interest_culture")}, {2, message_text("interest_nature")}},
      form.interest);
  interest.style = 0;

  inputs::TextFieldPiece name(form.trip_name);
  // The saved page shows this same message in place of a blank name.
  name.placeholder = message_text("trip_name_hint");

  auto row = [](AnyPiece control, sources::TextSource label) {
    return AnyPiece(forms::FormRow{std::move(control), std::move(label)});
  };
  // The order here is the order of the rows in the form. The ticket picker and the name field get
  // their accessibility labels before expand, for the reason given at the slider.
  return children(row(dress(std::move(departure)).id(element_id("departure_date")), message_text("departure")),
                  row(std::move(stay), message_text("stay")), row(std::move(travellers), message_text("travelers")),
                  row(dress(std::move(ticket)).accessibility_label(message_text("ticket_class")).expand(0).id(element_id("ticket_picker")),
                      message_text("ticket_class")),
                  row(dress(std::move(interest)).id(element_id("interest_picker")), message_text("interests")),
                  row(dress(inputs::TogglePiece{.value = form.round_trip}).id(element_id("round_trip_toggle")),
                      message_text("round_trip")),
                  row(dress(std::move(name)).accessibility_label(message_text("trip_name")).expand(0).id(element_id("trip_name")),
                      message_text("trip_name")));
}

}  // namespace

AnyPiece trip_screen(std::uint64_t city, const TripState& state) {
  // The longitude comes first here and in MapState::create; swapping the two in one place would
  // centre the map on another spot. The city has to be an index below kCityCount, the range that
  // app_route_parse and root_view keep to.
  const auto [lon, lat] = city_position(city);
  const MapState map_state = MapState::create(lon, lat, kCityMapZoom);
  // The pin goes in before the view is built, so the map has it from the start.
  add_destination_pin(map_state, city);
  MapPiece map = build_map_piece(map_state);

  AnyPiece photo = view::photo(city_photo(city)).id(element_id("destination_photo"));

  containers::Children column = children(header(city, state));
  // The fields are moved out of the returned list, which lives until the loop ends.
  for (AnyPiece& field : form_fields(state.form)) column.push_back(std::move(field));
  // Both labels watch the same status, which has one kind at a time, so at most one shows and
  // Ready shows neither. In a build without a map view the status is set to Failed, which brings
  // up the second.
  column.push_back(while_status(map_state, MapStatus::Kind::Loading, map_loading_label));
  column.push_back(while_status(map_state, MapStatus::Kind::Failed, city_map_unavailable_label));
  AnyPiece form = dress(forms::FormPiece{StackPiece{std::move(column), 8, 0}}).padding(12).expand(0);

  AnyPiece labelled_map = view::wrap_all(std::move(map.piece),
                                         decorators::accessibility_label(sources::TextSource::computed([city] {
                                           // The city's name too is read anew, so that after a
                                           // language change the label names it in the new language.
                                           return message("city_map_label")
                                               .arg_text("city", city_name_key(city).resolve())
                                               .resolve();
                                         })),
                                         decorators::expand(2), decorators::element_id("city_map"));
  // The map keeps the id city_map, while this column around it carries the one that changes. On
  // this page hint_visible drives no text, only that id: city_map_ready once the style is ready,
  // the map is not busy and its frame is closed, and city_map_pending until then or when that
  // ceases to hold.
  AnyPiece map_column = dress(StackPiece{children(std::move(labelled_map)), 0, 1})
                            .padding(decorators::InsetsSource::computed([] { return orv_core::EdgeInsets{}; }))
                            .expand(2)
                            .reactive_id(city_map_ready_id(map.hint_visible));

  return dress(StackPiece{children(std::move(photo), std::move(form), std::move(map_column)), 0, 1})
      .expand(2)
      .id(element_id("travel_screen"));
}

}  // namespace orv_travel

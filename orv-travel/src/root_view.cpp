#include <optional>
#include <vector>

#include "orv/localization/negotiation.hpp"
#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/travel/app.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/element_ids.hpp"
#include "orv/travel/texts.hpp"

namespace orv_travel {

using orv_pieces::AnyPiece;
using orv_pieces::nav::NavDestination;
using orv_pieces::nav::NavPiece;

namespace {

// The interface speaks one of the catalogues' locales, in the form the
// language picker offers it, so the picker opens on the language shown.
// English is the region-marked "en-US", found in "en" by fallback; another
// tag ("ja-JP") becomes the catalogue's id that covers its base or its
// language ("ja"). A pseudo-locale ("…-XA") stays, since lookups in it
// mark their texts.
void settle_ui_locale() {
  const auto locale = orv_localization::current_locale_signal();
  const std::string now = locale.get_untracked();
  // Before the English rule, which "en-XA" would otherwise fall under.
  if (orv_localization::is_pseudo_locale(now)) return;
  if (now.size() >= 2 && now.starts_with("en")) {
    locale.set_if_changed("en-US");
    return;
  }
  if (auto covering = orv_localization::covering_app_locale(now)) locale.set_if_changed(std::move(*covering));
}

NavDestination titled(orv_pieces::sources::TextSource title) {
  NavDestination destination;
  destination.title = std::move(title);
  return destination;
}

// The navigation's root is its first destination, Discover: the page an
// empty path shows, and the one back leads to.
std::optional<AppRoute> first_destination(const std::vector<AppRoute>& routes) {
  if (routes.empty()) return std::nullopt;
  return routes.front();
}

}  // namespace

AppState AppState::create() {
  settle_ui_locale();
  TripState trip = TripState::create(OrvCivilDate::current());
  WorldMap world = create_world_map(trip.navigation_path);
  return {std::move(trip), std::move(world)};
}

AnyPiece route_screen(const AppRoute& route, const AppState& state) {
  switch (route.kind) {
    case AppRoute::Kind::City: return trip_screen(route.city, state.trip);
    case AppRoute::Kind::Trip: return saved_screen(state.trip.saved_trip, state.trip.navigation_path);
    case AppRoute::Kind::Settings: return preferences_screen();
    case AppRoute::Kind::Discover: break;
  }
  return discover_screen(state.trip.navigation_path, state.world.state);
}

AnyPiece root_view() { return root_view(AppState::create()); }

AnyPiece root_view(const AppState& state) {
  NavPiece<AppRoute> nav(message_text("app_title"), state.trip.navigation_path);
  nav = std::move(nav).destination(AppRoute::discover(), titled(message_text("discover")));
  for (std::uint64_t city = 0; city < kCityCount; ++city)
    nav = std::move(nav).destination(AppRoute::city_page(city), titled(text_source(city_name_key(city))));
  return orv_pieces::dress(std::move(nav)
                               .destination(AppRoute::trip(), titled(message_text("my_trip")))
                               .destination(AppRoute::settings(), titled(message_text("preferences")))
                               .screen([state](const AppRoute& route) { return route_screen(route, state); })
                               .root_route(first_destination)
                               .style(orv_pieces::nav::NavStyle::Sidebar)
                               .sidebar_width(300)
                               .display_flag(true))
      .id(element_id("city_sidebar"));
}

}  // namespace orv_travel

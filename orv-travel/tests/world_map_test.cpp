/*
 * Checks the city table, the pins made from it and how the world map reacts to zoom, language and
 * taps. Cases run through in_scope, which gives them a thread, a locale and a reactive scope. They
 * change a signal with write and then read the markers or the navigation path, which the map's own
 * reactions have updated by then. A pin's tag ties the parts together: it holds the city index
 * that a tap turns into a route.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/world_map.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_piece_map::MapMarker;
using orv_piece_map::MapState;
using orv_piece_map::MapTap;

// Runs `body` on a fresh thread inside a scope with the catalogues in `locale`.
template <class F>
void in_scope(std::string_view locale, F body) {
  // Capturing by reference is sound because on_fresh_thread joins before it returns. The locale is
  // set inside, since it belongs to the thread that reads it.
  testing::on_fresh_thread([&] {
    testing::use_app_locale(locale);
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, body);
    scope.dispose();
  });
}

// V is deduced apart from T, so a literal such as "ja" can be written to a string signal.
template <class T, class V>
void write(const orv_reactive::Signal<T>& signal, V value) {
  orv_reactive::batch([&] { signal.set(T(std::move(value))); });
}

// Titles come in the marker map's iteration order, which the callers match against city indices.
std::vector<std::string> titles(const MapState& state) {
  std::vector<std::string> out;
  for (const auto& [id, marker] : state.markers.get_untracked()) out.push_back(marker.title);
  return out;
}

// An index past the table does not wrap round: 1000 modulo 28 would be 20, São Paulo, but the
// answer is Paris, the same entry as index 0. Index 27 is the last with a city of its own.
TEST(CityTable, IndicesPastTheTableArePairs) {
  in_scope("en-US", [] {
    EXPECT_EQ(city_name_key(27).id(), "city_cairo");
    EXPECT_EQ(city_photo(27), "photo_cairo");
    // Positions are longitude first, then latitude.
    EXPECT_EQ(city_position(27), (std::pair{31.2357, 30.0444}));
    EXPECT_EQ(city_name_key(28).id(), "city_paris");
    EXPECT_EQ(city_caption_key(28).id(), "caption_paris");
    EXPECT_EQ(city_photo(1000), "photo_paris");
    EXPECT_EQ(city_position(28), (std::pair{2.3522, 48.8566}));
    EXPECT_EQ(city_name_key(20).resolve(), "São Paulo");
    EXPECT_EQ(city_photo(20), "photo_sao_paulo");
  });
}

TEST(CityTable, MarkerBatchAddsOnePinPerIndexInOrder) {
  in_scope("en-US", [] {
    const MapState state = MapState::create(0, 0, 1);
    // The range is half open: 0 to 28 gives indices 0 to 27, and 30 to 31 gives one pin.
    const auto ids = city_marker_batch(state, 0, kCityCount);
    ASSERT_EQ(ids.size(), 28u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const MapMarker marker = *state.marker(ids[i]);
      EXPECT_EQ(marker.tag, std::to_string(i));
      EXPECT_EQ(std::pair(marker.lon, marker.lat), city_position(i));
      EXPECT_EQ(marker.color, kPinRed);
      EXPECT_TRUE(marker.title.empty() && marker.subtitle.empty());
    }
    EXPECT_TRUE(city_marker_batch(state, 5, 5).empty());
    // A reversed range must add nothing, rather than count on from 9 or wrap below zero.
    EXPECT_TRUE(city_marker_batch(state, 9, 3).empty());
    const auto past = city_marker_batch(state, 30, 31);
    ASSERT_EQ(past.size(), 1u);
    // The tag keeps the index as given, 30, although the position falls back to that of city 0.
    EXPECT_EQ(state.marker(past[0])->tag, "30");
    EXPECT_EQ(std::pair(state.marker(past[0])->lon, state.marker(past[0])->lat), city_position(0));
  });
}

TEST(WorldMap, PinsAreTealAndLabelledFromZoomThreeInTheCurrentLanguage) {
  in_scope("en-US", [] {
    const WorldMap world = create_world_map(NavigationPath::create({}));
    ASSERT_EQ(world.world_marker_ids.size(), 28u);
    // Below the label zoom the pins stay on the map with empty titles, hence 28 empty strings and
    // not an empty list.
    const std::vector<std::string> none(28);
    std::vector<std::string> english, japanese;
    for (std::uint64_t i = 0; i < kCityCount; ++i) english.push_back(city_name_key(i).resolve());
    EXPECT_EQ(titles(world.state), none) << "zoom 0.7";
    for (const auto& [id, marker] : world.state.markers.get_untracked()) EXPECT_EQ(marker.color, kPinTeal);

    // The threshold is inclusive: 3.0 shows the names and 2.999 clears them again.
    write(world.state.zoom, 3.0);
    EXPECT_EQ(titles(world.state), english);
    write(world.state.zoom, 2.999);
    EXPECT_EQ(titles(world.state), none);
    write(orv_localization::current_locale_signal(), "ja");
    EXPECT_EQ(titles(world.state), none) << "zoomed out, a language change labels nothing";
    write(world.state.zoom, 5.0);
    // resolve() uses the current language, so these names can be gathered only after the switch to
    // "ja".
    for (std::uint64_t i = 0; i < kCityCount; ++i) japanese.push_back(city_name_key(i).resolve());
    EXPECT_EQ(titles(world.state), japanese);
    EXPECT_EQ(japanese[1], "東京");
    // The zoom stays at 5 here, so the language change alone has to relabel the pins.
    write(orv_localization::current_locale_signal(), "fr");
    EXPECT_EQ(titles(world.state)[3], "Londres");
  });
}

TEST(WorldMap, ATapOnAPinOpensItsCityAndAnythingElseDoesNothing) {
  in_scope("en-US", [] {
    // Two routes to begin with show that a tap replaces the whole path instead of appending to it.
    const NavigationPath path = NavigationPath::create({AppRoute::city_page(3), AppRoute::trip()});
    const WorldMap world = create_world_map(path);
    const auto tap_on = [&](std::optional<orv_piece_map::MarkerId> marker) {
      // The coordinates are arbitrary and far from the tapped pins: the marker id decides, not the
      // place.
      write(world.state.tapped, MapTap{.marker = marker, .screen_x = 10, .screen_y = 20, .lon = 1, .lat = 2});
    };
    tap_on(world.world_marker_ids[27]);
    EXPECT_EQ(path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(27)});
    tap_on(world.world_marker_ids[0]);
    EXPECT_EQ(path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(0)});

    const auto stray = [&](std::string tag) {
      MapMarker marker;
      marker.tag = std::move(tag);
      return world.state.add_marker(std::move(marker));
    };
    // In turn: no number, one past the last index 27, empty, negative, a sign without digits, a
    // number too large for 64 bits, and an id that was not returned by add_marker here. The path
    // must stay as the last good tap left it.
    for (const auto marker : {stray("abc"), stray("28"), stray(""), stray("-1"), stray("+"),
                              stray("99999999999999999999"), orv_piece_map::MarkerId{999999}}) {
      tap_on(marker);
      EXPECT_EQ(path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(0)});
    }
    tap_on(std::nullopt);  // on the map, away from the pins
    EXPECT_EQ(path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(0)});
    // One leading plus is accepted, so this tag reads as 5. It also shows that taps still work
    // after the ignored ones, and that the tag picks the city even on a marker outside the
    // original batch.
    tap_on(stray("+5"));
    EXPECT_EQ(path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(5)});
  });
}

TEST(CityMap, TheDestinationPinIsRedAndAlwaysLabelled) {
  in_scope("en-US", [] {
    const MapState state = MapState::create(139.6917, 35.6895, 11.5);
    const auto id = add_destination_pin(state, 1);
    // The whole marker is compared, so the empty tag counts too: unlike the batch pins, this one
    // carries no city index.
    EXPECT_EQ(*state.marker(id), (MapMarker{.title = "Tokyo", .subtitle = "", .tag = "", .lon = 139.6917,
                                            .lat = 35.6895, .color = kPinRed}));
    // Zoom 0 is well below the world map's label threshold of 3, yet the title stays.
    write(state.zoom, 0.0);
    EXPECT_EQ(state.marker(id)->title, "Tokyo");
    write(orv_localization::current_locale_signal(), "ko");
    EXPECT_EQ(state.marker(id)->title, "도쿄");
  });
}

}  // namespace
}  // namespace orv_travel

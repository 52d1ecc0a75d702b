// The screens built alone on a recording FakeBackend, with the
// application's catalogues.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/travel/screens.hpp"
#include "orv/travel/texts.hpp"
#include "orv/travel/world_map.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_pieces::testing::PieceHarness;

// Dereferences the result of make directly, so it may only be given dates that exist.
OrvCivilDate civil_date(std::int32_t y, std::uint32_t m, std::uint32_t d) { return *OrvCivilDate::make(y, m, d); }

// A harness in English with a scope for the screen's signals.
template <class F>
void with_screen_harness(F body) {
  // The harness is created before the scope and outlives it, so the signals a screen made are
  // disposed of while its backend and tree still stand.
  testing::on_fresh_thread([&] {
    PieceHarness harness;
    testing::use_app_locale("en-US");
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, [&] { body(harness); });
    scope.dispose();
  });
}

// Gives nullopt when no node in the current tree has the element ID; the tests use that to check
// that something is not shown.
std::optional<orv_pieces::NodeId> find(std::string_view id) {
  return orv_core::shell::with_tree([&](orv_core::tree::NodeOps& tree) { return tree.find_by_element_id(id); });
}
// Gives nullopt both when the element is missing and when the harness has no values for its node.
// An expected nullopt in a test table therefore stands for a row that is not shown.
std::optional<std::string> text(const PieceHarness& harness, std::string_view id) {
  const auto node = find(id);
  if (!node) return std::nullopt;
  const auto values = harness.values(*node);
  return values ? std::optional(testing::plain(values->text)) : std::nullopt;
}
// The assertion leaves only this helper when the element is missing: the test is marked as failed
// but carries on with its next line.
void press(std::string_view id) {
  const auto node = find(id);
  ASSERT_TRUE(node) << id;
  PieceHarness::send(*node, orv_core::tree::event_kind::click);
}

// The defaults cross the end of a month: four nights from January 31, 2026 lead to a return on
// February 4. The name is empty, so a test that cares about it sets its own.
Trip trip_to(std::uint64_t city) {
  return Trip{.name = "", .destination = city, .departs_on = civil_date(2026, 1, 31), .stay_nights = 4, .travellers = 2,
              .interest_choice = 0, .ticket_choice = 0, .is_round_trip = true};
}

TEST(SavedTripView, RowsShowTheTripInTheCataloguesWords) {
  struct Case {
    const char* what;
    Trip trip;
    std::vector<std::pair<const char*, std::optional<std::string>>> rows;
  };
  Trip blank = trip_to(1);
  // A space and a tab count as blank and give the hint, while the next trip's name keeps its outer
  // spaces on screen because it has letters between them.
  blank.name = "  \t";
  Trip spaced = trip_to(4);
  spaced.name = " Rome ";
  spaced.interest_choice = 2;
  spaced.ticket_choice = 2;
  Trip one_way = trip_to(0);
  one_way.is_round_trip = false;
  one_way.interest_choice = 1;
  one_way.ticket_choice = 9;  // past the known classes: the last one
  one_way.travellers = 8;
  Trip leap = trip_to(27);
  leap.departs_on = civil_date(2024, 2, 27);
  // Half a night counts as a whole one for the return date: 2.5 nights become 3, and three days
  // after February 27, 2024 is March 1, since that year has a February 29.
  leap.stay_nights = 2.5;
  const Case cases[] = {
      {"blank name",
       blank,
       {{"saved_city", "Tokyo"}, {"saved_name", "A little time away"}, {"saved_return", "Return on February 4, 2026"},
        {"saved_departure", "Departing January 31, 2026"}, {"saved_stay", "4 nights"},
        {"saved_travelers", "Travelers: 2"}, {"saved_interest", "A little of everything"},
        {"saved_ticket", "Economy"}, {"saved_trip_type", "Round-trip"}}},
      {"name with spaces",
       spaced,
       {{"saved_city", "Rome"}, {"saved_name", " Rome "}, {"saved_interest", "Outdoors & nature"},
        {"saved_ticket", "First-class"}}},
      {"one way",
       one_way,
       {{"saved_city", "Paris"}, {"saved_return", std::nullopt}, {"saved_trip_type", "One-way"},
        {"saved_interest", "Culture & food"}, {"saved_ticket", "First-class"}, {"saved_travelers", "Travelers: 8"}}},
      {"leap year", leap, {{"saved_city", "Cairo"}, {"saved_return", "Return on March 1, 2024"}}},
  };
  // A new harness is built for each case, so no tree, signal or path is carried from one trip to
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    with_screen_harness([&](PieceHarness& harness) {
      const SavedTrip saved = SavedTrip::create(c.trip);
      // The path starts with two entries and a city that none of the trips has. Editing must
      // therefore replace the whole stack with the trip's own destination, not just pop the top
      // page.
      const NavigationPath path = NavigationPath::create({AppRoute::city_page(5), AppRoute::trip()});
      harness.build(saved_trip_view(saved, path));
      for (const auto& [id, expected] : c.rows) EXPECT_EQ(text(harness, id), expected) << id;
      press("edit_trip");
      EXPECT_EQ(path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(c.trip.destination)});
    });
  }
}

// Only a name made of white space characters shows the hint; bytes that
// merely look like white space once decoded carelessly are shown as typed.
TEST(SavedTripView, ANameShowsTheHintOnlyWhenEveryCharacterIsWhiteSpace) {
  constexpr std::string_view kHint = "A little time away";
  // The second case mixes a no-break space, an ideographic space, a paragraph separator and a
  // plain space, all of them white space. The later ones are malformed UTF-8, where a decoder that
  // ignores overlong, cut or stray bytes would find only spaces and wrongly show the hint.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", kHint},
      {"\u00A0\u3000\u2029 ", kHint},
      {"\xC2\x20", "\xC2\x20"},              // a lead byte before a plain space
      {"\xC0\xA0", "\xC0\xA0"},              // a space in two bytes
      {"\xE0\x80\xA0", "\xE0\x80\xA0"},      // a space in three bytes
      {"\xF0\x80\x80\xA0", "\xF0\x80\x80\xA0"},  // a space in four bytes
      {"\xE3\x80", "\xE3\x80"},              // the start of an ideographic space
      {"\xE3\x80\x80\xA0", "\xE3\x80\x80\xA0"},  // a stray continuation byte after one
  };
  for (const auto& [name, shown] : cases) {
    // PrintToString escapes the bytes, which keeps names that are not valid UTF-8 readable in a
    // failure message.
    SCOPED_TRACE(::testing::PrintToString(name));
    with_screen_harness([&](PieceHarness& harness) {
      Trip trip = trip_to(1);
      trip.name = std::string(name);
      harness.build(saved_trip_view(SavedTrip::create(trip), NavigationPath::create({})));
      EXPECT_EQ(text(harness, "saved_name"), std::string(shown));
    });
  }
}

TEST(SavedTripView, TheHintForABlankNameKeepsTheLanguageOfTheBuild) {
  with_screen_harness([](PieceHarness& harness) {
    Trip trip = trip_to(1);
    trip.name = " ";
    harness.build(saved_trip_view(SavedTrip::create(trip), NavigationPath::create({})));
    // The locale changes after the view is built. The city and the stay are translated again in
    // place, whereas the hint was chosen as text during the build and stays English.
    PieceHarness::write(orv_localization::current_locale_signal(), "de");
    EXPECT_EQ(text(harness, "saved_city"), "Tokio");
    EXPECT_EQ(text(harness, "saved_stay"), "4 Nächte");
    EXPECT_EQ(text(harness, "saved_name"), "A little time away");
  });
}

TEST(SavedScreen, ShowsExactlyOneBranchAndAlwaysTheLatestTrip) {
  with_screen_harness([](PieceHarness& harness) {
    const SavedTrip saved = SavedTrip::create(std::nullopt);
    harness.build(saved_screen(saved, NavigationPath::create({AppRoute::trip()})));
    EXPECT_TRUE(find("saved_screen"));
    EXPECT_FALSE(find("saved_city"));
    // The number of lines in the tree dump serves as a measure of the tree's size. Comparing it
    // before and after shows whether anything of the trip's branch was left behind, which a search
    // for one ID could miss.
    const auto empty_shown = [&] {
      const std::string dump = harness.dump(harness.root);
      return std::ranges::count(dump, '\n');
    };
    // Taken before any trip is written, as the reference for the last check.
    const auto lines_without_trip = empty_shown();

    PieceHarness::write(saved, trip_to(1));
    EXPECT_EQ(text(harness, "saved_city"), "Tokyo");
    // The page stays on the stack while another trip is saved: it shows that one.
    PieceHarness::write(saved, trip_to(0));
    EXPECT_EQ(text(harness, "saved_city"), "Paris");
    // The city is the same as before and only the name differs, so the page has to react to a
    // change within the trip and not just to another destination.
    Trip renamed = trip_to(0);
    renamed.name = "Spring";
    PieceHarness::write(saved, renamed);
    EXPECT_EQ(text(harness, "saved_name"), "Spring");

    // Clearing the trip must remove its branch and bring the empty state back exactly once.
    PieceHarness::write(saved, std::nullopt);
    EXPECT_FALSE(find("saved_city"));
    EXPECT_EQ(empty_shown(), lines_without_trip) << "back to the empty state alone";
  });
}

TEST(TripScreen, TheFormEditsTheSharedSignalsAndTheMapWaits) {
  with_screen_harness([](PieceHarness& harness) {
    // The date given here is the only input; the four nights expected below are the form's own
    // default.
    const TripState state = TripState::create(civil_date(2026, 5, 1));
    harness.build(trip_screen(1, state));
    EXPECT_EQ(text(harness, "trip_title"), "Tokyo");
    EXPECT_EQ(text(harness, "city_tagline"), "Japan’s capital");
    EXPECT_EQ(text(harness, "stay_length"), "4 nights");
    // Written to the signal, not through a control, which shows that the label follows the shared
    // form state.
    PieceHarness::write(state.form.stay_nights, 9.0);
    EXPECT_EQ(text(harness, "stay_length"), "9 nights");
    // The map's pending element is expected here, as the test sets no map view factory of its own.
    EXPECT_TRUE(find("city_map_pending"));
    EXPECT_TRUE(find("travelers_stepper"));
    EXPECT_TRUE(find("round_trip_toggle"));
    // The ticket class is a row of segments; the interests a drop-down menu.
    for (const auto& [id, style] : {std::pair{"ticket_picker", 1}, std::pair{"interest_picker", 0}}) {
      const auto picker = find(id);
      ASSERT_TRUE(picker) << id;
      // Style 1 is the row of segments and style 0 the drop-down menu.
      EXPECT_EQ(harness.props_of<orv_core::tree::PickerProps>(*picker).style, style) << id;
    }

    // These writes have to come before the press, because saving takes the form's values as they
    // are at that moment.
    PieceHarness::write(state.form.ticket_class, std::uint64_t{1});
    PieceHarness::write(state.form.trip_name, std::string("  "));
    press("save_trip");
    EXPECT_EQ(state.saved_trip.get_untracked()->ticket_choice, 1u);
    // The blank name is stored as typed; the hint is put in its place only when the saved trip is
    // displayed.
    EXPECT_EQ(state.saved_trip.get_untracked()->name, "  ");
    EXPECT_EQ(state.saved_trip.get_untracked()->stay_nights, 9.0);
    // After saving, the path holds the trip page alone.
    EXPECT_EQ(state.navigation_path.get_untracked(), std::vector<AppRoute>{AppRoute::trip()});
  });
}

TEST(PreferencesScreen, TheLanguagePickerFollowsAndWritesTheLocale) {
  with_screen_harness([](PieceHarness& harness) {
    harness.build(preferences_screen());
    const auto picker = find("language_picker");
    ASSERT_TRUE(picker);
    EXPECT_EQ(text(harness, "language_picker"), "English");
    EXPECT_EQ(harness.values(*picker)->options,
              (std::vector<std::string>{"English", "Français", "Deutsch", "日本語", "简体中文", "한국어", "العربية"}));
    // The event carries the option's index as a 64-bit signed integer. Index 1 is Français, so the
    // locale becomes fr and the button's label is translated at once.
    PieceHarness::send(*picker, orv_core::tree::event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{1}));
    EXPECT_EQ(orv_localization::current_locale_signal().get_untracked(), "fr");
    EXPECT_EQ(text(harness, "theme_toggle"), "Mode sombre");
    // A locale written elsewhere moves the picker to its option.
    PieceHarness::write(orv_localization::current_locale_signal(), "ja");
    // Counting from 0, 日本語 is the fourth option, hence index 3.
    EXPECT_EQ(harness.values(*picker)->index, 3);
    EXPECT_EQ(text(harness, "theme_toggle"), "ダークモード");
  });
}

TEST(PreferencesScreen, TheThemeButtonAsksForTheOtherScheme) {
  with_screen_harness([](PieceHarness& harness) {
    harness.build(preferences_screen());
    EXPECT_EQ(text(harness, "theme_toggle"), "Dark mode");
    // Drops the calls made while building, so the comparison below sees only what the press
    // caused.
    harness.backend->clear_calls();
    press("theme_toggle");
    EXPECT_EQ(harness.backend->calls_of("set_color_scheme"), std::vector<std::string>{"set_color_scheme(1)"});
    // The press only asks the platform for a scheme. The label changes once the backend reports
    // dark mode and the appearance is read again, so the test plays the platform's part here;
    // without it the second press would not ask for 0, the light scheme.
    harness.backend->dark_mode = true;  // as the platform answers once it is dark
    orv_reactive::batch([] { orv_core::settings::refresh_appearance(); });
    EXPECT_EQ(text(harness, "theme_toggle"), "Light mode");
    harness.backend->clear_calls();
    press("theme_toggle");
    EXPECT_EQ(harness.backend->calls_of("set_color_scheme"), std::vector<std::string>{"set_color_scheme(0)"});
  });
}

TEST(DiscoverScreen, PhotoHeightFollowsTheWindowsHeightClass) {
  with_screen_harness([](PieceHarness&) {
    using orv_core::ambient::HeightClass;
    using orv_core::ambient::WidthClass;
    // The width class moves the opposite way to the height class, from Expanded to Compact, so a
    // height that followed the width by mistake would not match.
    orv_core::ambient::pin_size_class({WidthClass::Expanded, HeightClass::Compact});
    EXPECT_EQ(home_photo_height(), 220);
    orv_core::ambient::pin_size_class({WidthClass::Compact, HeightClass::Medium});
    EXPECT_EQ(home_photo_height(), 300);
    // Removes the pinned size class again so that it does not outlast this test.
    orv_core::ambient::unpin_size_class();
  });
}

// The zoom buttons move the world map by whole steps within 0..22, and the
// world view asks for the box that holds every city, whatever the zoom.
TEST(DiscoverScreen, CameraButtonsZoomWithinTheRangeAndTheWorldViewFitsEveryCity) {
  with_screen_harness([](PieceHarness& harness) {
    const NavigationPath path = NavigationPath::create({});
    const WorldMap world = create_world_map(path);
    harness.build(discover_screen(path, world.state));
    const auto zoom = [&] { return world.state.zoom.get_untracked(); };
    press("map_zoom_in");
    // One whole step from the starting zoom of 0.7.
    EXPECT_DOUBLE_EQ(zoom(), 1.7);
    // Twenty-five steps from 1.7 would reach 26.7, so the upper limit must hold the zoom at 22.
    // The way down is alike: 25 steps from 21 stop at 0, and the fraction of the starting zoom is
    // gone.
    for (int press_count = 0; press_count < 25; ++press_count) press("map_zoom_in");
    EXPECT_DOUBLE_EQ(zoom(), 22);
    press("map_zoom_out");
    EXPECT_DOUBLE_EQ(zoom(), 21);
    for (int press_count = 0; press_count < 25; ++press_count) press("map_zoom_out");
    EXPECT_DOUBLE_EQ(zoom(), 0);

    // Zooms in to 5 first, so the world view is asked for from a camera that is not already
    // showing everything.
    for (int press_count = 0; press_count < 5; ++press_count) press("map_zoom_in");
    press("map_world");
    const std::optional<orv_piece_map::CameraRequest> request = world.state.camera_request.get_untracked();
    // The request is read through the pointer operator below, so the test must stop here if the
    // button set none.
    ASSERT_TRUE(request);
    // The box runs from longitude -130 to 155 and latitude -40 to 65, with a padding of 24. Only
    // the requested target is compared, since no map view is needed to carry it out.
    EXPECT_EQ(request->target, (decltype(request->target){orv_piece_map::FitBounds{
                                   .padding = 24, .first = {.lon = -130, .lat = -40}, .second = {.lon = 155, .lat = 65}}}));
    EXPECT_TRUE(path.get_untracked().empty()) << "the camera buttons navigate nowhere";
  });
}

}  // namespace
}  // namespace orv_travel

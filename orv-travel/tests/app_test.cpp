// The whole application, headless on the FakeBackend: started as the
// program starts it, driven through its element identifiers.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/frames/window_frames.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/testing/fake_start.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/travel/app.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/city_table.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/travel/map_piece.hpp"
#include "orv/travel/texts.hpp"
#include "orv/travel/world_map.hpp"
#include "support/travel_run.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using orv_core::tree::Tree;
using testing::TravelRun;
namespace fs = std::filesystem;

// One start to try: the locale asked for, the text the saved trip should show for its city, and
// whether the layout should run right to left.
struct Launch {
  const char* locale;
  const char* city;  // "saved_city" after saving from Tokyo
  bool rtl;
};

// TravelRun's second argument makes the run save Tokyo's trip by itself, so the test presses
// nothing and reads only what start left behind.
TEST(TravelApp, ADeepLinkedCitySavedShowsItsTripInTheStartingLanguage) {
  for (const Launch launch : {Launch{"en", "Tokyo", false}, Launch{"ja", "東京", false}, Launch{"ar", "طوكيو", true}}) {
    SCOPED_TRACE(launch.locale);
    testing::on_fresh_thread([&] {
      TravelRun app(launch.locale, true);
      app.start();
      // ASSERT leaves only the lambda it stands in, so a launch that built no state ends here,
      // before the pointer is followed, and the loop still goes on to the next locale.
      ASSERT_TRUE(app.state);
      // The path is a stack with the open route last: saving puts the trip on top of the city page
      // and keeps the city beneath it.
      EXPECT_EQ(app.state->trip.navigation_path.get_untracked(),
                (std::vector<AppRoute>{AppRoute::city_page(1), AppRoute::trip()}));
      // Destination 1 is Tokyo's index. The departure is counted from today, 30 days on, so the
      // expected trip is worked out at run time and not written as a fixed date.
      const Trip expected{.name = "", .destination = 1,
                          .departs_on = add_days(OrvCivilDate::current(), 30), .stay_nights = 4, .travellers = 2,
                          .interest_choice = 0, .ticket_choice = 0, .is_round_trip = true};
      EXPECT_EQ(app.state->trip.saved_trip.get_untracked(), expected);
      EXPECT_EQ(app.text("saved_city"), launch.city);
      // The trip was saved with no name, so its label shows the hint text. Message and label are
      // resolved in the same running locale, so one line serves all three languages.
      EXPECT_EQ(app.text("saved_name"), message("trip_name_hint").resolve());
      EXPECT_EQ(app.text("saved_trip_type"), message("round_trip").resolve());
      EXPECT_TRUE(app.find("saved_return"));
      EXPECT_EQ(orv_core::settings::layout_is_rtl(), launch.rtl);
      EXPECT_EQ(app.backend.config_seen->window_title, "Orv Travel");
    });
  }
}

// The menu test below finds city 1 on row 2, city 3 on row 4 and My trip on row 29. An index of 28
// would need row 29 too, so "city-28" is one past the last city, while "nowhere" has no index at
// all.
TEST(TravelApp, ADeepLinkOpensItsCitysPageAndUnknownOnesOpenNothing) {
  for (const auto& [link, title] : {std::pair{"city-1", "Tokyo"}, std::pair{"city-28", ""}, std::pair{"nowhere", ""}}) {
    SCOPED_TRACE(link);
    testing::on_fresh_thread([&] {
      TravelRun app("en");
      // The link has to be in the environment before start, because the application opens it while
      // starting.
      app.env.set("ORV_DEEPLINK", link);
      app.start();
      // A title to expect marks a link that should open a page; the other links must leave
      // Discover showing and the path empty.
      if (*title) {
        EXPECT_EQ(app.text("trip_title"), title);
        EXPECT_TRUE(app.find("city_map_pending"));
        EXPECT_EQ(app.state->trip.navigation_path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(1)});
      } else {
        EXPECT_TRUE(app.find("home_screen"));
        EXPECT_TRUE(app.state->trip.navigation_path.get_untracked().empty());
      }
    });
  }
}

// Discover is the navigation's root: back is offered on every other page,
// and the empty route names it.
TEST(TravelApp, BackIsOfferedAwayFromDiscover) {
  testing::on_fresh_thread([] {
    TravelRun app("en");
    app.start();
    // Reads the whole record of updates from the start of the run, so the flag sent while the
    // application started is part of the result.
    const auto back_flags = [&] {
      std::vector<std::string> out;
      for (const orv::testing::UpdateRecord& r : app.backend.fake().updates())
        if (r.update.starts_with("NavUpdate.BackFlag(")) out.push_back(r.update);
      return out;
    };
    // The signal is a handle: setting this copy changes the application's own path.
    const auto path = app.state->trip.navigation_path;
    // A flag is sent only when it changes, so pages with and without back take turns here and each
    // write adds one flag. Each write has its own batch; in a shared one only the last path would
    // count.
    for (const std::vector<AppRoute>& routes : {std::vector{AppRoute::city_page(3)}, std::vector{AppRoute::discover()},
                                                std::vector{AppRoute::settings()}, std::vector<AppRoute>{}})
      orv_reactive::batch([&] { path.set(routes); });
    // Five flags for four writes: the first 0 comes from the start, then city 3 gives 1, Discover
    // 0, Settings 1 and the empty path 0.
    EXPECT_EQ(back_flags(), (std::vector<std::string>{"NavUpdate.BackFlag(0)", "NavUpdate.BackFlag(1)",
                                                      "NavUpdate.BackFlag(0)", "NavUpdate.BackFlag(1)",
                                                      "NavUpdate.BackFlag(0)"}));
  });
}

// The menu selects the entry of the route on top, whoever wrote the path:
// a pin, the path itself or a save. A path whose top is already open
// builds nothing, and a save replaces the trip screen by the saved one.
TEST(TravelApp, TheMenuFollowsThePathAndAnOpenPageIsNotBuiltAgain) {
  testing::on_fresh_thread([] {
    TravelRun app("en");
    app.start();
    // Where the last reading stopped. Each call of nav_updates returns only what came since the
    // call before, so every step must be read in turn or its updates turn up in the next
    // expectation.
    std::size_t seen = 0;
    const auto nav_updates = [&] {
      std::vector<std::string> out;
      const std::vector<orv::testing::UpdateRecord>& updates = app.backend.fake().updates();
      for (; seen < updates.size(); ++seen)
        if (updates[seen].kind.starts_with("orv.nav")) out.push_back(updates[seen].update);
      return out;
    };
    EXPECT_EQ(nav_updates(), (std::vector<std::string>{"NavUpdate.ShowPage(\"Discover\", 1)",
                                                       "NavMenuUpdate.Selection(0)", "NavUpdate.BackFlag(0)"}));

    const WorldMap& world = app.state->world;
    // Plays a tap on Tokyo's pin: the marker ids are in city order, so entry 1 belongs to city 1.
    orv_reactive::batch([&] { world.state.tapped.set(orv_piece_map::MapTap{.marker = world.world_marker_ids[1]}); });
    // Work posted to the loop is run by hand here, so that whatever the tap left for later is done
    // before the updates are read.
    app.backend.fake().run_posted();
    // A city's menu row is its index plus one, as Discover has row 0: city 1 selects row 2.
    EXPECT_EQ(nav_updates(), (std::vector<std::string>{"NavUpdate.PopPage()", "NavUpdate.ShowPage(\"Tokyo\", 1)",
                                                       "NavMenuUpdate.Selection(2)", "NavUpdate.BackFlag(1)"}));
    EXPECT_EQ(app.text("trip_title"), "Tokyo");

    app.go({AppRoute::city_page(3)});
    // The node is remembered so that the second visit can be compared with it.
    const std::optional<NodeId> page = app.find("travel_screen");
    // City 3 selects row 4. No back flag follows, since back was already offered on Tokyo's page.
    EXPECT_EQ(nav_updates(), (std::vector<std::string>{"NavUpdate.PopPage()", "NavUpdate.ShowPage(\"London\", 1)",
                                                       "NavMenuUpdate.Selection(4)"}));
    app.go({AppRoute::city_page(3)});
    EXPECT_EQ(nav_updates(), std::vector<std::string>{}) << "London's page is open already";
    // The same node id shows that the page was left standing; a page built anew would have other
    // nodes.
    EXPECT_EQ(app.find("travel_screen"), page);

    app.press("save_trip");
    // The path grows to two routes, yet one page is popped and one shown: the new page takes the
    // place of London's instead of lying over it.
    EXPECT_EQ(nav_updates(), (std::vector<std::string>{"NavUpdate.PopPage()", "NavUpdate.ShowPage(\"My trip\", 1)",
                                                       "NavMenuUpdate.Selection(29)"}));
    EXPECT_FALSE(app.find("travel_screen"));
    EXPECT_EQ(app.text("saved_city"), "London");
  });
}

// The layout direction is the one the application started with: a language
// chosen later changes the words, not the direction.
TEST(TravelApp, ALanguageChosenWhileRunningKeepsTheStartingLayoutDirection) {
  struct Case {
    const char* start;
    std::int64_t option;  // of the language picker
    const char* title;    // the Settings page's title in the chosen language
    bool rtl;
  };
  // The two cases cross over: from English to Arabic the title turns Arabic but the layout stays
  // left to right, and from Arabic to English it stays right to left.
  for (const Case c : {Case{"en", 6, "الإعدادات", false}, Case{"ar", 0, "Settings", true}}) {
    SCOPED_TRACE(c.start);
    testing::on_fresh_thread([&] {
      TravelRun app(c.start);
      app.start();
      app.go({AppRoute::settings()});
      const std::optional<NodeId> picker = app.find("language_picker");
      ASSERT_TRUE(picker);
      // Plays the user's choice by sending the picker the event it listens for. The payload is the
      // option's index as a 64-bit integer, which is why the case stores it in that type.
      orv_core::shell::send_node_event(picker->to_word(),
                                       {orv_core::tree::event_kind::selected, orv_core::tree::AnyValue::of(c.option)});
      app.backend.fake().run_posted();
      EXPECT_EQ(route_title_text(AppRoute::settings()), c.title);
      EXPECT_EQ(orv_core::settings::layout_is_rtl(), c.rtl);
    });
  }
}

// A tag with a region or extension speaks its catalogue's language, and the
// language picker opens on it as on the plain id.
TEST(TravelApp, ARegionalLocaleSettlesOnItsCataloguesIdSoThePickerShowsIt) {
  // Each requested tag with the id it should settle on. Chinese keeps its region because the
  // catalogue's own id is zh-CN, French loses its region, and "ko" is already a catalogue id and
  // stays.
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP", "ja"}, {"fr-CA-u-ca-gregory", "fr"}, {"zh-CN-u-nu-hanidec", "zh-CN"}, {"ko", "ko"}};
  // Runs the application once in the given locale and returns the text its language picker opens
  // on. A caller that also wants the locale settled on passes a string to receive it. The label is
  // read right after on_fresh_thread returns, so that call must have waited for its thread.
  const auto picker_label = [](const char* locale, std::string* settled_as = nullptr) {
    std::optional<std::string> label;
    testing::on_fresh_thread([&] {
      TravelRun app(locale);
      app.start();
      if (settled_as) *settled_as = orv_localization::current_locale_signal().get_untracked();
      app.go({AppRoute::settings()});
      label = app.text("language_picker");
    });
    return label;
  };
  for (const auto& [requested, settled] : cases) {
    const std::optional<std::string> plain = picker_label(settled);
    // Without this check two runs that both found no label would compare equal and the test would
    // pass on nothing.
    ASSERT_TRUE(plain && !plain->empty()) << settled;
    std::string settled_as;
    EXPECT_EQ(picker_label(requested, &settled_as), plain) << requested;
    EXPECT_EQ(settled_as, settled) << requested;
  }
}

// A pseudo-locale stays as given, English based or not, so the texts show
// marked instead of in plain English.
TEST(TravelApp, APseudoLocaleStaysAndMarksItsTexts) {
  // The headings are the plain English and French ones: fr-XA must mark the French text, not fall
  // back to the English.
  const std::pair<const char*, const char*> cases[] = {{"en-XA", "Where will you go?"}, {"fr-XA", "Où irez-vous ?"}};
  for (const auto& [locale, heading] : cases) {
    testing::on_fresh_thread([locale, heading] {
      TravelRun app(locale);
      app.start();
      EXPECT_EQ(orv_localization::current_locale_signal().get_untracked(), locale);
      // The expected text is built from the plain heading with the library's own accenting,
      // followed by a fixed ending, so it tests that the marking reaches the screen and not which
      // letters the accenting picks.
      EXPECT_TRUE(app.shows(orv_localization::pseudo_accent(heading) + " \u30FB\u30ED\u30F3\u30B0")) << locale;
    });
  }
}

TEST(TravelApp, EnglishIsWidenedAndTheSavedLabelsHoldTheCataloguesTexts) {
  testing::on_fresh_thread([] {
    TravelRun app("en", true);
    app.start();
    // The run asked for "en"; the signal holds the wider tag, which is also what an unsupported
    // language ends on in the last test.
    EXPECT_EQ(orv_localization::current_locale_signal().get_untracked(), "en-US");
    // The optional is followed directly because this run saves a trip while starting. Its
    // departure date is then used for the expected text, so both sides speak of the same day.
    const Trip trip = *app.state->trip.saved_trip.get_untracked();
    EXPECT_EQ(app.text("saved_stay"), "4 nights");
    EXPECT_EQ(app.text("saved_travelers"), "Travelers: 2");
    EXPECT_EQ(app.text("saved_interest"), "A little of everything");
    EXPECT_EQ(app.text("saved_ticket"), "Economy");
    EXPECT_EQ(app.text("saved_departure"),
              testing::plain(message("departing_on").arg_text("date", trip.departs_on.fmt()).resolve()));
    EXPECT_TRUE(app.shows("Your trip, ready to dream about."));
    EXPECT_FALSE(app.shows("Your next chapter starts here."));

    // Switching the language relabels the summary in place.
    orv_reactive::batch([] { orv_localization::current_locale_signal().set("ja"); });
    app.backend.fake().run_posted();
    EXPECT_EQ(app.text("saved_city"), "東京");
    EXPECT_EQ(app.text("saved_stay"), "4泊");
  });
}

TEST(TravelApp, ASecondSaveFromAnotherCityShowsTheLatestTrip) {
  testing::on_fresh_thread([] {
    TravelRun app("en", true);
    app.start();
    ASSERT_EQ(app.text("saved_city"), "Tokyo");
    // Editing takes the trip off the top of the path and so returns to the city page beneath it.
    app.press("edit_trip");
    EXPECT_EQ(app.state->trip.navigation_path.get_untracked(), std::vector<AppRoute>{AppRoute::city_page(1)});
    // The city page is replaced, not stacked, so the next save leaves Paris and the trip on the
    // path with no trace of Tokyo.
    app.go({AppRoute::city_page(0)});
    EXPECT_EQ(app.text("trip_title"), "Paris");
    app.press("save_trip");
    EXPECT_EQ(app.state->trip.navigation_path.get_untracked(),
              (std::vector<AppRoute>{AppRoute::city_page(0), AppRoute::trip()}));
    EXPECT_EQ(app.text("saved_city"), "Paris");
  });
}

// No map view factory is set in this run, so neither the world map nor the city map has a view to
// show.
TEST(TravelApp, WithoutTheMapViewBothMapsSayTheyAreUnavailable) {
  testing::on_fresh_thread([] {
    TravelRun app("en");
    app.start();
    EXPECT_TRUE(app.find("home_screen"));
    EXPECT_TRUE(app.shows("The map is unavailable. You can still browse every city above."));
    EXPECT_FALSE(app.shows("Loading the map…"));
    EXPECT_FALSE(app.find("map_ready"));
    // The missing view is recorded as a failure, not as loading; that is why the message above
    // says unavailable and the loading text must be absent.
    EXPECT_EQ(app.state->world.state.status.get_untracked(),
              orv_piece_map::MapStatus::failed(std::string(kMapViewMissing)));
    // The camera buttons still act on the world map's state.
    app.press("map_zoom_in");
    EXPECT_DOUBLE_EQ(app.state->world.state.zoom.get_untracked(), 1.7);

    app.go({AppRoute::city_page(4)});
    EXPECT_TRUE(app.find("city_map_pending"));
    EXPECT_FALSE(app.find("city_map_ready"));
    EXPECT_TRUE(app.shows("The map is unavailable. You can still plan and save your trip."));
    // Saving does not wait for the map: the city page still shows its map as pending when the trip
    // is saved.
    app.press("save_trip");
    EXPECT_EQ(app.text("saved_city"), "Rome");
  });
}

// A map view that reports its style ready at once and has drawn a frame
// when `drawn` says so.
struct ReadyMapView {
  // Belongs to the test, which sets it to play a frame being drawn. It must stay the first member:
  // the test builds this struct from that one value and leaves the lists below to their
  // initializers.
  orv_reactive::Signal<bool> drawn;
  // Called once for each map built. It can be const because it writes only through the pointers
  // and the state's signal. The status turns ready during the call, before the view is even
  // returned.
  MapView operator()(const orv_piece_map::MapState& state, std::string language, std::string url) const {
    languages->push_back(language);
    urls->push_back(url);
    state.status.set(orv_piece_map::MapStatus::ready());
    // The view is an empty stack that is never busy. The closure holds its own copy of the signal
    // and reads it with get(), which subscribes the reader, so a later change of drawn reaches the
    // screen.
    return MapView{.piece = orv_pieces::containers::StackPiece{}, .busy = [] { return false; },
                   .frame_closed = [drawn = drawn] { return drawn.get(); }};
  }
  // Shared so that copies of this factory write to the same lists: the test reads them through its
  // own object after handing it to set_map_view_factory.
  std::shared_ptr<std::vector<std::string>> languages = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<std::string>> urls = std::make_shared<std::vector<std::string>>();
};

TEST(TravelApp, AReadyMapShowsTheHintAndMarksTheCityMapReady) {
  testing::on_fresh_thread([] {
    TravelRun app("zh-CN");
    // Set before start, as the world map is built while the application starts.
    app.env.set("ORV_MAP_STYLE_URL", "https://tiles.example/styles/liberty");
    // The signal is needed before the application exists, so it gets a scope of its own, which the
    // test disposes by hand at the end.
    const orv_reactive::Scope detached = orv_reactive::Scope::new_detached();
    ReadyMapView view{orv_reactive::with_scope(detached, [] { return orv_reactive::Signal<bool>::create(false); })};
    set_map_view_factory(view);
    app.start();
    // Ready takes both: the style's status and a drawn frame. Here only the first is given.
    EXPECT_FALSE(app.find("map_ready")) << "the style is ready, nothing drawn yet";
    orv_reactive::batch([&] { view.drawn.set(true); });
    app.backend.fake().run_posted();
    EXPECT_TRUE(app.find("map_ready"));
    EXPECT_FALSE(app.shows(testing::plain(message("map_unavailable").resolve())));

    app.go({AppRoute::city_page(2)});
    // The city map is a second view from the same factory and shares the drawn signal, which is
    // still true, so it is ready at once.
    EXPECT_TRUE(app.find("city_map_ready"));
    // The mark also goes back: when the frame no longer counts as drawn, the city map is pending
    // again.
    orv_reactive::batch([&] { view.drawn.set(false); });
    app.backend.fake().run_posted();
    EXPECT_TRUE(app.find("city_map_pending"));
    // The map gets the bare language, "zh" for zh-CN. Two entries mean two views built: the world
    // map's first, then the city's.
    EXPECT_EQ(*view.languages, (std::vector<std::string>{"zh", "zh"}));
    EXPECT_EQ(view.urls->front(), "https://tiles.example/styles/liberty");
    // The factory is taken out before the scope is disposed, so that no factory stays set with a
    // signal that is gone.
    set_map_view_factory({});
    detached.dispose();
  });
}

// Every screen visited again and again, by every way in: the sidebar, a
// link, the application's own buttons and the path, several at once.
// The session ends holding what it held after the first round.
TEST(TravelApp, ALongSessionThroughEveryScreenKeepsNothingOfTheScreensItLeft) {
  testing::on_fresh_thread([] {
    TravelRun app("en");
    app.start();
    // Row 0 is Discover and a city's row is its index plus one. The lambda returns nothing because
    // ASSERT_TRUE can only be used in a void function.
    const auto select_row = [&](std::int64_t row) {
      const auto menu = app.find("nav_menu");
      ASSERT_TRUE(menu);
      orv_core::shell::send_node_event(menu->to_word(),
                                       {orv_core::tree::event_kind::selected, orv_core::tree::AnyValue::of(row)});
      app.backend.fake().run_posted();
    };
    const auto path = [&] { return app.state->trip.navigation_path.get_untracked(); };
    // One visit to every city, then Settings and the trip, ending on Discover. It must end where
    // it began, since the counts of two rounds compare only when the same screen is open.
    const auto round = [&] {
      for (std::uint64_t city = 0; city < kCityCount; ++city) {
        const std::string key = app_route_path(AppRoute::city_page(city));
        // The way in changes with the city: city 0 goes by menu row 1, city 1 by its link, city 2
        // by writing the path, and city 3 by the menu again.
        switch (city % 3) {
          case 0: select_row(static_cast<std::int64_t>(city) + 1); break;
          case 1:
            EXPECT_TRUE(orv_core::nav::route_url(key));
            app.backend.fake().run_posted();
            break;
          case 2:
            // Three paths in one batch: Settings and the empty path are overwritten before the
            // batch ends, so only the city page may be left to show.
            orv_reactive::batch([&] {
              app.state->trip.navigation_path.set({AppRoute::settings()});
              app.state->trip.navigation_path.set({});
              app.state->trip.navigation_path.set({AppRoute::city_page(city)});
            });
            break;
        }
        orv_core::nav::open_url(key);  // the page shown: nothing happens
        app.backend.fake().run_posted();
        EXPECT_EQ(app.text("trip_title"), testing::plain(city_name_key(city).resolve())) << key;
        EXPECT_EQ(orv_core::nav::current_route_path(), key);
        app.press("save_trip");
        EXPECT_EQ(path(), (std::vector<AppRoute>{AppRoute::city_page(city), AppRoute::trip()}));
        EXPECT_EQ(app.text("saved_city"), testing::plain(city_name_key(city).resolve()));
        // The path has two routes at this point, but the split shows a single page, so the way
        // back to the city is the edit button and not nav_back.
        EXPECT_FALSE(orv_core::nav::nav_back()) << "one page in a split: nothing to go back to";
        app.press("edit_trip");
        EXPECT_EQ(path(), std::vector<AppRoute>{AppRoute::city_page(city)});
        EXPECT_TRUE(app.find("travel_screen"));
      }
      app.go({});
      app.press("open_settings");
      EXPECT_TRUE(app.find("language_picker"));
      select_row(0);
      EXPECT_TRUE(path().empty());
      app.press("open_trip");
      EXPECT_TRUE(app.find("saved_screen"));
      app.go({});
      EXPECT_TRUE(app.find("home_screen"));
    };
    // Counts what is alive in both graphs. The cast to a reference throws if the tree is of
    // another type, so a wrong count cannot pass unnoticed.
    const auto live = [] {
      const std::size_t nodes = orv_core::shell::with_tree(
          [](NodeOps& ops) { return dynamic_cast<Tree&>(ops).node_count(); });
      return std::pair{orv_reactive::Runtime::current().node_count(), nodes};
    };
    round();
    // The baseline is taken after a round and not after start, because the first round leaves a
    // saved trip that the start did not have. Every round saves the same city last, so later
    // rounds should add nothing.
    const auto after_one = live();
    // Repeated so that growth adds up: one node kept per round would show as a difference of four.
    for (int i = 0; i < 4; ++i) round();
    EXPECT_EQ(live(), after_one) << "(reactive nodes, tree nodes) after four more rounds";
  });
}

// Trips, the language and the theme belong to the session: a run that
// changes all three and ends leaves nothing on disk, and the next run
// starts as the first did.
TEST(TravelApp, ARunThatEndsLeavesNothingForTheNext) {
  // Declared outside both runs, so the second finds whatever the first left in it.
  const orv::testing::TempFolder folder("orv-travel-keeps");
  // Must be called before start, so that the application has these places from its first moment.
  const auto use_folder = [&](TravelRun& app) {
    app.env.set("ORV_DATA_DIR", folder.path().string()).set("ORV_PREFS_DIR", (folder.path() / "prefs").string());
  };
  testing::on_fresh_thread([&] {
    TravelRun app("en", true);  // saves Tokyo's trip
    use_folder(app);
    // The next line proves that window frames would land in the watched folder; otherwise finding
    // it empty would say nothing.
    app.start();
    // Where the window frames would go; the preferences would go to "prefs".
    ASSERT_EQ(orv_core::frames::window_frames_path()->parent_path(), folder.path() / "config");
    ASSERT_TRUE(app.state->trip.saved_trip.get_untracked());
    app.go({AppRoute::settings()});
    const auto picker = app.find("language_picker");
    ASSERT_TRUE(picker);
    orv_core::shell::send_node_event(
        picker->to_word(), {orv_core::tree::event_kind::selected, orv_core::tree::AnyValue::of(std::int64_t{1})});
    app.backend.fake().run_posted();
    app.press("theme_toggle");
    // Option 1 is French. With the trip checked above, this makes sure the changes took hold
    // before the disk is looked at.
    ASSERT_EQ(app.text("language_picker"), "Français");
    // The main window, the backend's first view, has a frame that could be
    // remembered.
    ASSERT_EQ(app.backend.fake().view(1).kind, "window");
    app.backend.fake().window_frames[1] = {120, 80, 1040, 860};
    // The windows are closed inside the run, so anything written on closing is already on disk
    // when the folder is checked.
    for (const NodeId window : orv_core::windows::window_ids()) orv_core::windows::close_window_now(window);
    EXPECT_TRUE(orv_core::windows::window_ids().empty());
  });
  // Any entry fails this, even an empty "config" or "prefs" folder. It is checked before the
  // second run starts, so only the first can have left it.
  EXPECT_TRUE(fs::is_empty(folder.path())) << "a file or folder was left in " << folder.path();

  // The same folder, but no trip saved by the run itself: a trip, French or the dark theme showing
  // here could only have come from the first run.
  testing::on_fresh_thread([&] {
    TravelRun app("en");
    use_folder(app);
    app.start();
    EXPECT_TRUE(app.state->trip.navigation_path.get_untracked().empty());
    EXPECT_FALSE(app.state->trip.saved_trip.get_untracked());
    EXPECT_TRUE(app.find("home_screen"));
    app.go({AppRoute::settings()});
    EXPECT_EQ(app.text("language_picker"), "English");
    EXPECT_EQ(app.text("theme_toggle"), "Dark mode");
  });
}

// Run where no one sits at the window, the application ends after its
// autodrive script the way a user's quit ends it: every window closed,
// WillTerminate raised once, and only then the loop told to end.
TEST(TravelApp, EndingAfterTheAutodriveGoesTheWayOfAUsersQuit) {
  testing::on_fresh_thread([] {
    TravelRun app("en", true);  // the autodrive saves Tokyo's trip
    int terminating = 0;
    std::size_t windows_then = 0;
    // Starts as true so that the last check fails if the handler never ran. The window count
    // starts at 0 and could not tell, which is why the number of calls is checked as well.
    bool quit_then = true;
    // Given to the root view, which calls it with the application's state, so the handler is
    // registered inside the running application. It writes to the locals above by reference, and
    // they outlive run_app.
    const auto made = [&](const AppState&) {
      orv_core::lifecycle::on_lifecycle(orv_core::lifecycle::LifecyclePhase::WillTerminate, [&] {
        ++terminating;
        windows_then = orv_core::windows::window_ids().size();
        quit_then = app.backend.fake().quit_requested();
      });
    };
    // The start is written out here instead of calling app.start(), so that the root view can
    // carry the hook and be wrapped to quit. The catalogues are set first, for the application to
    // find when it runs.
    orv_core::shell::set_app_catalogs(app_catalogs());
    orv_core::shell::run_app(app_config(), app.backend, quitting_after_autodrive(app_root_view(made)));
    EXPECT_TRUE(app.backend.fake().quit_requested());
    EXPECT_EQ(terminating, 1);
    EXPECT_EQ(windows_then, 0u) << "the windows close first";
    EXPECT_FALSE(quit_then) << "the loop is told to end last";
  });
}

TEST(TravelApp, ConfigurationAndPages) {
  const orv_spec::AppConfig config = app_config();
  EXPECT_EQ(config.window_size, (orv_spec::WindowSize{1040, 860}));
  EXPECT_EQ(config.min_size, (orv_spec::WindowSize{320, 400}));
  EXPECT_EQ(config.version, "0.2.0");
  // An ASSERT, because the next lines read through the optional.
  ASSERT_TRUE(config.locales);
  EXPECT_EQ(config.locales->default_locale, "en");
  EXPECT_EQ(config.locales->supported, (std::vector<std::string>{"ar", "de", "en", "fr", "ja", "ko", "zh-CN"}));
  EXPECT_TRUE(config.title_callback);

  testing::on_fresh_thread([] {
    // Portuguese is not among the supported tags, so the default "en" is taken and widened to
    // en-US.
    TravelRun app("pt");
    app.start();
    EXPECT_EQ(orv_localization::current_locale_signal().get_untracked(), "en-US") << "no match falls to English";
    app.press("open_trip");
    // Opened from Discover, the trip stands alone on the path, with no city page beneath it.
    EXPECT_EQ(app.state->trip.navigation_path.get_untracked(), std::vector<AppRoute>{AppRoute::trip()});
    EXPECT_TRUE(app.find("saved_screen"));
    // With no trip saved the screen shows its invitation and has no city label at all, the reverse
    // of the run that saved one.
    EXPECT_TRUE(app.shows("Your next chapter starts here."));
    EXPECT_FALSE(app.find("saved_city"));
    app.go({AppRoute::settings()});
    EXPECT_TRUE(app.find("language_picker"));
    EXPECT_EQ(app.text("theme_toggle"), "Dark mode");
    EXPECT_EQ(app.text("language_picker"), "English");
    EXPECT_EQ(route_title_text(AppRoute::settings()), "Settings");
  });
}

}  // namespace
}  // namespace orv_travel

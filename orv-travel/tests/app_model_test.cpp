// The whole application under random use, headless on the FakeBackend:
// each turn does one thing a user can do (a sidebar row, a deep link, a
// button, a form control, the language, the theme) and then the
// application's state and the screen it shows are compared with a plain
// model of the trip data. A second model runs the maps over a simulated
// network that goes offline, stalls, slows down, fails or answers garbage
// to one request, while the user moves on.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/nav/route_codec.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/spec/civil_date.hpp"
#include "orv/spec/stepper_text.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/city_table.hpp"
#include "orv/travel/texts.hpp"
#include "orv/travel/world_map.hpp"
#include "support/net_run.hpp"
#include "support/travel_run.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_core::tree::AnyValue;
using orv_core::tree::NativeEvent;
namespace event_kind = orv_core::tree::event_kind;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSeeds = 8;
#else
constexpr int kSeeds = 16;
#endif
constexpr int kTurns = 150;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr std::array<const char*, 7> kPickerLocales{"en-US", "fr", "de", "ja", "zh-CN", "ko", "ar"};

// What the user has done, as the Parts say it ends up.
struct Model {
  std::vector<AppRoute> path;
  OrvCivilDate departure;
  double stay = 4;
  double travellers = 2;
  std::uint64_t interest = 0;
  std::uint64_t ticket = 0;
  std::string name;
  bool round_trip = true;
  std::optional<Trip> saved;
  std::string locale = "en-US";
  // The language the saved view was built in: a blank name's hint keeps it.
  std::string saved_view_locale = "en-US";
  double zoom = 0.7;
  bool dark = false;

  AppRoute top() const { return path.empty() ? AppRoute::discover() : path.back(); }
  void open(const AppRoute& route) {
    const bool was_saved_view = top() == AppRoute::trip();
    if (route.kind == AppRoute::Kind::Discover) path.clear();
    else path = {route};
    if (top() == AppRoute::trip() && !was_saved_view) saved_view_locale = locale;
  }
};

OrvCivilDate plus_days(OrvCivilDate date, std::int64_t days) {
  return OrvCivilDate::from_days_since_epoch(date.days_since_epoch() + days);
}

std::string resolved(const orv_localization_ui::LocalizedText& text) { return testing::plain(text.resolve()); }

bool blank(const std::string& name) {
  for (const char c : name)
    if (c != ' ' && c != '\t') return false;
  return true;
}

struct Session {
  testing::TravelRun app{"en"};
  Model model;
  OrvCivilDate today = OrvCivilDate::current();
  std::mt19937_64 random;
  std::string action;  // the last turn's, for failure messages
  bool hold_posted = false;  // leaves what an event posted for the next turn

  // A backend whose navigation shows one stack of pages instead of the
  // split view; one whose split sidebar collapses into a drawer; one whose
  // stepper is a native control.
  bool stacked;
  bool drawer;
  bool native_stepper;

  explicit Session(std::uint64_t seed)
      : random(seed), stacked(seed % 2 == 1), drawer(seed / 2 % 2 == 1), native_stepper(seed / 4 % 2 == 1) {
    if (stacked) app.backend.fake().set_capability(orv_core::Cap::NavSplit, orv_core::Support::Unsupported);
    if (drawer) app.backend.fake().set_capability(orv_core::Cap::NavDrawer, orv_core::Support::Supported);
    if (native_stepper) app.backend.fake().set_capability(orv_core::Cap::Stepper, orv_core::Support::Supported);
    app.start();
    model.departure = plus_days(today, 30);
  }

  std::uint64_t pick(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random); }

  // An event to the node with `id`, as its control sends it; false when the
  // screen shows no such node.
  bool send(std::string_view id, std::uint8_t kind, AnyValue payload = {}) {
    const auto node = app.find(id);
    if (!node) return false;
    orv_core::shell::send_node_event(node->to_word(), NativeEvent{kind, std::move(payload)});
    if (!hold_posted) app.backend.fake().run_posted();
    return true;
  }

  void select_row(std::uint64_t row) {
    ASSERT_TRUE(send("nav_menu", event_kind::selected, AnyValue::of(static_cast<std::int64_t>(row))));
    const AppRoute route = row == 0 ? AppRoute::discover()
                           : row <= kCityCount ? AppRoute::city_page(row - 1)
                           : row == kCityCount + 1 ? AppRoute::trip()
                                                   : AppRoute::settings();
    action = "row " + std::to_string(row);
    // Opening goes through the route operations, which write the path even
    // for the route on top.
    model.open(route);
  }

  // A link as another program or a script sends it, at any moment: the
  // route table splits it into decoded segments and a query, and the
  // navigation opens the destination its first segment names, byte for
  // byte; the query and any further segment open nothing here.
  void deep_link() {
    static const std::array<std::string, 24> links{
        "discover", "trip", "settings", "city-0", "city-27", "city-007", "city-28", "City-1", " trip", "",
        "/", "city-3?travelers=2.5&stay=1e400", "city-4/trip", "/settings/", "%63ity-5", "city-%32%36",
        "orv-travel://city-3", "city-2.5", "trip?", "city-+7", std::string("city-1\0x", 8), "city-\xff",
        "city-99999999999999999999", std::string(5000, '/') + "trip"};
    std::string link = pick(3) == 0 ? links[pick(links.size())] : app_route_path(AppRoute::city_page(pick(kCityCount)));
    action = "link " + link.substr(0, 40);
    const std::optional<std::string> shown = orv_core::nav::current_route_path();
    orv_core::nav::open_url(link);
    app.backend.fake().run_posted();
    if (shown == link) return;
    const orv_core::nav::ParsedUrl parsed = orv_core::nav::parse_route_url(link);
    const std::string head = parsed.segments.empty() ? std::string() : parsed.segments.front();
    // An empty head is the navigation's root.
    const std::optional<AppRoute> route = head.empty() ? std::optional(AppRoute::discover()) : app_route_parse(head);
    if (!route || (!head.empty() && app_route_path(*route) != head)) return;
    // The route on screen stays with the path that led to it.
    if (*route != model.top()) model.open(*route);
  }

  // A tap on the world map as its view reports it: on a city's pin, which
  // opens the city, or beside the pins, which opens nothing.
  void tap_world_map() {
    const WorldMap& world = app.state->world;
    const std::uint64_t city = pick(kCityCount + 1);
    const bool on_pin = city < kCityCount;
    action = on_pin ? "tap on pin " + std::to_string(city) : std::string("tap beside the pins");
    const orv_piece_map::MapTap tap{.marker = on_pin ? std::optional(world.world_marker_ids[city]) : std::nullopt,
                                    .screen_x = 40, .screen_y = 60, .lon = 1, .lat = 2};
    orv_reactive::batch([&] { world.state.tapped.set(tap); });
    app.backend.fake().run_posted();
    if (on_pin) model.open(AppRoute::city_page(city));
  }

  void save() {
    if (model.top().kind != AppRoute::Kind::City) return;
    const std::uint64_t city = model.top().city;
    ASSERT_TRUE(send("save_trip", event_kind::click));
    model.saved = Trip{.name = model.name, .destination = city, .departs_on = model.departure,
                       .stay_nights = model.stay, .travellers = model.travellers, .interest_choice = model.interest,
                       .ticket_choice = model.ticket, .is_round_trip = model.round_trip};
    model.path.push_back(AppRoute::trip());
    model.saved_view_locale = model.locale;
  }

  // One edit of the trip screen's form.
  void edit() {
    if (model.top().kind != AppRoute::Kind::City) return;
    switch (pick(7)) {
      case 0: {
        static constexpr std::array<double, 10> reported{1, 2, 2.4, 2.5, 7, 13.6, 14, 40, kInfinity, kNaN};
        const double value = reported[pick(reported.size())];
        ASSERT_TRUE(send("stay_slider", pick(2) ? event_kind::value_changed : event_kind::value_committed,
                         AnyValue::of(value)));
        // Whole nights within the slider's range; a position of NaN moves nothing.
        if (!std::isnan(value)) model.stay = std::clamp(std::round(value - 2) + 2, 2.0, 14.0);
        break;
      }
      case 1: {
        static constexpr std::array<double, 8> reported{0, 1, 3, 8, 9, 5, -kInfinity, kNaN};
        if (pick(2) == 0) {
          // Typed into the value field and entered, or left by focus: a
          // finite number within the range stays as typed, anything else
          // changes nothing.
          static constexpr std::array<const char*, 9> typed{"2.5", " 3 ", "nan", "inf", "-inf",
                                                            "1e400", "abc", "7.49", ""};
          static constexpr std::array<double, 9> read{2.5, 3, kNaN, kNaN, kNaN, kNaN, kNaN, 7.49, kNaN};
          // The native control's text is read as it is typed, an infinity
          // brought to a bound.
          static constexpr std::array<double, 9> read_natively{2.5, 3, kNaN, 8, 1, 8, kNaN, 7.49, kNaN};
          const std::uint64_t which = pick(typed.size());
          action = std::string("travellers typed \"") + typed[which] + "\"";
          ASSERT_TRUE(send("travelers_stepper", event_kind::text_changed, AnyValue::of(std::string(typed[which]))));
          if (pick(2) == 0) ASSERT_TRUE(send("travelers_stepper", event_kind::submit));
          else ASSERT_TRUE(send("travelers_stepper", event_kind::focus_changed, AnyValue::of(std::uint8_t{0})));
          const double number = (native_stepper ? read_natively : read)[which];
          if (!std::isnan(number)) model.travellers = number;
          break;
        }
        const double value = reported[pick(reported.size())];
        ASSERT_TRUE(send("travelers_stepper", event_kind::value_changed, AnyValue::of(value)));
        if (!std::isnan(value)) model.travellers = std::clamp(value, 1.0, 8.0);
        break;
      }
      case 2:
      case 3: {
        const auto index = static_cast<std::int64_t>(pick(5)) - 1;  // -1 and 3 are no option
        const bool ticket = pick(2) == 0;
        ASSERT_TRUE(send(ticket ? "ticket_picker" : "interest_picker", event_kind::selected, AnyValue::of(index)));
        if (index >= 0 && index < 3) (ticket ? model.ticket : model.interest) = static_cast<std::uint64_t>(index);
        break;
      }
      case 4: {
        const bool on = pick(2) == 0;
        ASSERT_TRUE(send("round_trip_toggle", event_kind::toggled, AnyValue::of(std::uint8_t{on})));
        model.round_trip = on;
        break;
      }
      case 5: {
        static constexpr std::array<const char*, 7> names{"", "  ", "Spring", " Rome ", "Été à Kyoto", "\t", "a=b\\n"};
        const std::string name = names[pick(names.size())];
        ASSERT_TRUE(send("trip_name", event_kind::text_changed, AnyValue::of(name)));
        model.name = name;
        break;
      }
      case 6: {
        if (pick(6) == 0) {
          // No date: the departure stays.
          static constexpr std::array<const char*, 4> unreadable{"2026-02-30", "", "tomorrow", "2026-1-5"};
          ASSERT_TRUE(send("departure_date", event_kind::text_changed, AnyValue::of(std::string(unreadable[pick(4)]))));
          break;
        }
        if (pick(4) == 0) {
          // A day count from the calendar control, up to its far ends.
          static constexpr std::array<double, 7> counts{1e300, -1e300, kNaN, 784351576776.0, 2.9e6, 1e9, kInfinity};
          const double count = counts[pick(counts.size())];
          ASSERT_TRUE(send("departure_date", event_kind::custom,
                           AnyValue::of(orv_core::tree::CustomEvent{
                               .value = {}, .name = "datepicker:value", .number = count})));
          const double day = std::isnan(count) ? 0 : std::trunc(std::clamp(count, double(orv_spec::kFirstCivilDay),
                                                                             double(orv_spec::kLastCivilDay)));
          const OrvCivilDate chosen = OrvCivilDate::from_days_since_epoch(static_cast<std::int64_t>(day));
          model.departure = chosen < today ? today : chosen;
          break;
        }
        const std::int64_t offset = static_cast<std::int64_t>(pick(800)) - 100;
        const OrvCivilDate chosen = plus_days(today, offset);
        ASSERT_TRUE(send("departure_date", event_kind::text_changed, AnyValue::of(chosen.fmt())));
        model.departure = offset < 0 ? today : chosen;  // nothing before the day the page was built
        break;
      }
    }
  }

  void turn() {
    action = "a form edit, a save, a button or a language";
    switch (pick(15)) {
      case 0:
      case 1: {
        // The rows around the cities as often as the cities together.
        static constexpr std::array<std::uint64_t, 3> others{0, kCityCount + 1, kCityCount + 2};
        if (pick(8) == 0) {
          // A row the menu does not have opens nothing.
          static constexpr std::array<std::int64_t, 4> missing{-1, kCityCount + 3, std::numeric_limits<std::int64_t>::max(),
                                                               std::numeric_limits<std::int64_t>::min()};
          const std::int64_t row = missing[pick(missing.size())];
          action = "row " + std::to_string(row);
          ASSERT_TRUE(send("nav_menu", event_kind::selected, AnyValue::of(row)));
          break;
        }
        select_row(pick(2) == 0 ? others[pick(others.size())] : 1 + pick(kCityCount));
        break;
      }
      case 2: deep_link(); break;
      case 3:
      case 4:
      case 5: edit(); break;
      case 6: save(); break;
      case 7:
        if (model.top() == AppRoute::trip() && model.saved) {
          ASSERT_TRUE(send("edit_trip", event_kind::click));
          model.open(AppRoute::city_page(model.saved->destination));
        }
        break;
      case 8:
        if (model.top() == AppRoute::discover()) {
          const bool trip = pick(2) == 0;
          ASSERT_TRUE(send(trip ? "open_trip" : "open_settings", event_kind::click));
          model.open(trip ? AppRoute::trip() : AppRoute::settings());
        }
        break;
      case 9:
        if (model.top() == AppRoute::discover() && pick(2) == 0) {
          tap_world_map();
        } else if (model.top() == AppRoute::discover()) {
          const bool in = pick(2) == 0;
          ASSERT_TRUE(send(in ? "map_zoom_in" : "map_zoom_out", event_kind::click));
          model.zoom = std::clamp(model.zoom + (in ? 1.0 : -1.0), 0.0, 22.0);
        }
        break;
      case 10:
        if (model.top() == AppRoute::settings()) {
          const std::uint64_t index = pick(kPickerLocales.size());
          ASSERT_TRUE(send("language_picker", event_kind::selected, AnyValue::of(static_cast<std::int64_t>(index))));
          model.locale = kPickerLocales[index];
        }
        break;
      case 12:
        if (model.top() == AppRoute::settings()) {
          app.backend.fake().clear_calls();
          ASSERT_TRUE(send("theme_toggle", event_kind::click));
          model.dark = !model.dark;
          EXPECT_EQ(app.backend.fake().calls_of("set_color_scheme"),
                    std::vector<std::string>{model.dark ? "set_color_scheme(1)" : "set_color_scheme(0)"});
          // The platform answers in the scheme asked for.
          app.backend.fake().dark_mode = model.dark;
          orv_reactive::batch([] { orv_core::settings::refresh_appearance(); });
          app.backend.fake().run_posted();
        }
        break;
      case 13: {
        // The window's back button: where the sidebar collapses into a
        // drawer it leads to Discover, the navigation's root; elsewhere a
        // page replaces the one before it, and back leaves it as it is.
        action = "back";
        ASSERT_TRUE(send("city_sidebar", event_kind::back_requested, AnyValue::of(std::uint8_t{0})));
        if (drawer && !stacked && model.top() != AppRoute::discover()) model.open(AppRoute::discover());
        break;
      }
      case 14: {
        // A link arriving before what a save or an edit posted has run.
        hold_posted = true;
        if (pick(2) == 0) save();
        else edit();
        hold_posted = false;
        if (!::testing::Test::HasFatalFailure()) deep_link();
        break;
      }
      case 11: {
        // A language chosen elsewhere, as the system's or a script's.
        const std::string locale = kPickerLocales[pick(kPickerLocales.size())];
        orv_reactive::batch([&] { orv_localization::current_locale_signal().set(locale); });
        app.backend.fake().run_posted();
        model.locale = locale;
        break;
      }
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when + " after " + action);
    const TripState& trip = app.state->trip;
    ASSERT_EQ(trip.navigation_path.get_untracked(), model.path);
    EXPECT_EQ(trip.form.departure.get_untracked(), model.departure);
    EXPECT_EQ(trip.form.stay_nights.get_untracked(), model.stay);
    EXPECT_EQ(trip.form.travellers.get_untracked(), model.travellers);
    EXPECT_EQ(trip.form.interest.get_untracked(), model.interest);
    EXPECT_EQ(trip.form.ticket_class.get_untracked(), model.ticket);
    EXPECT_EQ(trip.form.trip_name.get_untracked(), model.name);
    EXPECT_EQ(trip.form.round_trip.get_untracked(), model.round_trip);
    EXPECT_EQ(trip.saved_trip.get_untracked(), model.saved);
    EXPECT_EQ(orv_localization::current_locale_signal().get_untracked(), model.locale);
    EXPECT_DOUBLE_EQ(app.state->world.state.zoom.get_untracked(), model.zoom);
    EXPECT_EQ(orv_core::nav::current_route_path(), app_route_path(model.top()));

    const AppRoute top = model.top();
    switch (top.kind) {
      case AppRoute::Kind::Discover: EXPECT_TRUE(app.find("home_screen")); break;
      case AppRoute::Kind::Settings: {
        // The picker on the language shown, the theme button naming the other scheme.
        static constexpr std::array<const char*, 7> names{"lang_en", "lang_fr", "lang_de", "lang_ja",
                                                          "lang_zh", "lang_ko", "lang_ar"};
        const auto shown = std::ranges::find(kPickerLocales, model.locale);
        ASSERT_NE(shown, kPickerLocales.end());
        EXPECT_EQ(app.text("language_picker"), resolved(message(names[shown - kPickerLocales.begin()])));
        EXPECT_EQ(app.text("theme_toggle"), resolved(message(model.dark ? "use_light" : "use_dark")));
        break;
      }
      case AppRoute::Kind::City:
        EXPECT_EQ(app.text("trip_title"), resolved(city_name_key(top.city)));
        EXPECT_EQ(app.text("stay_length"), testing::plain(message("stay_length").arg_number("count", model.stay).resolve()));
        check_form_controls();
        break;
      case AppRoute::Kind::Trip: check_saved_view(); break;
    }
  }

  orv_core::tree::NodeValues values(std::string_view id) const {
    const auto node = app.find(id);
    EXPECT_TRUE(node) << id;
    if (!node) return {};
    return orv_core::shell::with_tree([&](orv_core::tree::NodeOps& tree) { return tree.node_values(*node); })
        .value_or(orv_core::tree::NodeValues{});
  }

  // The controls show the form's values, whichever city's page they are on.
  void check_form_controls() {
    EXPECT_EQ(values("stay_slider").number, model.stay);
    EXPECT_EQ(values("ticket_picker").index, static_cast<std::int64_t>(model.ticket));
    EXPECT_EQ(values("interest_picker").index, static_cast<std::int64_t>(model.interest));
    EXPECT_EQ(values("round_trip_toggle").state, model.round_trip ? 1 : 0);
    EXPECT_EQ(values("trip_name").text, model.name);
    EXPECT_EQ(values("travelers_stepper").text, orv_spec::controls::stepper::format_stepper_value(model.travellers, 0));
  }

  std::pair<std::size_t, std::size_t> live() const {
    const std::size_t nodes = orv_core::shell::with_tree(
        [](orv_core::tree::NodeOps& ops) { return dynamic_cast<orv_core::tree::Tree&>(ops).node_count(); });
    return {orv_reactive::Runtime::current().node_count(), nodes};
  }

  void check_saved_view() {
    ASSERT_TRUE(app.find("saved_screen"));
    if (!model.saved) {
      EXPECT_FALSE(app.find("saved_city"));
      return;
    }
    const Trip& saved = *model.saved;
    EXPECT_EQ(app.text("saved_city"), resolved(city_name_key(saved.destination)));
    if (blank(saved.name)) {
      const std::string now = model.locale;
      orv_reactive::batch([&] { orv_localization::current_locale_signal().set(model.saved_view_locale); });
      const std::string hint = resolved(message("trip_name_hint"));
      orv_reactive::batch([&] { orv_localization::current_locale_signal().set(now); });
      app.backend.fake().run_posted();
      EXPECT_EQ(app.text("saved_name"), hint);
    } else {
      EXPECT_EQ(app.text("saved_name"), saved.name);
    }
    EXPECT_EQ(app.text("saved_departure"),
              testing::plain(message("departing_on").arg_text("date", saved.departs_on.fmt()).resolve()));
    if (saved.is_round_trip) {
      // A stay stops at the calendar's last day.
      const std::int64_t last = std::min(
          saved.departs_on.days_since_epoch() + static_cast<std::int64_t>(saved.stay_nights), orv_spec::kLastCivilDay);
      const OrvCivilDate back = OrvCivilDate::from_days_since_epoch(last);
      EXPECT_EQ(app.text("saved_return"), testing::plain(message("return_on").arg_text("date", back.fmt()).resolve()));
    } else {
      EXPECT_FALSE(app.find("saved_return"));
    }
    EXPECT_EQ(app.text("saved_stay"),
              testing::plain(message("stay_length").arg_number("count", saved.stay_nights).resolve()));
    EXPECT_EQ(app.text("saved_travelers"),
              testing::plain(message("traveler_count").arg_number("count", saved.travellers).resolve()));
    EXPECT_EQ(app.text("saved_trip_type"), resolved(message(saved.is_round_trip ? "round_trip" : "one_way")));
  }
};

TEST(TravelAppModel, RandomUseKeepsTheTripDataAndScreensAsTheModelSays) {
  orv::testing::for_each_model_seed_on_fresh_thread(0, kSeeds, [](std::uint64_t seed) {
    Session session(static_cast<std::uint64_t>(seed));
    session.check("started");
    // What lives while Discover is shown stays the same however many
    // pages came and went: more would be left behind by pages gone.
    std::optional<std::pair<std::size_t, std::size_t>> on_discover;
    for (int turn = 0; turn < kTurns && !::testing::Test::HasFailure(); ++turn) {
      session.turn();
      session.check("turn " + std::to_string(turn));
      if (turn == kTurns / 3 || turn == kTurns - 1) {
        session.app.go({});
        session.model.open(AppRoute::discover());
        if (!on_discover) on_discover = session.live();
        else EXPECT_EQ(session.live(), *on_discover) << "(reactive nodes, tree nodes)";
      }
    }
  });
}

// The same random use, and now and then the page on screen built anew: a
// page that saw the language or the theme change while it was shown reads
// exactly as the one built in it, every label, button, picker and value
// alike; the sidebar and the page's title follow too. Only a blank trip
// name keeps the hint of the language its summary was built in.
struct Relabelling {
  Session& session;
  std::string titles_sent;  // the sidebar's latest titles, as the backend got them
  std::string title_sent;   // the page title the backend shows

  testing::TravelRun& app() { return session.app; }

  // Each node's kind, text and options and what it tells assistive
  // technology, in tree order.
  std::vector<std::string> screen_texts() {
    const std::optional<orv_core::tree::NodeId> kept_hint =
        session.model.saved && blank(session.model.saved->name) ? app().find("saved_name") : std::nullopt;
    return orv_core::shell::with_tree([&](orv_core::tree::NodeOps& ops) {
      auto& tree = dynamic_cast<orv_core::tree::Tree&>(ops);
      std::vector<std::string> out;
      std::function<void(orv_core::tree::NodeId)> walk = [&](orv_core::tree::NodeId node) {
        if (node == kept_hint) return;
        if (const auto values = tree.node_values(node); values && !(values->text.empty() && values->options.empty())) {
          std::string line = tree.kind(node).value_or("") + " " + testing::plain(values->text);
          for (const std::string& option : values->options) line += " | " + testing::plain(option);
          out.push_back(std::move(line));
        }
        const auto* n = tree.node(node);
        if (!n) return;
        for (const auto& [what, text] : {std::pair{"label", &n->props.label}, std::pair{"hint", &n->props.hint},
                                         std::pair{"value", &n->props.value}})
          if (*text) out.push_back(std::string(what) + " " + testing::plain(std::string((*text)->view())));
        for (const orv_core::tree::NodeId child : n->children) walk(child);
      };
      walk(tree.main_root());
      return out;
    });
  }

  // What the backend was last told of the sidebar and the page title.
  void read_calls() {
    constexpr std::string_view items = "orv.nav_menu, NavMenuUpdate.Items(";
    for (const std::string& call : app().backend.fake().calls()) {
      if (call.find(items) != std::string::npos) titles_sent = call;
      for (const std::string_view update : {"orv.nav, NavUpdate.Title(\"", "orv.nav, NavUpdate.ShowPage(\""}) {
        const std::size_t at = call.find(update);
        if (at == std::string::npos) continue;
        const std::size_t from = at + update.size();
        title_sent = call.substr(from, call.find('"', from) - from);
      }
    }
    app().backend.fake().clear_calls();
  }

  void check() {
    read_calls();
    std::string titles = "[" + quoted(message("discover"));
    for (std::uint64_t city = 0; city < kCityCount; ++city) titles += "," + quoted(city_name_key(city));
    titles += "," + quoted(message("my_trip")) + "," + quoted(message("preferences")) + "]";
    // The titles the menu was made with are not told again until they change.
    if (titles_sent.empty()) EXPECT_EQ(session.model.locale, "en-US");
    else EXPECT_NE(titles_sent.find("," + titles + ","), std::string::npos) << titles_sent;
    EXPECT_EQ(title_sent, page_title(session.model.top()));
    // The world pins, shown or not, are named in the language of now once zoomed in.
    const WorldMap& world = app().state->world;
    for (std::uint64_t city = 0; city < kCityCount; ++city) {
      const std::optional<orv_piece_map::MapMarker> pin = world.state.marker(world.world_marker_ids[city]);
      ASSERT_TRUE(pin);
      EXPECT_EQ(pin->title, session.model.zoom >= kLabelZoom ? city_name_key(city).resolve() : std::string()) << city;
    }
    if (session.pick(4) != 0) return;

    const std::vector<std::string> shown = screen_texts();
    const std::vector<AppRoute> path = session.model.path;
    app().go({session.model.top() == AppRoute::settings() ? AppRoute::discover() : AppRoute::settings()});
    app().go(path);
    if (session.model.top() == AppRoute::trip()) session.model.saved_view_locale = session.model.locale;
    EXPECT_EQ(shown, screen_texts()) << "the page as shown, then as built again";
    read_calls();
  }

  static std::string quoted(const orv_localization_ui::LocalizedText& text) { return "\"" + text.resolve() + "\""; }
  static std::string page_title(const AppRoute& route) {
    switch (route.kind) {
      case AppRoute::Kind::Discover: return message("discover").resolve();
      case AppRoute::Kind::City: return city_name_key(route.city).resolve();
      case AppRoute::Kind::Trip: return message("my_trip").resolve();
      case AppRoute::Kind::Settings: return message("preferences").resolve();
    }
    return {};
  }
};

TEST(TravelAppModel, ALanguageOrThemeChangeLeavesEachScreenAsIfBuiltInIt) {
  orv::testing::for_each_model_seed_on_fresh_thread(0, kSeeds, [](std::uint64_t seed) {
    Session session(static_cast<std::uint64_t>(seed));
    Relabelling relabelling{.session = session};
    // Half the sessions begin with the world map zoomed in far enough to name its pins.
    const bool zoomed_in = session.pick(2) == 0;
    for (int press = 0; press < 3 && zoomed_in; ++press) {
      ASSERT_TRUE(session.send("map_zoom_in", event_kind::click));
      session.model.zoom += 1;
    }
    relabelling.check();
    for (int turn = 0; turn < kTurns && !::testing::Test::HasFailure(); ++turn) {
      session.turn();
      SCOPED_TRACE("turn " + std::to_string(turn) + " after " + session.action);
      relabelling.check();
      session.check("turn " + std::to_string(turn));
    }
  });
}

// The pages and the maps over a bad network: after each turn the map on
// screen says what its status is, in the language shown, and goes from
// loading to ready or to unavailable once; a map whose style came back
// broken never claims to be ready; the saved trip and the path are the
// user's whatever the network did.
struct NetSession {
  testing::NetRun& run;
  std::mt19937_64 random;
  OrvCivilDate today = OrvCivilDate::current();
  std::vector<AppRoute> path;
  std::optional<Trip> saved;
  std::string locale = "en-US";
  std::string action;
  // The map on screen: the views made up to it, the broken answers given
  // before the last was armed, whether a broken style reached it, the
  // status it had last and the language its labels were built in.
  std::size_t views_before = 0;
  int spoiled_before = 0;
  bool style_spoiled_armed = false;
  bool spoiled = false;
  orv_piece_map::MapStatus::Kind last = orv_piece_map::MapStatus::Kind::Loading;
  std::string built_in = "en";

  std::uint64_t pick(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random); }
  AppRoute top() const { return path.empty() ? AppRoute::discover() : path.back(); }
  static bool has_map(const AppRoute& route) {
    return route.kind == AppRoute::Kind::Discover || route.kind == AppRoute::Kind::City;
  }
  AppRoute any_route() {
    switch (pick(4)) {
      case 0: return AppRoute::discover();
      case 1: return AppRoute::trip();
      case 2: return AppRoute::settings();
    }
    return AppRoute::city_page(pick(kCityCount));
  }
  void open(const AppRoute& route) {
    if (route.kind == AppRoute::Kind::Discover) path.clear();
    else path = {route};
  }

  testing::NetRun::Answer garbage() {
    using orv_part_http::simulation::SimResponse;
    const auto bytes = [](std::string_view text) { return orv_part_http::client::Bytes(text.begin(), text.end()); };
    switch (pick(7)) {
      case 0: return SimResponse{.status = 200, .body = {bytes("not json {")}};
      case 1: return SimResponse{.status = 200};
      case 2: return SimResponse{.status = 500, .body = {bytes("{\"version\": 8}")}};
      case 3: return SimResponse{.status = 200, .body = {bytes("[]")}};
      case 4: return SimResponse{.status = 200, .body = {bytes("{\"version\": 8, \"sources\": "), bytes("{}}")},
                                 .disconnect_after = 1};
      case 5: return std::unexpected(orv_part_http::client::HttpError::timed_out());
    }
    return SimResponse{.status = 200, .body = {bytes(std::string(3000, '\xff'))}};
  }

  void turn() {
    auto& network = *run.network;
    switch (pick(10)) {
      case 8: {
        // The window's back button: a page replaces the one before it, so
        // back leaves the path as it is.
        action = "back";
        const auto node = run.app.find("city_sidebar");
        ASSERT_TRUE(node);
        orv_core::shell::send_node_event(node->to_word(),
                                         NativeEvent{event_kind::back_requested, AnyValue::of(std::uint8_t{0})});
        run.app.backend.fake().run_posted();
        break;
      }
      case 0:
      case 1: {
        const AppRoute route = any_route();
        action = "open " + app_route_path(route);
        run.app.go(route.kind == AppRoute::Kind::Discover ? std::vector<AppRoute>{} : std::vector{route});
        open(route);
        break;
      }
      case 2: {
        const AppRoute route = any_route();
        action = "link " + app_route_path(route);
        orv_core::nav::open_url(app_route_path(route));
        run.app.backend.fake().run_posted();
        if (route != top()) open(route);
        break;
      }
      case 3:
        if (top().kind == AppRoute::Kind::City) {
          action = "save";
          run.app.press("save_trip");
          saved = Trip{.name = "", .destination = top().city, .departs_on = plus_days(today, 30), .stay_nights = 4,
                       .travellers = 2, .interest_choice = 0, .ticket_choice = 0, .is_round_trip = true};
          path.push_back(AppRoute::trip());
        }
        break;
      case 4: {
        locale = kPickerLocales[pick(kPickerLocales.size())];
        action = "language " + locale;
        orv_reactive::batch([&] { orv_localization::current_locale_signal().set(locale); });
        run.app.backend.fake().run_posted();
        break;
      }
      case 5:
        switch (pick(5)) {
          case 0: action = "offline toggled"; network.set_offline(!network.conditions().offline); break;
          case 1: action = "stall toggled"; network.set_stalled(!network.conditions().stalled); break;
          case 2: {
            static constexpr std::array<double, 3> rates{0, 0.3, 1};
            const double rate = rates[pick(rates.size())];
            action = "failure rate " + std::to_string(rate);
            network.set_seed(pick(1000));
            network.set_failure_rate(rate);
            break;
          }
          default: {
            const bool slow = pick(2) == 0;
            action = slow ? "slow network" : "quick network";
            network.set_latency(slow ? std::chrono::milliseconds(2500) : std::chrono::milliseconds(50));
          }
        }
        break;
      case 6: {
        // The next map built asks for its style: this answer reaches it.
        const bool style = pick(2) == 0;
        action = style ? "broken style answer" : "broken tile answer";
        spoiled_before = run.spoiled_answers();
        run.spoil_next(style ? "style.json" : ".pmtiles", garbage());
        style_spoiled_armed = style;
        break;
      }
      default: {
        static constexpr std::array<int, 4> spans{16, 200, 1000, 6000};
        const int span = spans[pick(spans.size())];
        action = "wait " + std::to_string(span) + " ms";
        run.pass(std::chrono::milliseconds(span));
      }
    }
    run.step();
  }

  std::string shown(std::string_view id) const { return testing::plain(message(id).resolve()); }

  void check() {
    SCOPED_TRACE("after " + action);
    const TripState& trip = run.app.state->trip;
    ASSERT_EQ(trip.navigation_path.get_untracked(), path);
    EXPECT_EQ(orv_core::nav::current_route_path(), app_route_path(top()));
    EXPECT_EQ(trip.saved_trip.get_untracked(), saved);
    EXPECT_EQ(orv_localization::current_locale_signal().get_untracked(), locale);
    const AppRoute route = top();
    if (route.kind == AppRoute::Kind::Trip) {
      EXPECT_EQ(run.app.find("saved_city").has_value(), saved.has_value());
      EXPECT_EQ(run.app.shows(shown("trip_empty")), !saved.has_value());
    }
    if (!has_map(route)) return;
    const auto& views = *run.views;
    ASSERT_FALSE(views.empty());
    if (views.size() != views_before) {
      // A new page, with a map of its own.
      views_before = views.size();
      spoiled = false;
      last = orv_piece_map::MapStatus::Kind::Loading;
      built_in = locale.substr(0, locale.find('-'));
    }
    // Labels stay in the language the page was built in.
    EXPECT_EQ(views.back()->options.language.get_untracked(), std::optional(built_in));
    // A style is asked for only as its page is built, in the turn that opens it.
    if (style_spoiled_armed && run.spoiled_answers() > spoiled_before) {
      spoiled = true;
      style_spoiled_armed = false;
    }
    using Kind = orv_piece_map::MapStatus::Kind;
    const Kind status = views.back()->options.state.status.get_untracked().kind;
    if (last != Kind::Loading) { EXPECT_EQ(status, last) << "a map settles once"; }
    last = status;
    if (spoiled) { EXPECT_NE(status, Kind::Ready) << "a broken style makes no ready map"; }
    const bool discover = route.kind == AppRoute::Kind::Discover;
    EXPECT_EQ(run.app.shows(shown("map_loading")), status == Kind::Loading);
    EXPECT_EQ(run.app.shows(shown(discover ? "map_unavailable" : "city_map_unavailable")), status == Kind::Failed);
    if (discover) {
      if (run.app.find("map_ready")) { EXPECT_EQ(status, Kind::Ready);
    }
    } else {
      const bool ready = run.app.find("city_map_ready").has_value();
      EXPECT_NE(ready, run.app.find("city_map_pending").has_value());
      if (ready) { EXPECT_EQ(status, Kind::Ready); }
    }
  }
};

TEST(TravelAppModel, RandomUseOnABadNetworkShowsEachMapAsItIsAndKeepsTheUsersData) {
  constexpr int kNetSeeds = kSeeds;
  constexpr int kNetTurns = 100;
  orv::testing::for_each_model_seed_on_fresh_thread(0, kNetSeeds, [](std::uint64_t seed) {
    testing::NetRun run("en");
    // Odd seeds on a backend that shows one stack of pages.
    if (seed % 2 == 1)
      run.app.backend.fake().set_capability(orv_core::Cap::NavSplit, orv_core::Support::Unsupported);
    run.run([&] {
      NetSession session{.run = run, .random = std::mt19937_64(static_cast<std::uint64_t>(seed))};
      session.check();
      for (int turn = 0; turn < kNetTurns && !::testing::Test::HasFailure(); ++turn) {
        session.turn();
        session.check();
      }
      if (::testing::Test::HasFailure()) return;
      // Once the network is well again, a page built anew has its map.
      run.network->set_offline(false);
      run.network->set_stalled(false);
      run.network->set_failure_rate(0);
      run.network->set_latency(std::chrono::milliseconds(50));
      run.unspoil();
      const AppRoute city = AppRoute::city_page(static_cast<std::uint64_t>(seed) % kCityCount);
      run.app.go({city == session.top() ? AppRoute::city_page((city.city + 1) % kCityCount) : city});
      EXPECT_TRUE(run.settle([&] { return run.app.find("city_map_ready").has_value(); }))
          << run.describe(run.latest_view());
      run.app.go({});
      EXPECT_TRUE(run.settle([&] { return run.app.find("map_ready").has_value(); }))
          << run.describe(run.latest_view());
    });
  });
}

}  // namespace
}  // namespace orv_travel

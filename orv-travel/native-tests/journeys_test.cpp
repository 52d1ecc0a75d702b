// What a user does across the screens of one session, and across two, with
// the program itself driven over its script server as a script client
// drives it: choices kept through a language change, back and forth between
// the saved trip and its city, a preference reaching the page it was made
// on and the pages built after it, a link opened while the program runs, a
// window made compact, the world map kept as it was left, a map that failed
// to load and loads when its page is opened again, and a second start that
// shows what the application keeps (nothing of the last session's trip,
// language or scheme).

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/testing/eventually.hpp"
#include "orv/testing/loopback_acceptor.hpp"
#include "orv/testing/program_run.hpp"
#include "orv/testing/request_head.hpp"
#include "orv/testing/runtime_folder.hpp"
#include "orv/testing/temp_folder.hpp"
#include "driven_program.hpp"
#include "orv/ui/bitmap.hpp"
#include "platform/os/single_instance.hpp"
#include "support/picture_compare.hpp"

namespace {

namespace fs = std::filesystem;
using orv_travel::testing::DrivenProgram;

// The language picker's entries are en-US, fr, de, ja, zh-CN, ko and ar:
// the steps choose French as index 1.

std::string journey_app_id() { return "org.orv.travel.journey-" + std::to_string(::getpid()); }

// One run of the program in `folder`, its data directory, with `settings`
// on top of a headless English start. Its instance socket and lock go to a
// runtime folder of its own, which goes with it: in the shared one, every
// run would leave a pair behind under its own id.
class Session {
 public:
  Session(const fs::path& folder, std::string_view name, std::vector<std::string> settings = {}) {
    settings.insert(settings.begin(),
                    {"ORV_DISPLAY_DRIVER=headless", "ORV_LOG=info", "ORV_LOCALE=en", "FONTCONFIG_FILE=" ORV_UI_FONTS_CONF,
                     "ORV_APP_ID=" + journey_app_id(), "ORV_DATA_DIR=" + folder.string(),
                     "XDG_RUNTIME_DIR=" + runtime_.path().string()});
    settings_ = settings;
    auto started = DrivenProgram::start(ORV_TRAVEL_PROGRAM, settings, folder / (std::string(name) + ".log"));
    if (started) {
      program_.emplace(std::move(*started));
    } else {
      ADD_FAILURE() << started.error();
    }
  }

  // Runs `steps` in order; the first that fails fails the test with why,
  // and the rest are not sent.
  bool run(std::initializer_list<std::string_view> steps) {
    if (!program_) return false;
    for (std::string_view step : steps) {
      if (const auto answer = program_->step(step); !answer) {
        ADD_FAILURE() << answer.error() << "\n" << program_->output();
        return false;
      }
    }
    return true;
  }

  // Starts the program a second time under the same settings with
  // `argument` on its command line, as a link opened from elsewhere starts
  // it, and answers how that one ended (bounded: a second window left
  // running is ended).
  orv::testing::ProgramRun start_again(const std::string& argument) const {
    return orv::testing::run_program(orv_travel::testing::in_program_environment(
        settings_, "timeout 20 '" ORV_TRAVEL_PROGRAM "' '" + argument + "' 2>&1"));
  }

  // The window's picture once the world map shows its hint (its latest
  // frame drew everything it asked for).
  std::optional<orv_ui::Bitmap> settled_picture(std::string_view name) {
    if (!run({R"({"op":"wait_for","id":"map_ready","timeout_secs":60})"})) return std::nullopt;
    auto shot = program_->screenshot(name, 30);
    if (!shot) {
      ADD_FAILURE() << shot.error();
      return std::nullopt;
    }
    return std::move(shot->picture);
  }

  // Closes the window; true when the program then ended cleanly, once.
  bool close() {
    if (!program_) return false;
    const auto ended = program_->close(std::chrono::seconds(30));
    if (!ended) {
      ADD_FAILURE() << ended.error();
      return false;
    }
    EXPECT_TRUE(orv_travel::testing::ended_cleanly(*ended, program_->output()));
    return !::testing::Test::HasFailure();
  }

 private:
  const orv::testing::TempFolder runtime_ = orv::testing::runtime_folder(journey_app_id());
  std::vector<std::string> settings_;
  std::optional<DrivenProgram> program_;
};

// A map style host on loopback: until told to serve it fails every
// request, by answering 503 or by cutting the connection unanswered; then
// it answers with a style of one background layer, which a map draws with
// no tiles at all.
class StyleHost {
 public:
  enum class Failure { unavailable, cut };
  explicit StyleHost(Failure failure) : failure_(failure) {
    acceptor_.start([this](int fd, int) { answer(fd); });
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.port()) + "/styles/liberty"; }
  void serve() { serving_ = true; }
  int refused() const { return refused_; }
  int served() const { return served_; }

 private:
  void answer(int fd) {
    std::string head;
    if (!orv::testing::receive_head(fd, head)) return;
    static constexpr std::string_view kStyle =
        R"({"version":8,"sources":{},"layers":[{"id":"sea","type":"background","paint":{"background-color":"#cfe3ee"}}]})";
    const bool serving = serving_;
    if (!serving && failure_ == Failure::cut) {
      ++refused_;
      return;
    }
    const std::string reply =
        serving ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                      std::to_string(kStyle.size()) + "\r\n\r\n" + std::string(kStyle)
                : std::string("HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    // Counted before the reply goes: once sent, the program may draw the
    // map and the test read the count before this thread runs again.
    ++(serving ? served_ : refused_);
    for (std::size_t sent = 0; sent < reply.size();) {
      const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  const Failure failure_;
  std::atomic<bool> serving_ = false;
  std::atomic<int> refused_ = 0, served_ = 0;
  orv::testing::LoopbackAcceptor acceptor_;
};

// The choices made on a city's page are the root view's: they outlive the
// page, a language switch on the settings page and the page built again in
// the new language, and the trip saved afterwards holds them in its words.
TEST(TravelJourneys, FormChoicesSurviveALanguageChangeAndAreSavedInTheNewLanguage) {
  const orv::testing::TempFolder folder("orv-travel-journey");
  Session app(folder.path(), "program");
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"city-3"})",
      R"({"op":"wait_for","id":"save_trip"})",
      R"({"op":"input","id":"departure_date","text":"2031-02-27"})",
      R"({"op":"set_value","id":"stay_slider","value":9})",
      R"({"op":"input","id":"travelers_stepper","text":"5"})",
      R"({"op":"select","id":"ticket_picker","index":1})",
      R"({"op":"select","id":"interest_picker","index":2})",
      R"({"op":"toggle","id":"round_trip_toggle","value":false})",
      R"({"op":"input","id":"trip_name","text":"Thames walk"})",
      R"({"op":"assert_text","id":"stay_length","text":"9 nights"})",
  }));
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"settings"})",
      R"({"op":"select","id":"language_picker","index":1})",
      R"({"op":"navigate","route":"city-3"})",
      R"({"op":"assert_route","route":"city-3"})",
      R"({"op":"assert_text","id":"trip_title","text":"Londres"})",
      R"({"op":"assert_text","id":"stay_length","text":"9 nuits"})",
      R"({"op":"assert_value","id":"stay_slider","value":9})",
      R"({"op":"assert_value","id":"travelers_stepper","value":"5"})",
      R"({"op":"assert_value","id":"ticket_picker","value":1})",
      R"({"op":"assert_value","id":"interest_picker","value":2})",
      R"({"op":"assert_value","id":"round_trip_toggle","value":false})",
      R"({"op":"assert_value","id":"trip_name","value":"Thames walk"})",
  }));
  ASSERT_TRUE(app.run({
      R"({"op":"tap","id":"save_trip"})",
      R"({"op":"assert_route","route":"trip"})",
      R"({"op":"assert_text","id":"saved_city","text":"Londres"})",
      R"({"op":"assert_text","id":"saved_name","text":"Thames walk"})",
      R"({"op":"assert_text","id":"saved_departure","key":"departing_on","args":{"date":"2031-02-27"}})",
      R"({"op":"assert_text","id":"saved_stay","text":"9 nuits"})",
      R"({"op":"assert_text","id":"saved_travelers","key":"traveler_count","args":{"count":5}})",
      R"({"op":"assert_text","id":"saved_ticket","text":"Affaires"})",
      R"({"op":"assert_text","id":"saved_interest","text":"Plein air et nature"})",
      R"({"op":"assert_text","id":"saved_trip_type","text":"Aller simple"})",
      R"({"op":"assert_missing","id":"saved_return"})",
  }));
  EXPECT_TRUE(app.close());
}

// Back and forth through the application's own ways between its pages: the
// saved trip's button leads back to its city with the form as it was left,
// Discover's button to the same trip, and a second save from another city
// replaces the trip wherever it is shown next.
TEST(TravelJourneys, BackAndForthBetweenTheTripAndItsCityKeepsTheFormAndTheLatestTrip) {
  const orv::testing::TempFolder folder("orv-travel-journey");
  Session app(folder.path(), "program");
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"city-1"})",
      R"({"op":"wait_for","id":"save_trip"})",
      R"({"op":"input","id":"trip_name","text":"Cherry blossoms"})",
      R"({"op":"tap","id":"save_trip"})",
      R"({"op":"assert_route","route":"trip"})",
      R"({"op":"assert_text","id":"saved_city","text":"Tokyo"})",
      R"({"op":"tap","id":"edit_trip"})",
      R"({"op":"assert_route","route":"city-1"})",
      R"({"op":"assert_text","id":"trip_title","text":"Tokyo"})",
      R"({"op":"assert_value","id":"trip_name","value":"Cherry blossoms"})",
      R"({"op":"navigate","route":"discover"})",
      R"({"op":"wait_for","id":"home_screen"})",
      R"({"op":"assert_missing","id":"travel_screen"})",
      R"({"op":"tap","id":"open_trip"})",
      R"({"op":"assert_route","route":"trip"})",
      R"({"op":"assert_text","id":"saved_name","text":"Cherry blossoms"})",
  }));
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"city-5"})",
      R"({"op":"assert_value","id":"trip_name","value":"Cherry blossoms"})",
      R"({"op":"input","id":"trip_name","text":"Gaudi"})",
      R"({"op":"tap","id":"save_trip"})",
      R"({"op":"assert_text","id":"saved_city","text":"Barcelona"})",
      R"({"op":"navigate","route":"discover"})",
      R"({"op":"tap","id":"open_trip"})",
      R"({"op":"assert_text","id":"saved_city","text":"Barcelona"})",
      R"({"op":"assert_text","id":"saved_name","text":"Gaudi"})",
      R"({"op":"tap","id":"edit_trip"})",
      R"({"op":"assert_route","route":"city-5"})",
  }));
  EXPECT_TRUE(app.close());
}

// A language or scheme chosen on the settings page changes that page at
// once, and every page built after it opens in the choice.
TEST(TravelJourneys, APreferenceChangesTheOpenPageAndThePagesOpenedAfter) {
  const orv::testing::TempFolder folder("orv-travel-journey");
  Session app(folder.path(), "program");
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"settings"})",
      R"({"op":"assert_text","id":"theme_toggle","text":"Dark mode"})",
      R"({"op":"tap","id":"theme_toggle"})",
      R"({"op":"assert_text","id":"theme_toggle","text":"Light mode"})",
      R"({"op":"select","id":"language_picker","index":1})",
      R"({"op":"assert_text","id":"theme_toggle","text":"Mode clair"})",
      R"({"op":"assert_value","id":"language_picker","value":1})",
  }));
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"discover"})",
      R"({"op":"assert_text","id":"open_settings","text":"Réglages"})",
      R"({"op":"tap","id":"open_settings"})",
      R"({"op":"assert_route","route":"settings"})",
      R"({"op":"assert_text","id":"theme_toggle","text":"Mode clair"})",
      R"({"op":"assert_value","id":"language_picker","value":1})",
      R"({"op":"navigate","route":"trip"})",
      R"({"op":"wait_for","id":"saved_screen"})",
      R"({"op":"assert_missing","id":"saved_city"})",
  }));
  EXPECT_TRUE(app.close());
}

// A link opened while the application runs (a second start with the link
// on its command line) goes to the running window, which opens its page
// with the form as the user left it; a link to no page changes nothing.
TEST(TravelJourneys, ALinkOpenedWhileRunningOpensItsPageInTheRunningWindow) {
  const orv::testing::TempFolder folder("orv-travel-journey");
  Session app(folder.path(), "program", {"ORV_APP_SCHEME=orvtravel"});
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"city-3"})",
      R"({"op":"input","id":"trip_name","text":"Harbour days"})",
  }));
  const orv::testing::ProgramRun second = app.start_again("orvtravel://city-6");
  ASSERT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0) << second.status << "\n" << second.out;
  ASSERT_TRUE(app.run({
      R"({"op":"assert_route","route":"city-6"})",
      R"({"op":"assert_text","id":"trip_title","text":"Sydney"})",
      R"({"op":"assert_value","id":"trip_name","value":"Harbour days"})",
  }));
  const orv::testing::ProgramRun unknown = app.start_again("orvtravel://city-28");
  ASSERT_TRUE(WIFEXITED(unknown.status) && WEXITSTATUS(unknown.status) == 0) << unknown.status << "\n" << unknown.out;
  ASSERT_TRUE(app.run({
      R"({"op":"tap","id":"save_trip"})",
      R"({"op":"assert_text","id":"saved_city","text":"Sydney"})",
  }));
  EXPECT_TRUE(app.close());
}

// A window made compact in both directions mid-session keeps the form and
// the trip, and each photo takes the height of the window's class on the
// page open then and on the pages opened after, and back when it widens.
TEST(TravelJourneys, ACompactWindowMidSessionResizesThePhotosAndKeepsTheTrip) {
  const orv::testing::TempFolder folder("orv-travel-journey");
  Session app(folder.path(), "program");
  ASSERT_TRUE(app.run({
      R"({"op":"wait_for","id":"home_photo"})",
      R"({"op":"assert_frame","id":"home_photo","height":300})",
      R"({"op":"navigate","route":"city-3"})",
      R"({"op":"input","id":"trip_name","text":"Long weekend"})",
      R"({"op":"size_class","width":"compact","height":"compact"})",
      R"({"op":"assert_value","id":"trip_name","value":"Long weekend"})",
      R"({"op":"tap","id":"save_trip"})",
      R"({"op":"assert_frame","id":"saved_photo","height":220})",
      R"({"op":"navigate","route":"discover"})",
      R"({"op":"assert_frame","id":"home_photo","height":220})",
      R"({"op":"size_class","width":"auto"})",
      R"({"op":"assert_frame","id":"home_photo","height":300})",
      R"({"op":"tap","id":"open_trip"})",
      R"({"op":"assert_frame","id":"saved_photo","height":300})",
      R"({"op":"assert_text","id":"saved_name","text":"Long weekend"})",
  }));
  EXPECT_TRUE(app.close());
}

// The world map's camera belongs to the application, not to its page: the
// map zoomed in on Discover comes back as it was left after each visit to a
// city (each visit builds a new map, which shows its hint only once drawn).
TEST(TravelJourneys, TheWorldMapIsAsTheUserLeftItWhenDiscoverIsOpenedAgain) {
  const orv::testing::TempFolder folder("orv-travel-journey");
  Session app(folder.path(), "program");
  const auto start = app.settled_picture("start");
  ASSERT_TRUE(start);
  ASSERT_TRUE(app.run({
      R"({"op":"tap","id":"map_zoom_in"})",
      R"({"op":"tap","id":"map_zoom_in"})",
      R"({"op":"tap","id":"map_zoom_in"})",
      R"({"op":"navigate","route":"city-1"})",
      R"({"op":"wait_for","id":"save_trip"})",
      R"({"op":"navigate","route":"discover"})",
  }));
  const auto first_return = app.settled_picture("first_return");
  ASSERT_TRUE(first_return);
  ASSERT_TRUE(app.run({
      R"({"op":"navigate","route":"city-20"})",
      R"({"op":"wait_for","id":"save_trip"})",
      R"({"op":"navigate","route":"discover"})",
  }));
  const auto second_return = app.settled_picture("second_return");
  ASSERT_TRUE(second_return);
  using orv_travel::testing::differing_share;
  EXPECT_GT(differing_share(*first_return, *start, 16), 0.05) << "zooming in changed nothing";
  EXPECT_LE(differing_share(*second_return, *first_return, 16), 0.002) << "the map came back with another camera";
  EXPECT_TRUE(app.close());
}

// While the map host fails both maps stay pending and the trip is planned
// and saved all the same; once the host answers, opening the pages again
// loads their maps.
TEST(TravelJourneys, AMapThatFailedToLoadLoadsWhenItsPageIsOpenedAgain) {
  for (const StyleHost::Failure failure : {StyleHost::Failure::unavailable, StyleHost::Failure::cut}) {
    SCOPED_TRACE(failure == StyleHost::Failure::cut ? "cut connections" : "503 answers");
    const orv::testing::TempFolder folder("orv-travel-journey");
    StyleHost host(failure);
    Session app(folder.path(), "program", {"ORV_MAP_STYLE_URL=" + host.url()});
    ASSERT_TRUE(app.run({
        R"({"op":"wait_for","id":"home_screen"})",
        R"({"op":"navigate","route":"city-2"})",
        R"({"op":"wait_for","id":"save_trip"})",
    }));
    // As patient as the steps' own waits: a loaded machine may take long to
    // reach the second map's request.
    ASSERT_TRUE(orv::testing::eventually([&] { return host.refused() >= 2; }, std::chrono::seconds(60)))
        << "the maps asked " << host.refused();
    ASSERT_TRUE(app.run({
        R"({"op":"wait_for","id":"city_map_pending"})",
        R"({"op":"assert_missing","id":"city_map_ready"})",
        R"({"op":"select","id":"ticket_picker","index":2})",
        R"({"op":"tap","id":"save_trip"})",
        R"({"op":"assert_text","id":"saved_city","text":"New York"})",
        R"({"op":"assert_text","id":"saved_ticket","text":"First-class"})",
    }));
    host.serve();
    ASSERT_TRUE(app.run({
        R"({"op":"navigate","route":"city-2"})",
        R"({"op":"wait_for","id":"city_map_ready","timeout_secs":20})",
        R"({"op":"assert_value","id":"ticket_picker","value":2})",
        R"({"op":"navigate","route":"discover"})",
        R"({"op":"wait_for","id":"map_ready","timeout_secs":20})",
    }));
    EXPECT_GE(host.served(), 2);
    EXPECT_TRUE(app.close());
  }
}

// The application keeps nothing between runs: a second start opens on
// Discover in the system's language and scheme, with no trip saved.
TEST(TravelJourneys, ASecondStartKeepsNoTripLanguageOrSchemeOfTheFirst) {
  const orv::testing::TempFolder folder("orv-travel-journey");
  const auto shared = platform_os::instance_paths(journey_app_id());
  ASSERT_TRUE(shared) << shared.error();
  // Files under this id are an earlier process's that had this pid.
  fs::remove(shared->socket);
  fs::remove(shared->lock);
  {
    Session first(folder.path(), "first");
    ASSERT_TRUE(first.run({
        R"({"op":"navigate","route":"city-4"})",
        R"({"op":"wait_for","id":"save_trip"})",
        R"({"op":"tap","id":"save_trip"})",
        R"({"op":"assert_text","id":"saved_city","text":"Rome"})",
        R"({"op":"navigate","route":"settings"})",
        R"({"op":"tap","id":"theme_toggle"})",
        R"({"op":"select","id":"language_picker","index":1})",
        R"({"op":"assert_text","id":"theme_toggle","text":"Mode clair"})",
    }));
    ASSERT_TRUE(first.close());
  }
  Session second(folder.path(), "second");
  ASSERT_TRUE(second.run({
      R"({"op":"wait_for","id":"home_screen"})",
      R"({"op":"assert_route","route":"discover"})",
      R"({"op":"assert_text","id":"open_settings","text":"Settings"})",
      R"({"op":"tap","id":"open_trip"})",
      R"({"op":"wait_for","id":"saved_screen"})",
      R"({"op":"assert_missing","id":"saved_city"})",
      R"({"op":"navigate","route":"settings"})",
      R"({"op":"assert_text","id":"theme_toggle","text":"Dark mode"})",
      R"({"op":"assert_value","id":"language_picker","value":0})",
  }));
  EXPECT_TRUE(second.close());
  // Nothing but the programs' own output was written in their data folder,
  // and nothing under their id in the runtime folder the test runs with.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path()))
    EXPECT_TRUE(entry.path().extension() == ".log") << entry.path();
  EXPECT_FALSE(fs::exists(shared->socket)) << shared->socket;
  EXPECT_FALSE(fs::exists(shared->lock)) << shared->lock;
}

}  // namespace

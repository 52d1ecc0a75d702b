// The application on the native backend over the real shim, headless, while
// the language, the system's text scale, its animation setting and the
// window's display scale change under it: with flyouts open, a field being
// typed in and screens built after the change. A change must show what a
// start in it shows, the way back the first picture, pixel for pixel, and
// neither may move the focus, lose the text or leave anything behind.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/shell/posters.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "headless_start.hpp"
#include "support/picture_compare.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using testing::click;
using testing::click_id;
using testing::element_called;
using testing::element_named;
using testing::main_window;
using testing::Step;
using testing::type_into_trip_name;
namespace shim = orv_toolkit_xaml_sys::shim::testing;

// Runs the program's start in `locale` on a fresh headless shim, deep-linked
// to `link` with the autodrive `script`, under `settings`, then `steps` one
// after another; the last one is followed by quit.
void run_app_steps(const char* locale, const char* link, const char* script, const orv_ui::SystemSettings& settings,
                   std::vector<Step> steps) {
  testing::run_steps_then_quit({"ambient", locale, link, script}, settings, std::move(steps));
}

// The language picker's choice: it writes the locale signal.
Step choose_language(const char* locale) {
  return [locale] { orv_localization::current_locale_signal().set(locale); };
}

Step set_text_scale(double scale) {
  return [scale] {
    orv_ui::SystemSettings settings = orv_ui::system_settings();
    settings.text_scale = scale;
    orv_ui::test_control::set_system_settings(settings);
  };
}

Step set_animations(bool enabled) {
  return [enabled] {
    orv_ui::SystemSettings settings = orv_ui::system_settings();
    settings.animations_enabled = enabled;
    orv_ui::test_control::set_system_settings(settings);
  };
}

Step move_to_scale(double scale) {
  return [scale] { orv_ui::test_control::move_to_scale(main_window(), scale); };
}

// What must not change with an ambient value, and what must not grow with
// its changes.
struct Kept : testing::KeptState {
  double scrolled = 0;
  std::size_t popups = 0;
  friend bool operator==(const Kept&, const Kept&) = default;
};

double scroll_offsets(const orv_ui::Element& e) {
  double sum = e.scroll().vertical_offset;
  for (const auto& child : e.children()) sum += scroll_offsets(*child);
  return sum;
}

Kept kept() {
  orv_ui::Window& window = main_window();
  Kept k{testing::kept_state()};
  k.scrolled = scroll_offsets(*window.content());
  k.popups = window.open_popups().size();
  return k;
}

std::ostream& operator<<(std::ostream& out, const Kept& k) {
  return out << "focus '" << k.focused << "', name '" << k.trip_name << "' caret " << k.caret << ", scrolled "
             << k.scrolled << ", " << k.elements << " elements, " << k.popups << " popups, " << k.reactive_nodes
             << " reactive nodes, " << k.tree_nodes << " tree nodes";
}

struct Screen {
  const char* what;
  const char* link;
  const char* script;
  Step setup;  // before the first change
  Step later;  // after the first change: what it builds is built under the new value
  // A form's label column only ever widens: after a change that widens its
  // labels it keeps their width, so its pictures are compared round with
  // round rather than with a start.
  bool form = false;
  bool map = false;  // maps keep the label language they were built with
  bool scrolled = false;
};

const std::vector<Screen>& screens() {
  static const std::vector<Screen> all{
      {"the trip form with the calendar open", "city-1", "trip_name", [] { click_id("departure_date"); }, {}, true},
      {"a name typed, the caret inside it", "city-1", "trip_name", type_into_trip_name, {}, true},
      {"a city page opened after the change", "settings", "theme_toggle", {},
       [] {
         const std::string tokyo = testing::plain(orv_localization::translate("city_tokyo"));
         click(element_called(*main_window().content(), tokyo));
       },
       true},
      {"the language list open", "settings", "theme_toggle", [] { click_id("language_picker"); }, {}},
      // Named: a saved trip without a name shows the hint in the language
      // it was saved in.
      {"the saved trip", "city-1", "trip_name",
       [] {
         type_into_trip_name();
         click_id("save_trip");
       },
       {}},
      {"the home screen, its menu scrolled", "discover", "home_screen",
       [] { orv_ui::test_control::inject_wheel(main_window(), {100, 600}, -360); }, {}, false, true, true},
  };
  return all;
}

struct Change {
  const char* what;
  const char* start_locale;  // a start in the changed state, or none to compare with
  orv_ui::SystemSettings start_settings;
  Step to, back;
  bool resizes_text = true;
};

orv_ui::SystemSettings scaled_text(double scale) {
  orv_ui::SystemSettings settings;
  settings.text_scale = scale;
  return settings;
}

orv_ui::SystemSettings without_animations() {
  orv_ui::SystemSettings settings;
  settings.animations_enabled = false;
  return settings;
}

// Each change, to the new value and back, at each screen: the picture in the
// new value is a start's in it where there is such a start, and the way back
// gives the first picture; two rounds leave what one round left.
TEST(TravelAmbientSwitch, EveryChangeShowsWhatAStartUnderItShowsAndBackTheFirstPicture) {
  const Change changes[] = {
      {"French", "fr", {}, choose_language("fr"), choose_language("en-US")},
      {"Japanese", "ja", {}, choose_language("ja"), choose_language("en-US")},
      // A start in it settles on English.
      {"the pseudo-locale", nullptr, {}, choose_language("en-XA"), choose_language("en-US")},
      // The layout direction is the start's; the text is Arabic.
      {"Arabic", nullptr, {}, choose_language("ar"), choose_language("en-US")},
      {"text at 150 %", "en", scaled_text(1.5), set_text_scale(1.5), set_text_scale(1)},
      {"no animations", "en", without_animations(), set_animations(false), set_animations(true), false},
      {"a display at 200 %", nullptr, {}, move_to_scale(2), move_to_scale(1), false},
  };
  for (const Screen& screen : screens()) {
    SCOPED_TRACE(screen.what);
    const Step setup = screen.setup ? screen.setup : [] {};
    const Step later = screen.later ? screen.later : [] {};
    std::optional<orv_ui::Bitmap> started;
    testing::on_fresh_thread([&] {
      run_app_steps("en", screen.link, screen.script, {}, {setup, later, [&] { started = main_window().snapshot(); }});
    });
    ASSERT_TRUE(started);
    for (const Change& change : changes) {
      SCOPED_TRACE(change.what);
      std::optional<orv_ui::Bitmap> started_changed;
      const bool column_widened = screen.form && change.resizes_text;
      if (change.start_locale && !column_widened && !(screen.map && std::string_view(change.start_locale) != "en")) {
        testing::on_fresh_thread([&] {
          run_app_steps(change.start_locale, screen.link, screen.script, change.start_settings,
                        {setup, later, [&] { started_changed = main_window().snapshot(); }});
        });
        ASSERT_TRUE(started_changed);
      }
      std::vector<orv_ui::Bitmap> changed, back;
      std::optional<Kept> before, after_one_round, after_two_rounds;
      testing::on_fresh_thread([&] {
        run_app_steps("en", screen.link, screen.script, {},
                      {setup, [&] { before = kept(); }, change.to, later,
                       [&] { changed.push_back(main_window().snapshot()); }, change.back,
                       [&] { back.push_back(main_window().snapshot()); }, [&] { after_one_round = kept(); },
                       change.to, [&] { changed.push_back(main_window().snapshot()); }, change.back,
                       [&] { back.push_back(main_window().snapshot()); }, [&] { after_two_rounds = kept(); }});
      });
      ASSERT_TRUE(before && after_one_round && after_two_rounds);
      if (screen.scrolled) {
        EXPECT_NE(before->scrolled, 0) << "the wheel scrolled the menu";
      }
      ASSERT_EQ(changed.size(), 2u);
      ASSERT_EQ(back.size(), 2u);
      if (started_changed) {
        EXPECT_EQ(testing::differing_share(changed[0], *started_changed, 0), 0) << "changed";
      }
      // A page built after the change lines up with the column its first
      // round widened.
      if (!(column_widened && screen.later)) {
        EXPECT_EQ(testing::differing_share(changed[1], changed[0], 0), 0) << "changed again";
      }
      EXPECT_EQ(testing::differing_share(back[1], back[0], 0), 0) << "back again";
      if (!column_widened) {
        EXPECT_EQ(testing::differing_share(back[0], *started, 0), 0) << "back";
      }
      if (!screen.later) {
        EXPECT_EQ(after_one_round->focused, before->focused);
        EXPECT_EQ(after_one_round->trip_name, before->trip_name);
        EXPECT_EQ(after_one_round->caret, before->caret);
        EXPECT_EQ(after_one_round->scrolled, before->scrolled);
        EXPECT_EQ(after_one_round->popups, before->popups);
      }
      EXPECT_EQ(*after_two_rounds, *after_one_round);
    }
  }
}

// A date field is as wide as the dates of its language need: switched to
// Arabic it takes the width a start in Arabic gives it, and switched back the
// width it started with.
TEST(TravelAmbientSwitch, ADateFieldTakesTheWidthOfTheLanguageItShows) {
  const auto width = [] { return element_named(*main_window().content(), "departure_date")->actual_size().width; };
  std::optional<double> started_arabic;
  testing::on_fresh_thread([&] {
    run_app_steps("ar", "city-1", "trip_name", {}, {[&] { started_arabic = width(); }});
  });
  std::vector<double> widths;
  testing::on_fresh_thread([&] {
    const Step note = [&] { widths.push_back(width()); };
    run_app_steps("en", "city-1", "trip_name", {},
                  {note, choose_language("ar"), note, choose_language("en-US"), note});
  });
  ASSERT_TRUE(started_arabic);
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_NE(widths[0], *started_arabic) << "the two languages' dates differ in width";
  EXPECT_EQ(widths[1], *started_arabic);
  EXPECT_EQ(widths[2], widths[0]);
}

}  // namespace
}  // namespace orv_travel

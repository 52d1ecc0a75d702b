// The application on the native backend over the real shim, headless,
// switched between light and dark while it runs: through the system's
// setting and through the theme button's choice, with flyouts open, a field
// being typed in and screens built after the switch. Each switch must give
// the picture a start in that theme gives, pixel for pixel, keep the focus
// and the text, and leave nothing behind.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/toolkit_winui/winui_start.hpp"
#include "orv/toolkit_winui/winui_state.hpp"
#include "orv/travel/app.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "headless_start.hpp"
#include "support/picture_compare.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_core::tree::NodeId;
using testing::click;
using testing::click_id;
using testing::element_called;
using testing::main_window;
using testing::Step;
namespace shim = orv_toolkit_xaml_sys::shim::testing;

// Runs the program's start in English on a fresh headless shim, deep-linked
// to `link` with the autodrive `script`, under a system in the dark or light
// theme, then `steps` one after another; the last one is followed by quit.
void run_themed_app_steps(const char* link, const char* script, bool system_dark, std::vector<Step> steps) {
  orv_ui::SystemSettings settings;
  settings.dark = system_dark;
  testing::run_steps_then_quit({"theme", "en", link, script}, settings, std::move(steps));
}

// The system's light or dark choice changes; the window hears of it at once.
void set_system_dark(bool dark) {
  orv_ui::SystemSettings settings = orv_ui::system_settings();
  settings.dark = dark;
  orv_ui::test_control::set_system_settings(settings);
}

// The theme button's explicit choice.
void choose_dark(bool dark) { orv_core::settings::set_color_scheme(dark); }

// What must not change with the theme, and what must not grow with switches.
struct ThemeKept : testing::KeptState {
  std::size_t theme_records = 0;
  friend bool operator==(const ThemeKept&, const ThemeKept&) = default;
};

ThemeKept theme_kept() {
  ThemeKept k{testing::kept_state()};
  k.theme_records = orv_toolkit_winui::applier_snapshot().size();
  return k;
}

std::ostream& operator<<(std::ostream& out, const ThemeKept& k) {
  return out << "focus '" << k.focused << "', name '" << k.trip_name << "' caret " << k.caret << ", " << k.elements << " elements, "
             << k.theme_records << " theme records, " << k.reactive_nodes << " reactive nodes, " << k.tree_nodes
             << " tree nodes";
}

struct ThemeCase {
  const char* what;
  const char* link;
  const char* script;
  Step setup;  // before the first switch
  Step later;  // after the first switch: what it builds is built in the new theme
};

TEST(TravelThemeSwitch, EverySwitchShowsWhatAStartInThatThemeShowsAndKeepsTheState) {
  const ThemeCase cases[] = {
      {"the trip form with the calendar open", "city-1", "trip_name", [] { click_id("departure_date"); }, {}},
      {"a name typed, the caret inside it", "city-1", "trip_name", testing::type_into_trip_name, {}},
      {"the language list open", "settings", "theme_toggle", [] { click_id("language_picker"); }, {}},
      {"the saved trip", "city-1", "save_trip:press", {}, {}},
      {"a city page opened after the switch", "settings", "theme_toggle", {},
       [] { click(element_called(*main_window().content(), "Tokyo")); }},
  };
  for (const ThemeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Step setup = c.setup ? c.setup : [] {};
    const Step later = c.later ? c.later : [] {};
    std::optional<orv_ui::Bitmap> started_dark, started_light;
    for (const bool dark : {true, false}) {
      testing::on_fresh_thread([&] {
        run_themed_app_steps(c.link, c.script, dark,
                             {setup, later, [&] { (dark ? started_dark : started_light) = main_window().snapshot(); }});
      });
    }
    std::vector<std::pair<const char*, orv_ui::Bitmap>> dark_shots, light_shots;
    std::optional<ThemeKept> before, after_one_round, after_two_rounds;
    const auto shot = [&](auto& shots, const char* how) {
      return [&shots, how] { shots.emplace_back(how, main_window().snapshot()); };
    };
    testing::on_fresh_thread([&] {
      run_themed_app_steps(c.link, c.script, false,
                           {setup, [&] { before = theme_kept(); }, [] { set_system_dark(true); }, later,
                            shot(dark_shots, "the system's dark"), [] { set_system_dark(false); },
                            shot(light_shots, "the system's light"), [] { choose_dark(true); },
                            shot(dark_shots, "the button's dark"), [] { choose_dark(false); },
                            shot(light_shots, "the button's light"), [&] { after_one_round = theme_kept(); },
                            [] { set_system_dark(true); }, [] { choose_dark(true); }, [] { set_system_dark(false); },
                            [] { choose_dark(false); }, [&] { after_two_rounds = theme_kept(); }});
    });
    ASSERT_TRUE(started_dark && started_light && before && after_one_round && after_two_rounds);
    ASSERT_EQ(dark_shots.size(), 2u);
    ASSERT_EQ(light_shots.size(), 2u);
    for (const auto& [how, picture] : dark_shots)
      EXPECT_EQ(testing::differing_share(picture, *started_dark, 0), 0) << how;
    for (const auto& [how, picture] : light_shots)
      EXPECT_EQ(testing::differing_share(picture, *started_light, 0), 0) << how;
    // The page opened after the switch stands where the start was.
    if (!c.later) {
      EXPECT_EQ(after_one_round->focused, before->focused);
      EXPECT_EQ(after_one_round->trip_name, before->trip_name);
      EXPECT_EQ(after_one_round->caret, before->caret);
    }
    EXPECT_EQ(*after_two_rounds, *after_one_round);
  }
}

}  // namespace
}  // namespace orv_travel

// The light-or-dark decision, its re-application, theme colours and the
// settings watchers.

#include <memory>
#include <thread>

#include <gmock/gmock.h>

#include "orv/ui/resources.hpp"
#include "orv/ui/settings.hpp"
#include "theme.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Prop;
using orv_ui::Theme;

// Checks how the shim settles on light or dark, how open windows follow a change, how theme
// colours are looked up and how settings watchers are called. set_system_dark() replaces the
// process-wide system settings with a copy that differs in one flag, and root_level() reads the
// effect back from a window's root. Watchers are called from the UI loop, so settle() has to run
// before their counters are checked. The lookup tests work on dictionaries directly, without a
// window.
void set_system_dark(bool dark) {
  orv_ui::SystemSettings s = orv_ui::system_settings();
  s.dark = dark;
  orv_ui::test_control::set_system_settings(s);
}

// The red channel alone tells the themes apart here: 0xF3 is the light background and 0x20 the
// dark one.
uint8_t root_level(void* window) {
  return window_of(window)->content()->get_color(Prop::background).r;
}

using ThemeTracking = ShimTest;

// Three sources disagree in turn. With a dark system, appearance 1 gives light; ORV_THEME=dark
// then beats it, and ORV_THEME=light beats appearance 2. The new window takes the result both as
// its requested theme and as its background.
TEST_F(ThemeTracking, OverrideBeatsAppearanceBeatsSystem) {
  set_system_dark(true);
  EXPECT_EQ(orv_xaml_is_dark_mode(), 1);
  orv_xaml_set_appearance(1);
  EXPECT_EQ(orv_xaml_is_dark_mode(), 0);
  setenv("ORV_THEME", "dark", 1);
  EXPECT_EQ(orv_xaml_is_dark_mode(), 1);
  setenv("ORV_THEME", "light", 1);
  orv_xaml_set_appearance(2);
  OrvHostWindow* main = open_main();
  EXPECT_EQ(orv_xaml_is_dark_mode(), 0);
  EXPECT_EQ(window_of(main)->content()->get_enum<Theme>(Prop::requested_theme), Theme::light);
  EXPECT_EQ(root_level(main), 0xF3);
}

TEST_F(ThemeTracking, AppearanceModeZeroFollowsTheSystemAgain) {
  OrvHostWindow* main = open_main();
  set_system_dark(true);
  orv_xaml_set_appearance(1);
  EXPECT_EQ(root_level(main), 0xF3);
  EXPECT_EQ(window_of(main)->content()->get_enum<Theme>(Prop::requested_theme), Theme::light);
  orv_xaml_set_appearance(7);  // unknown modes follow the system
  EXPECT_EQ(root_level(main), 0x20);
  EXPECT_EQ(window_of(main)->content()->get_enum<Theme>(Prop::requested_theme), Theme::inherit);
}

TEST_F(ThemeTracking, AWindowsOwnThemeOutlastsSystemSwitches) {
  // The handler is a lambda without captures, passed as a plain function pointer, so its counter
  // has to be static. A static outlives the test run, hence the reset by hand in case the test
  // repeats.
  static int appearance_calls;
  appearance_calls = 0;
  orv_xaml_set_appearance_handler([] {
    // The windows are repainted before the backend hears of the change.
    ++appearance_calls;
  });
  set_system_dark(true);
  OrvHostWindow* main = open_main();
  OrvWindow2* second = orv_xaml_window_new2("Trip", 400, 300, 2, 0, nullptr);
  // Here 1 means dark, as the 0x20 background below shows, whereas 1 passed to
  // orv_xaml_set_appearance gives light.
  orv_xaml_window_set_appearance(second, 1);
  ElementHandle* inside = orv_xaml_window_core_root(second);
  ElementHandle* outside = orv_xaml_window_root(main);
  set_system_dark(false);
  settle();
  EXPECT_EQ(appearance_calls, 1);
  EXPECT_EQ(root_level(main), 0xF3);
  EXPECT_EQ(root_level(second), 0x20);
  EXPECT_EQ(orv_xaml_element_is_dark(inside), 1);
  EXPECT_EQ(orv_xaml_element_window(outside), 0);
  EXPECT_EQ(orv_xaml_element_is_dark(nullptr), 0);
  orv_xaml_destroy_element(inside);
  orv_xaml_destroy_element(outside);
  orv_xaml_window_destroy(second);
}

TEST(ThemeColor, SearchesThemeDictionariesThenMergedOnes) {
  orv_ui::ResourceDictionary app;
  app.set("Plain", orv_ui::Color::argb(0xFF111111));
  app.theme_dictionary("Default").set("DefaultOnly", orv_ui::Color::argb(0xFF222222));
  app.theme_dictionary("Light").set("Both", orv_ui::solid(orv_ui::Color::argb(0xFF333333)));
  app.theme_dictionary("Dark").set("Both", orv_ui::Color::argb(0xFF444444));
  auto merged = std::make_shared<orv_ui::ResourceDictionary>();
  merged->theme_dictionary("Light").set("Merged", orv_ui::Color::argb(0xFF555555));
  app.merge(merged);
  struct Case {
    const char* key;
    bool dark;
    std::optional<uint32_t> expected;
  };
  // A key is looked up in the dictionary of the asked theme, with Default answering for dark but
  // not for light. Plain is missed because it sits outside the theme dictionaries, and the light
  // Both is found although it is a brush and not a bare colour.
  const Case cases[] = {
      {"DefaultOnly", true, 0xFF222222}, {"DefaultOnly", false, std::nullopt},
      {"Both", false, 0xFF333333},       {"Both", true, 0xFF444444},
      {"Merged", false, 0xFF555555},     {"Merged", true, std::nullopt},
      {"Plain", false, std::nullopt},    {"Missing", true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_theme_color(&app, c.dark, c.key), c.expected) << c.key << " dark " << c.dark;
  EXPECT_EQ(find_theme_color(nullptr, true, "Both"), std::nullopt);
}

TEST(ThemeColor, TheEntryWritesWhatItFindsAndFindsNothingWithoutAPlaceToWrite) {
  orv_ui::ResourceDictionary& light = orv_ui::application_resources().theme_dictionary("Light");
  light.set("OrvTestOnlyColor", orv_ui::Color::argb(0xFF123456));
  uint32_t color = 7;
  EXPECT_EQ(orv_xaml_theme_color("OrvTestOnlyColor", 0, &color), 1);
  EXPECT_EQ(color, 0xFF123456u);
  color = 7;
  EXPECT_EQ(orv_xaml_theme_color("OrvTestOnlyColor", 1, &color), 0);  // a light colour only
  EXPECT_EQ(orv_xaml_theme_color("OrvTestOnlyColor", 0, nullptr), 0);
  EXPECT_EQ(orv_xaml_theme_color(nullptr, 0, &color), 0);
  EXPECT_EQ(color, 7u);
  light.erase("OrvTestOnlyColor");
}

TEST(ThemeColor, MergedChainsStopTwelveLevelsDown) {
  // chain(n) hangs the colour n merges below the top dictionary, so 12 is found and 13 is one
  // level too deep.
  auto chain = [](int levels) {
    auto top = std::make_shared<orv_ui::ResourceDictionary>();
    auto at = top;
    for (int i = 0; i < levels; ++i) {
      auto next = std::make_shared<orv_ui::ResourceDictionary>();
      at->merge(next);
      at = next;
    }
    at->theme_dictionary("Light").set("Deep", orv_ui::Color::argb(0xFF010203));
    return top;
  };
  EXPECT_EQ(find_theme_color(chain(12).get(), false, "Deep"), 0xFF010203u);
  EXPECT_EQ(find_theme_color(chain(13).get(), false, "Deep"), std::nullopt);
}

TEST_F(ThemeTracking, PaletteGoesInOpaqueAtTheFirstWindow) {
  // The alpha given is replaced by 0xFF: 0x00112233 comes out as 0xFF112233, and 0x80665544, the
  // last entry, as 0xFF665544 under Dark3.
  OrvXamlAccentPalette palette{0x00112233, 1, 2, 3, 4, 5, 0x80665544};
  orv_xaml_set_theme_palette(&palette);
  open_main();
  uint32_t color = 0;
  auto accent = orv_ui::application_resources().lookup("SystemAccentColor", "Light");
  ASSERT_TRUE(accent);
  EXPECT_EQ(std::get<orv_ui::Color>(*accent).to_argb(), 0xFF112233u);
  auto dark3 = orv_ui::application_resources().lookup("SystemAccentColorDark3", "Dark");
  EXPECT_EQ(std::get<orv_ui::Color>(*dark3).to_argb(), 0xFF665544u);
  EXPECT_EQ(orv_xaml_theme_color("NoSuchKey", 1, &color), 0);
}

TEST_F(ThemeTracking, WatchersPostFromTheChangingThread) {
  static int first, second, motion;
  first = second = motion = 0;
  open_main();
  orv_xaml_watch_text_scale([] { ++first; });
  // A second text-scale watcher replaces the first, so first stays 0 below.
  orv_xaml_watch_text_scale([] { ++second; });
  orv_xaml_watch_reduce_motion([] { ++motion; });
  std::thread system([] {
    orv_ui::SystemSettings s = orv_ui::system_settings();
    s.text_scale = 1.5;
    orv_ui::test_control::set_system_settings(s);
  });
  // Joining first gives the next check its meaning: the change is complete, yet the callback still
  // waits for the UI loop.
  system.join();
  EXPECT_EQ(second, 0);  // not on the changing thread
  settle();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The copied settings change text_scale alone, so the motion watcher stays silent.
  EXPECT_EQ(motion, 0);
  EXPECT_EQ(orv_xaml_system_text_scale(), 1.5);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing

// The application's language reaches the controls of every window through
// the window's root: set before a window opens, switched while it shows.

#include <gtest/gtest.h>

#include <string>

#include "ignored_callbacks.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Prop;

std::string language_of(ElementHandle* element) { return element_of(element)->get_string(Prop::language); }

TEST_F(ShimTest, TheLanguageReachesEveryWindowsControlsAndFollowsASwitch) {
  orv_xaml_set_language("de");
  OrvHostWindow* main = open_main();
  ElementHandle* root = keep(orv_xaml_window_root(main));
  ElementHandle* picker = keep(orv_datetime_xaml_date_new(0, {2027, 1, 27}, 0, {}, 0, {}, 1, ignore_date));
  orv_xaml_add_child(root, picker);
  settle();
  EXPECT_EQ(language_of(picker), "de");

  // A switch while the picker shows reaches it and repaints it.
  orv_xaml_set_language("ja");
  EXPECT_EQ(language_of(picker), "ja");
  EXPECT_TRUE(window_of(main)->needs_render());
  OrvWindow2* second = orv_xaml_window_new2("Trip", 640, 480, 3, 0, nullptr);
  ElementHandle* second_root = keep(orv_xaml_window_core_root(second));
  EXPECT_EQ(language_of(second_root), "ja");

  // None is the platform's own, in every window.
  orv_xaml_set_language(nullptr);
  EXPECT_EQ(language_of(picker), "");
  EXPECT_EQ(language_of(second_root), "");
  orv_xaml_window_destroy(second);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing

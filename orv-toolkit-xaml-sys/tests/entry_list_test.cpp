// The entry list is the single source of the interface: every declaration, the
// stub and the fake expand from it. A name listed twice would give two
// definitions of one symbol in every implementation; a name outside the known
// families would be an entry no caller can have meant.

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "orv_xaml.h"

namespace {

#define ORV_NAME(result, name, failure, ...) #name,
#define ORV_NAME0(result, name, failure) #name,
const std::vector<std::string_view> kEntries = {ORV_XAML_ENTRIES(ORV_NAME, ORV_NAME0)};
#undef ORV_NAME
#undef ORV_NAME0

TEST(EntryList, EveryEntryIsListedOnce) {
  std::set<std::string_view> seen;
  for (auto name : kEntries) EXPECT_TRUE(seen.insert(name).second) << name << " listed twice";
}

TEST(EntryList, EveryEntryBelongsToAFamilyOfTheInterface) {
  constexpr std::string_view kPrefixes[] = {
      "orv_xaml_",          "orv_winui_list_",      "orv_picker_xaml_", "orv_textarea_xaml_",
      "orv_colorpicker_xaml_", "orv_search_xaml_", "orv_spinner_xaml_", "orv_combo_xaml_",
      "orv_datetime_xaml_"};
  for (auto name : kEntries) {
    EXPECT_TRUE(std::ranges::any_of(kPrefixes, [&](auto p) { return name.starts_with(p); }))
        << name;
  }
}

TEST(EntryList, HoldsTheEntriesCallersUseUnderTheirChosenNames) {
  const std::set<std::string_view> entries(kEntries.begin(), kEntries.end());
  // Canonical names are present...
  for (std::string_view name :
       {"orv_xaml_post_quit", "orv_xaml_toggle_sidebar", "orv_xaml_toolbar_insert",
        "orv_xaml_status_item_retain", "orv_xaml_window_set_behavior",
        "orv_xaml_set_chrome_inset_handler", "orv_xaml_image_view_set_recolor"}) {
    EXPECT_TRUE(entries.contains(name)) << name;
  }
  // ...and the other spellings of the same entries are not separate entries.
  for (std::string_view alias :
       {"orv_xaml_destroy_window2", "orv_xaml_toolbar_dismiss", "orv_xaml_toolbar_install",
        "orv_xaml_toolbar_items", "orv_xaml_status_item_remove", "orv_xaml_window_set_backdrop",
        "orv_xaml_window_set_buttons", "orv_xaml_window_set_frame",
        "orv_xaml_set_content_scale_handler", "orv_xaml_image_view_set_paint"}) {
    EXPECT_FALSE(entries.contains(alias)) << alias;
  }
}

}  // namespace

/*
 * Checks how a menu bar is put together from built-in menus and those the application supplies,
 * and how titles are compared to find which is which. The style number decides which defaults
 * appear and how the last menus are ordered. Handlers for the about and update entries are
 * installed separately and are picked up when the Help menu is built. Expected titles go through
 * translate, so the tests don't depend on the language in use.
 */
#include "orv/core/menu/standard_menus.hpp"

#include <gtest/gtest.h>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/localization/lookup.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::menu {
namespace {

using orv_core::testing::on_fresh_thread;

// A compact picture of a bar: each submenu's title and its entries' roles
// ("-" for a separator).
std::string describe(const MenuItems& bar) {
  std::string text;
  for (const MenuItem& item : bar) {
    const MenuSubmenu* submenu = item.as_submenu();
    if (submenu == nullptr) {
      text += "[item] ";
      continue;
    }
    text += submenu->title + "(";
    for (const MenuItem& entry : submenu->children) {
      // Whatever is not a command prints as "-", so a nested submenu would look like a separator
      // here.
      if (const MenuCommand* command = entry.as_command())
        text += std::to_string(static_cast<int>(command->role)) + " ";
      else
        text += "- ";
    }
    text += ") ";
  }
  return text;
}

std::string title(std::string_view key) { return orv_localization::translate(key); }

TEST(StandardMenus, DefaultBarOfStyleThree) {
  on_fresh_thread([] {
    // The numbers are the values of MenuRole, so reordering that enum changes this text.
    EXPECT_EQ(describe(assemble_menu_bar(3, {})),
              title("orv_edit") + "(4 5 - 0 1 2 6 3 ) " + title("orv_view") + "(12 ) " +
                  title("orv_help") + "(7 ) ");
  });
}

TEST(StandardMenus, HelpCarriesTheInstalledActions) {
  on_fresh_thread([] {
    set_about_handler(11);
    auto help = default_standard_menu(3, StandardMenu::Help);
    ASSERT_EQ(help->as_submenu()->children.size(), 1u) << "no update check installed";
    set_update_check_handler(12);
    // The menu is built again because the one made earlier has no update entry; that entry appears
    // only once its handler is set.
    help = default_standard_menu(3, StandardMenu::Help);
    const auto& entries = help->as_submenu()->children;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].as_command()->action, 11u);
    EXPECT_EQ(entries[1].as_command()->role, MenuRole::CheckForUpdates);
    EXPECT_EQ(entries[1].as_command()->action, 12u);
    // Style 0 leaves Help empty even though both handlers are installed.
    EXPECT_TRUE(default_standard_menu(0, StandardMenu::Help)->as_submenu()->children.empty());
  });
}

TEST(StandardMenus, ApplicationMenusReplaceDefaultsAndKeepTheirOrder) {
  on_fresh_thread([] {
    // This menu carries no StandardMenu value, so only its title can mark it as View. The spaces,
    // the & and the capitals check that the match ignores them.
    std::string view_title = "  &" + title("orv_view") + " ";
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : view_title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    MenuItems app{
        MenuItem::submenu("Trips", {}),
        MenuItem::submenu("My Help", {}, StandardMenu::Help),
        MenuItem::submenu(view_title, {MenuItem::separator()}),
        MenuItem::submenu("Mine", {}, StandardMenu::File),
        MenuItem::submenu("Second Help", {}, StandardMenu::Help),
        MenuItem::submenu("Odd", {}, StandardMenu::Untitled),
    };
    const MenuItems bar = assemble_menu_bar(3, app);
    std::vector<std::string> titles;
    for (const MenuItem& item : bar) titles.push_back(item.as_submenu()->title);
    // Mine comes first as the File menu, and the default Edit stays because the application has
    // none. Trips, which matches no standard menu, goes before Help. Only the first Help takes the
    // Help place; the second follows it as an extra, ahead of Odd.
    EXPECT_EQ(titles, (std::vector<std::string>{"Mine", title("orv_edit"), view_title, "Trips",
                                                "My Help", "Second Help", "Odd"}));
    EXPECT_EQ(bar[2], app[2]) << "the application's View menu, unchanged";
  });
}

TEST(StandardMenus, StyleDecidesTheTrailingMenus) {
  on_fresh_thread([] {
    const MenuItems app{MenuItem::submenu("Odd", {}, StandardMenu::Untitled),
                        MenuItem::submenu("Win", {}, StandardMenu::Window)};
    auto titles = [&](MenuBarStyle style) {
      std::vector<std::string> out;
      for (const MenuItem& item : assemble_menu_bar(style, app))
        out.push_back(item.as_submenu()->title);
      return out;
    };
    const std::string edit = title("orv_edit"), view = title("orv_view"), help = title("orv_help");
    // Style 0 puts Window before Help and the untitled menu last; style 2 swaps those two around
    // Help. No File menu appears in either, as the application supplies none.
    EXPECT_EQ(titles(0), (std::vector<std::string>{edit, view, "Win", help, "Odd"}));
    EXPECT_EQ(titles(2), (std::vector<std::string>{edit, view, "Odd", help, "Win"}));
  });
}

TEST(StandardMenus, TitlesMatchWithoutMarkersCaseOrSpace) {
  EXPECT_TRUE(menu_titles_match("&Edit ", "edit"));
  EXPECT_TRUE(menu_titles_match("\u00A0ÉDITION", "édition"));
  EXPECT_FALSE(menu_titles_match("Edits", "Edit"));
  // Every & is dropped, a doubled one too, and the tab at the end is trimmed like a space.
  EXPECT_EQ(normalize_menu_title(" &&Fi&le\t"), "file");
}

// The full lowercase mapping, not one code point for one: a capital sigma
// ending a word becomes the final sigma, and a dotted capital I two points.
TEST(StandardMenus, TitlesLowercaseWithTheFullMapping) {
  struct Case {
    std::string_view title;
    std::string_view normalized;
  };
  const Case cases[] = {
      {"ΡΥΘΜΙΣΕΙΣ", "ρυθμισεις"},
      {"Σ ΟΣ ", "σ ος"},
      {"\u0130&ndex", "i\u0307ndex"},
      {"&ABC \xff", "abc \xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_menu_title(c.title), c.normalized) << c.title;
  EXPECT_TRUE(menu_titles_match("ΡΥΘΜΙΣΕΙΣ", "ρυθμισεις"));
}

}  // namespace
}  // namespace orv_core::menu

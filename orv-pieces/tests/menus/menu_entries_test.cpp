#include "orv/pieces/menus/menu_entries.hpp"

#include <gtest/gtest.h>

#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/settings/system_settings.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_pieces::menus {
namespace {

namespace menu = orv_core::menu;
namespace settings = orv_core::settings;
using testing::on_fresh_thread;

std::uint64_t none() { return 0; }

TEST(MenuEntries, StandardRolesBringTheirTitleActionAndShortcut) {
  on_fresh_thread([] {
    struct Case {
      MenuRole role;
      const char* message;
      std::function<std::uint64_t()> action;
      const char* key;  // "": no shortcut
      bool shift;
      bool enabled;
    };
    const Case cases[] = {
        {MenuRole::Cut, "orv_cut", [] { return settings::edit_command_action(0); }, "x", false, true},
        {MenuRole::Copy, "orv_copy", [] { return settings::edit_command_action(1); }, "c", false, true},
        {MenuRole::Paste, "orv_paste", [] { return settings::edit_command_action(2); }, "v", false, true},
        {MenuRole::SelectAll, "orv_select_all", [] { return settings::edit_command_action(3); }, "a", false, true},
        {MenuRole::Undo, "orv_undo", [] { return settings::undo_action(false); }, "z", false, true},
        {MenuRole::Redo, "orv_redo", [] { return settings::undo_action(true); }, "z", true, true},
        {MenuRole::Delete, "orv_delete", none, "", false, true},
        {MenuRole::About, "orv_about", none, "", false, true},  // stays enabled without a handler
        {MenuRole::Quit, "orv_quit", none, "", false, true},
        {MenuRole::Preferences, "orv_preferences", none, ",", false, true},
        {MenuRole::Minimize, "orv_minimize", none, "", false, true},
        {MenuRole::Close, "orv_close", none, "", false, true},
        {MenuRole::FullScreen, "orv_fullscreen", none, "", false, true},
        {MenuRole::NewWindow, "orv_new_window", none, "n", false, false},  // no handler installed
        {MenuRole::CheckForUpdates, "orv_check_for_updates", none, "", false, false},
    };
    for (const Case& c : cases) {
      const MenuItem item = menu_entry_to_item(MenuEntry::standard(c.role), nullptr);
      const auto* command = item.as_command();
      ASSERT_TRUE(command) << c.message;
      EXPECT_EQ(command->title, orv_localization::translate(c.message)) << c.message;
      EXPECT_NE(command->title, "") << c.message;
      EXPECT_EQ(command->action, c.action()) << c.message;
      EXPECT_EQ(command->enabled, c.enabled) << c.message;
      EXPECT_EQ(command->role, c.role) << c.message;
      if (*c.key == 0) {
        EXPECT_FALSE(command->shortcut) << c.message;
      } else {
        ASSERT_TRUE(command->shortcut) << c.message;
        EXPECT_EQ(command->shortcut->key, c.key) << c.message;
        EXPECT_TRUE(command->shortcut->control) << c.message;
        EXPECT_EQ(command->shortcut->shift, c.shift) << c.message;
      }
    }
    EXPECT_NE(settings::edit_command_action(1), 0u) << "copy has an edit command";
  });
}

TEST(MenuEntries, TheApplicationsOwnPartsWinOverTheRole) {
  on_fresh_thread([] {
    MenuEntry prefs = MenuEntry::standard(MenuRole::Preferences);
    prefs.shortcut = menu::MenuShortcut{"p", true};
    prefs.title = "Settings…";
    int ran = 0;
    MenuEntry window = MenuEntry::standard(MenuRole::NewWindow);
    window.action = [&] { ++ran; };
    const MenuItems items = menu_items_for_bar({prefs, window});
    EXPECT_EQ(items[0].as_command()->shortcut, (menu::MenuShortcut{"p", true}));
    EXPECT_EQ(items[0].as_command()->title, "Settings…");
    const auto* own = items[1].as_command();
    EXPECT_TRUE(own->enabled) << "its own action enables it without a handler";
    menu::dispatch_menu_action(own->action);
    EXPECT_EQ(ran, 1);

    menu::set_new_window_handler(42);
    EXPECT_EQ(menu_entry_to_item(MenuEntry::standard(MenuRole::NewWindow), nullptr).as_command()->action, 42u);
    EXPECT_TRUE(menu_entry_to_item(MenuEntry::standard(MenuRole::NewWindow), nullptr).as_command()->enabled);
  });
}

TEST(MenuEntries, TheLinesTheBackendReceives) {
  on_fresh_thread([] {
    MenuEntry bold = MenuEntry::item("Bold", [] {});
    bold.check = sources::FlagSource(1);
    MenuEntry plain = MenuEntry::item("Plain");
    plain.enabled = sources::FlagSource(0);
    const std::vector<MenuEntry> entries = {
        MenuEntry::submenu("Edit", {MenuEntry::standard(MenuRole::Copy), MenuEntry::standard(MenuRole::Redo)}),
        MenuEntry::separator(), bold, plain};
    const MenuItems items = menu_items_for_bar(entries);
    std::string lines;
    menu::write_menu_lines(items, lines);
    const std::uint64_t bold_id = items[2].as_command()->action;
    const auto id = [](std::uint64_t action) { return std::to_string(action); };
    // The roles carry their standard actions, so they are action lines.
    const std::string expected = "S\t0\t-1\t0\t0\t1\tEdit\n"
                                 "A\t" + id(settings::edit_command_action(1)) + "\t-1\t67\t1\t1\tCopy\t\t-1\n"
                                 "A\t" + id(settings::undo_action(true)) + "\t-1\t90\t3\t1\tRedo\t\t-1\n"
                                 "E\t0\t-1\t0\t0\t1\t\n"
                                 "-\t0\t-1\t0\t0\t1\t\n"
                                 "A\t" + id(bold_id) + "\t-1\t0\t0\t1\tBold\t\t1\n"
                                 "A\t0\t-1\t0\t0\t0\tPlain\t\t-1\n";
    EXPECT_EQ(lines, expected);
  });
}

}  // namespace
}  // namespace orv_pieces::menus

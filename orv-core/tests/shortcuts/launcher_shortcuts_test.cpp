/*
 * Checks that launcher shortcuts become menu commands with stable actions, that running an action
 * sends its id to the URL router, and that the launcher menu is sent to the backend only when
 * needed.
 */
#include "orv/core/shortcuts/launcher_shortcuts.hpp"

#include <gtest/gtest.h>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/core/nav/route_table.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::shortcuts {
namespace {

using orv_core::testing::on_fresh_thread;

// Dereferences as_command() unchecked, so the list may hold commands only, no submenus.
std::vector<std::uint64_t> actions_of(const menu::MenuItems& items) {
  std::vector<std::uint64_t> actions;
  for (const menu::MenuItem& item : items) actions.push_back(item.as_command()->action);
  return actions;
}

TEST(LauncherShortcuts, EachIdGetsOneActionHoweverOftenItemsAreBuilt) {
  on_fresh_thread([] {
    set_dynamic_launcher_shortcuts({{"trips/new", "New trip"}, {"saved", "Saved"}});
    const menu::MenuItems first = launcher_shortcut_items();
    const menu::MenuItems second = launcher_shortcut_items();
    // Actions are numbered in list order from 1 on a fresh thread. The second build has to find
    // the same numbers again, or a menu already on show would carry actions that differ from the
    // current ones.
    EXPECT_EQ(actions_of(first), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(actions_of(second), actions_of(first));
    EXPECT_EQ(launcher_shortcut_action("saved"), 2u);
    const menu::MenuCommand& command = *first[0].as_command();
    EXPECT_EQ(command.title, "New trip");
    EXPECT_EQ(command.id, "shortcut:trips/new");
    EXPECT_TRUE(command.enabled);
    EXPECT_EQ(command.role, menu::MenuRole::None);
  });
}

TEST(LauncherShortcuts, RunningTheActionOpensTheIdAsAUrl) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    std::vector<std::string> routed;
    nav::set_url_router([&](std::string_view url) {
      routed.emplace_back(url);
      // True tells the caller that the URL was taken.
      return true;
    });
    // "trips/new" is not in a shortcut list here; asking for its action is enough to get one that
    // works.
    menu::dispatch_menu_action(launcher_shortcut_action("trips/new"));
    // The routing is checked only after the posted work has run on the loop.
    loop.run_until_idle();
    EXPECT_EQ(routed, std::vector<std::string>{"trips/new"});
  });
}

TEST(LauncherMenu, SentWhenNonEmptyAndOnceMoreToClearIt) {
  on_fresh_thread([] {
    orv_core::testing::InstalledTree installed;
    auto sends = [&] { return installed.fake->calls_of("set_jump_list").size(); };
    menu::install_launcher_menu();
    EXPECT_EQ(sends(), 0u) << "nothing to show, nothing sent before";
    set_dynamic_launcher_shortcuts({{"saved", "Saved"}});
    menu::install_launcher_menu();
    EXPECT_EQ(sends(), 1u);
    set_dynamic_launcher_shortcuts({});
    menu::install_launcher_menu();
    // The second install finds the menu already cleared, so the count stops at 2: one send for
    // "Saved" and one for the empty menu.
    menu::install_launcher_menu();
    EXPECT_EQ(sends(), 2u) << "one empty menu clears the one sent";
  });
}

}  // namespace
}  // namespace orv_core::shortcuts

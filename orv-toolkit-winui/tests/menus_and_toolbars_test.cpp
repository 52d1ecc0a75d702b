/*
 * Checks how menus, toolbars, tray items and taskbar progress become shim calls, and when a button
 * click turns into an event. The tests call the backend and then read the calls the shim recorded,
 * while events sent up to the tree collect in `delivered`. Toolbar changes need an open window, so
 * those tests open one and clear the log before the part they compare. Menus and toolbar items
 * travel as lines of tab-separated fields, and several tests check that ids and titles cannot
 * break that form.
 */
#include <gtest/gtest.h>

#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/toolbar/toolbar_lines.hpp"
#include "orv/core/toolbar/toolbar_ops.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_core::menu::MenuCommand;
using orv_core::menu::MenuItem;
namespace status = orv_core::status;
namespace toolbar = orv_core::toolbar;

// Sets the title and action and leaves the rest at its defaults, which are the fixed fields in the
// expected lines below. The local variable hides this function inside the body, hence the
// qualified call that wraps it.
MenuItem command(std::string title, std::uint64_t action) {
  MenuCommand command;
  command.title = std::move(title);
  command.action = action;
  return MenuItem::command(std::move(command));
}

status::StatusItem status_item(std::string id, std::string title, status::StatusIcon icon) {
  status::StatusItem item;
  item.id = std::move(id);
  item.title = std::move(title);
  item.icon = std::move(icon);
  return item;
}

class MenusAndToolbars : public ::testing::Test, public testing::WinuiFixture {
 protected:
  // Puts the handle straight into the backend instead of going through open_window, so this window
  // counts as the main one. Being the first window made, it is named w1 in the log.
  void open_main() { backend.main_window = orv_xaml_window_new("Main", 800, 600, 0, 0, nullptr); }
  orv_core::NativeHandle open_secondary(bool without_menu = false) {
    orv_core::WindowSpec spec;
    spec.width = spec.height = 100;
    return backend.open_window({4, 1}, spec, without_menu).value();
  }
  orv_core::NativeHandle element() { return handle_of(orv_xaml_container_new()); }

  WinuiBackend backend{{}};
};

TEST_F(MenusAndToolbars, TheMenuBarIsMergedWithTheStandardMenus) {
  open_main();
  backend.set_menu_bar({MenuItem::submenu("Trips", {command("Open trip", 7)})});
  const std::string sent = shim.last("orv_xaml_set_app_menu").text(1).value();
  // The leading letter tells a submenu (S) from a command (A). The second field is the command's
  // action, here 7, and 0 for a submenu.
  EXPECT_NE(sent.find("S\t0\t-1\t0\t0\t1\tTrips\n"), std::string::npos);
  EXPECT_NE(sent.find("A\t7\t-1\t0\t0\t1\tOpen trip"), std::string::npos);
  EXPECT_NE(sent.find("Help"), std::string::npos);  // a standard menu this bar did not bring
  // The backend keeps the text it sent, merged menus included.
  EXPECT_EQ(sent, backend.menu_bar_text);
}

TEST_F(MenusAndToolbars, AContextMenuIsSentAsMenuLines) {
  const orv_core::NativeHandle view = element();
  // The title holds a tab, the very character that separates fields, so a title passed on raw
  // would shift the fields after it.
  const orv_core::menu::MenuItems items{command("Copy\tall", 3),
                                        MenuItem::separator()};
  backend.set_context_menu(view, {}, items);
  std::string expected;
  // The expected text comes from the shared writer, so this test pins what is sent and to which
  // element, not the line format itself.
  orv_core::menu::write_menu_lines(items, expected);
  EXPECT_EQ(shim.last("orv_xaml_set_context_menu").text(1), expected);
  EXPECT_EQ(shim.last("orv_xaml_set_context_menu").element, element_of(view));
}

TEST_F(MenusAndToolbars, AMenuProviderMakesAButtonShowItsMenuInsteadOfClicking) {
  // The node's word has 1 in its upper half and 5 in its lower half. The same word serves as the
  // button's context and as the provider's node id, which is how a click finds its menu.
  constexpr std::uint64_t kButton = (std::uint64_t{1} << 32) | 5;
  orv_core::tree::ButtonProps props;
  props.title = "More";
  const orv_core::NativeHandle button = backend.create_view("orv.button", AnyValue::of(props), kButton);
  const orv_core::menu::MenuItems items{command("Share", 9)};
  // The provider is a function, asked when the click comes; it holds its own copy of the items.
  backend.set_context_menu_provider(
      button, orv_core::tree::NodeId::from_word(kButton),
      std::make_shared<const std::function<orv_core::menu::MenuItems()>>([items] { return items; }));
  // Called directly, as the native click callback would do. With a provider set, the click ends in
  // one shown menu and no event.
  on_button_click(kButton);
  EXPECT_TRUE(delivered.empty());
  std::string expected;
  orv_core::menu::write_menu_lines(items, expected);
  ASSERT_EQ(shim.count("orv_xaml_show_context_menu"), 1u);
  EXPECT_EQ(shim.last("orv_xaml_show_context_menu").text(1), expected);
  EXPECT_EQ(shim.last("orv_xaml_show_context_menu").element, element_of(button));

  // A null provider takes the menu away again.
  backend.set_context_menu_provider(button, orv_core::tree::NodeId::from_word(kButton), nullptr);
  on_button_click(kButton);
  ASSERT_EQ(delivered.size(), 1u);  // without a menu it clicks again
  EXPECT_EQ(delivered[0].event.kind, orv_core::tree::event_kind::click);
  backend.dispose_view(button);
  EXPECT_TRUE(button_menus().menus.borrow()->empty());
}

// What a removed button's menu builder holds may, as it goes, drop another
// button's menu: the registry is free again by then.
TEST_F(MenusAndToolbars, ABuilderReleasedWithItsButtonMayDropAnotherButtonsMenu) {
  constexpr std::uint64_t kFirst = (std::uint64_t{1} << 32) | 5, kSecond = (std::uint64_t{1} << 32) | 6;
  orv_core::tree::ButtonProps props;
  const orv_core::NativeHandle first = backend.create_view("orv.button", AnyValue::of(props), kFirst);
  const orv_core::NativeHandle second = backend.create_view("orv.button", AnyValue::of(props), kSecond);
  // The returned function never uses `held`; it only keeps it alive, so whatever `held` does on
  // release happens when the last copy of the function goes.
  const auto builder = [](std::shared_ptr<void> held) {
    return std::make_shared<const std::function<orv_core::menu::MenuItems()>>(
        [held] { return orv_core::menu::MenuItems{command("Share", 9)}; });
  };
  // Dropping the second button's menu when the first one's builder goes.
  std::shared_ptr<void> drops(nullptr, [&](void*) {
    // A shared_ptr made from null with a deleter still runs that deleter when its last owner goes.
    // This call therefore re-enters the backend from inside dispose_view of the first button.
    backend.set_context_menu_provider(second, orv_core::tree::NodeId::from_word(kSecond), nullptr);
  });
  backend.set_context_menu_provider(second, orv_core::tree::NodeId::from_word(kSecond), builder(nullptr));
  // Moving `drops` leaves the builder as its only owner. With a copy, the local would keep it
  // alive to the end of the test and the second menu would still be there at the click.
  backend.set_context_menu_provider(first, orv_core::tree::NodeId::from_word(kFirst), builder(std::move(drops)));
  // Releases the first builder, whose deleter changes the same registry. If the registry were
  // still borrowed at that moment, the nested change would clash with it.
  backend.dispose_view(first);
  on_button_click(kSecond);
  ASSERT_EQ(delivered.size(), 1u);  // without its menu the second button clicks
  EXPECT_EQ(delivered[0].context, kSecond);
  EXPECT_EQ(delivered[0].event.kind, orv_core::tree::event_kind::click);
  backend.dispose_view(second);
  EXPECT_TRUE(button_menus().menus.borrow()->empty());
}

TEST_F(MenusAndToolbars, ToolbarChangesGoToTheWindowOfTheRoot) {
  toolbar::ToolbarItem save;
  save.id = "save";
  save.label = "Save";
  const toolbar::ToolbarOps ops{toolbar::RemoveOp{"old"}, toolbar::InsertOp{save, 2}};
  // Without a window the answer is 0 and no display call goes out.
  EXPECT_EQ(backend.set_toolbar_items(element(), AnyValue::of(ops)), 0u);  // no window yet
  EXPECT_EQ(shim.count("orv_xaml_toolbar_display"), 0u);

  open_main();
  const orv_core::NativeHandle secondary = open_secondary();
  // Drops the calls that opened the windows, leaving those of the three toolbar changes and of the
  // elements made for them.
  shim.clear_log();
  // A plain element that is no window's root falls to the main window. The answer is 1 although
  // the batch holds two ops, so it does not count ops.
  EXPECT_EQ(backend.set_toolbar_items(element(), AnyValue::of(ops)), 1u);
  EXPECT_EQ(backend.set_toolbar_items(secondary, AnyValue::of(ops)), 1u);
  // A value of another type is answered with 0 and sends nothing, which the full list below
  // confirms.
  EXPECT_EQ(backend.set_toolbar_items(secondary, AnyValue::of(std::string("no ops"))), 0u);
  const std::string lines = toolbar::toolbar_item_lines({save});
  std::vector<std::string> sent;
  for (const orv::testing::FakeCall& call : shim.calls()) {
    // element() above made a container after the log was cleared; that call is not part of the
    // toolbar traffic.
    if (call.entry == "orv_xaml_container_new") continue;
    std::string line = call.entry + " " + shim.name_of(call.pointer<void>(0));
    if (call.entry == "orv_xaml_toolbar_remove") line += " " + call.text(1).value();
    if (call.entry == "orv_xaml_toolbar_insert")
      line += " " + std::to_string(call.integer(1)) + " " + std::to_string(call.integer(2)) +
              (call.text(3) == lines ? " lines" : " other text");
    if (call.entry == "orv_xaml_toolbar_display") line += " " + std::to_string(call.integer(1));
    sent.push_back(line);
  }
  // The ops keep their order and one display call closes each batch. The number after the window
  // on insert and display calls is 0 for the main window and 1 for the secondary one.
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "orv_xaml_toolbar_remove w1 old", "orv_xaml_toolbar_insert w1 0 2 lines",
                      "orv_xaml_toolbar_display w1 0", "orv_xaml_toolbar_remove w2 old",
                      "orv_xaml_toolbar_insert w2 1 2 lines", "orv_xaml_toolbar_display w2 1"}));
}

TEST_F(MenusAndToolbars, ToolbarItemUpdatesByVariant) {
  open_main();
  const orv_core::NativeHandle root = element();
  struct Case {
    // Taken from the member itself, so the table follows the variant when its alternatives change.
    decltype(toolbar::ToolbarItemUpdate::change) change;
    std::string line;  // empty: nothing is sent
  };
  // An index of 2 to the 40th does not fit the shim's integer and is held at 2147483647 rather
  // than wrapping. A separator inside a suggestion becomes a space, so two suggestions stay two. A
  // label without its second text sends null, not an empty string.
  const Case cases[] = {
      {toolbar::FocusUpdate{}, "orv_xaml_toolbar_focus(w1, \"find\")"},
      {toolbar::SetText{"Porto"}, "orv_xaml_toolbar_set_search_text(w1, \"find\", \"Porto\")"},
      {toolbar::SetChecked{true}, "orv_xaml_toolbar_set_checked(w1, \"find\", 1)"},
      {toolbar::SetSelected{3}, "orv_xaml_toolbar_set_menu_selection(w1, \"find\", 3)"},
      {toolbar::SetSelected{1ull << 40}, "orv_xaml_toolbar_set_menu_selection(w1, \"find\", 2147483647)"},
      {toolbar::SetEnabled{false}, "orv_xaml_toolbar_set_enabled(w1, \"find\", 0)"},
      {toolbar::SetSuggestions{{"Lyon", "Le\x1FHavre"}},
       "orv_xaml_toolbar_set_search_suggestions(w1, \"find\", \"Lyon\\x1FLe Havre\")"},
      {toolbar::SetLabel{"Find", std::nullopt}, "orv_xaml_toolbar_set_label(w1, \"find\", \"Find\", null)"},
      {toolbar::SetLabel{"Find", "Search"}, "orv_xaml_toolbar_set_label(w1, \"find\", \"Find\", \"Search\")"},
      {toolbar::SetPlaceholder{"City"}, ""},
  };
  for (const Case& c : cases) {
    shim.clear_log();
    backend.set_toolbar(root, AnyValue::of(toolbar::ToolbarItemUpdate{"find", c.change}));
    // The whole log is compared, so an extra call fails a case just as a missing one does.
    EXPECT_EQ(shim.log(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
        << c.change.index();
  }
}

// An id that would break its line is sent changed; its item is then known
// by that changed id, so updates and its removal name it the same way.
TEST_F(MenusAndToolbars, ToolbarItemsAreUpdatedAndRemovedByTheIdTheirLineCarried) {
  open_main();
  const orv_core::NativeHandle root = element();
  // Each of these characters would end a field or a line.
  for (const std::string id : {"trip\tnext", "trip\nnext", "trip\rnext"}) {
    toolbar::ToolbarItem item;
    item.id = id;
    item.label = "Next";
    shim.clear_log();
    // Insert, update and removal are all given the raw id; the backend must change it the same way
    // in all three.
    backend.set_toolbar_items(root, AnyValue::of(toolbar::ToolbarOps{toolbar::InsertOp{item, 0}}));
    backend.set_toolbar(root, AnyValue::of(toolbar::ToolbarItemUpdate{id, toolbar::SetEnabled{false}}));
    backend.set_toolbar_items(root, AnyValue::of(toolbar::ToolbarOps{toolbar::RemoveOp{id}}));
    std::vector<std::string> named;
    for (const orv::testing::FakeCall& call : shim.calls()) {
      if (call.entry == "orv_xaml_toolbar_insert") {
        const std::string line = call.text(3).value();
        // Cuts out the second field, between the first and second tab. Had the raw tab been sent,
        // this would read only "trip" and the comparison would fail.
        const std::size_t start = line.find('\t') + 1;
        named.push_back(line.substr(start, line.find('\t', start) - start));
      } else if (call.entry == "orv_xaml_toolbar_set_enabled" || call.entry == "orv_xaml_toolbar_remove") {
        named.push_back(call.text(1).value());
      }
    }
    EXPECT_EQ(named, (std::vector<std::string>{"trip next", "trip next", "trip next"}));
  }
}

TEST_F(MenusAndToolbars, StatusItemsReplaceTheWholeTray) {
  using orv_core::menu::NamedIcon;
  using orv_core::menu::SymbolIcon;
  // The first item has a subtitle, which is sent in place of its title, while the second falls
  // back to its title. The second id holds a newline, the separator of the retain list, and its
  // image name resolves to nothing, so both icon fields stay empty.
  status::StatusItemList items{status_item("sync", "Sync", SymbolIcon{11}),
                               status_item("trip\nnext", "Next trip", NamedIcon{"no-such-image"})};
  items[0].subtitle = "Syncing 3 trips";
  items[0].command = 9;
  items[1].template_image = true;
  items[1].menu = {command("Open", 2)};
  backend.set_status_items(AnyValue::of(items));
  // An empty list sets no item and sends only a retain call that names none.
  backend.set_status_items(AnyValue::of(status::StatusItemList{}));
  std::string menu;
  orv_core::menu::write_menu_lines(items[1].menu, menu);
  EXPECT_EQ(shim.log(), (std::vector<std::string>{
                            "orv_xaml_status_item_set(\"sync\", \"Syncing 3 trips\", \"E713\", \"\", 0, 9, \"\")",
                            "orv_xaml_status_item_set(\"trip next\", \"Next trip\", \"\", \"\", 1, 0, \"A\\t2\\t-1\\t0\\t0\\t1\\tOpen\\t\\t-1\\n\")",
                            "orv_xaml_status_item_retain(\"sync\\ntrip next\")",
                            "orv_xaml_status_item_retain(\"\")",
                        }));
  // Pins the writer's output, so that the escaped copy in the log above cannot drift away from it.
  EXPECT_EQ(menu, "A\t2\t-1\t0\t0\t1\tOpen\t\t-1\n");
}

TEST_F(MenusAndToolbars, TaskbarProgressPassesItsValueOnlyWhenItHasOne) {
  using orv_core::AppProgressKind;
  // The 0.7 given for the first two kinds must not reach the shim, which gets 0 instead; the other
  // three pass their value on unchanged.
  backend.set_app_progress(AppProgressKind::None, 0.7);
  backend.set_app_progress(AppProgressKind::Indeterminate, 0.7);
  backend.set_app_progress(AppProgressKind::Normal, 0.25);
  backend.set_app_progress(AppProgressKind::Paused, 0.5);
  backend.set_app_progress(AppProgressKind::Error, 1);
  EXPECT_EQ(shim.log(), (std::vector<std::string>{
                            "orv_xaml_set_app_progress(0, 0)",
                            "orv_xaml_set_app_progress(1, 0)",
                            "orv_xaml_set_app_progress(2, 0.25)",
                            "orv_xaml_set_app_progress(3, 0.5)",
                            "orv_xaml_set_app_progress(4, 1)",
                        }));
}

TEST_F(MenusAndToolbars, DismissingTheFlyoutAnswersWhatTheShimDid) {
  // An entry with no scripted answer counts as nothing dismissed.
  EXPECT_FALSE(backend.dismiss_toolbar_flyout());
  shim.answer("orv_xaml_toggle_sidebar", 1);
  EXPECT_TRUE(backend.dismiss_toolbar_flyout());
}

}  // namespace
}  // namespace orv_toolkit_winui

// The menu bar, static context menus and toolbars: what reaches the backend,
// which element-id families the tree learns, and where a context menu lands.

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "orv/core/toolbar/toolbar_sync.hpp"
#include "orv/testing/log_capture.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

// Without an id the command adds no element-id family, as with "Untitled" below.
menu::MenuItem command(std::string title, std::optional<std::string> id = std::nullopt) {
  menu::MenuCommand made;
  made.title = std::move(title);
  made.id = std::move(id);
  return menu::MenuItem::command(std::move(made));
}

// A menu whose identified commands sit at three depths.
MenuItems trip_menu() {
  // Four entries at the top level: command, separator, submenu, command. That is the "4 items" in
  // the recorded calls; nested commands are not counted there.
  return {command("Open", "trip::open"), menu::MenuItem::separator(),
          menu::MenuItem::submenu("Share", {command("Mail", "share:mail"),
                                            menu::MenuItem::submenu("More", {command("Print", "print")})}),
          command("Untitled")};
}

bool has_family(const Tree& tree, std::string_view family) {
  auto families = tree.element_id_prefixes();
  return std::find(families.begin(), families.end(), family) != families.end();
}

TEST_F(TreeFixture, MenuBarRecordsFamiliesAtEveryDepth) {
  tree->set_menu_bar(trip_menu());
  EXPECT_EQ(fake->calls_of("set_menu_bar"), std::vector<std::string>{"set_menu_bar(4 items)"});
  EXPECT_FALSE(fake->menu_bar.empty());  // assembled with the standard menus
  // A single colon ends the family, so "share:mail" is learnt as "share". The double colon in
  // "trip::open" does not split, and that id is kept whole, as is "print".
  for (std::string_view family : {"trip::open", "share", "print"})
    EXPECT_TRUE(has_family(*tree, family)) << family;
}

TEST_F(TreeFixture, ContextMenuLandsOnTheFirstNativeDescendant) {
  NodeId box = group(root);
  NodeId first = view(box);
  // A second view under the same group, so that landing on the first one is a real choice.
  view(box, "orv.label");
  // Sets a builder first, so that the lookups below can tell whether the static items took its
  // place.
  tree->set_context_menu_fn(box, std::make_shared<const std::function<MenuItems()>>(
                                     [] { return MenuItems{command("Builder")}; }));

  tree->set_context_menu(box, trip_menu());
  EXPECT_EQ(fake->calls_of("set_context_menu"),
            std::vector<std::string>{
                fmt::format("set_context_menu({}, {}, 4 items)", handle(first), first.to_word())});
  EXPECT_EQ(fake->context_menus[handle(first)], trip_menu());
  EXPECT_TRUE(has_family(*tree, "share"));

  // The static items replace the builder on both nodes, and every lookup
  // hands out its own equal copy.
  for (NodeId id : {box, first}) {
    std::optional<MenuBuilder> builder = tree->context_menu_for(id);
    ASSERT_TRUE(builder);
    // The first star opens the optional, the second the shared function, which is then called.
    EXPECT_EQ((**builder)(), trip_menu());
    EXPECT_EQ((**builder)(), (**builder)());
  }
}

TEST_F(TreeFixture, ContextMenuWithoutANativeViewWarnsOnceAndKeepsNothing) {
  NodeId box = group(root);
  // The only child is a group as well, so the search goes down a level and still finds no native
  // view.
  group(box);
  orv::testing::LogCapture logs;
  tree->set_context_menu(box, trip_menu());
  EXPECT_EQ(logs.messages("orv_core::tree"),
            std::vector<std::string>{"context_menu on a subtree with no native view — menu dropped"});
  EXPECT_EQ(tree->context_menu_for(box), std::nullopt);
  EXPECT_TRUE(fake->calls_of("set_context_menu").empty());
  // A dropped menu must not leave its families behind in the tree.
  EXPECT_FALSE(has_family(*tree, "share"));
}

TEST_F(TreeFixture, ToolbarItemsNeedTheNodesOwnView) {
  toolbar::ToolbarItem search;
  search.id = "search";
  search.element_id = "trip::search";
  toolbar::ToolbarItem plain;
  plain.id = "plain";
  toolbar::ToolbarOps ops{toolbar::RemoveOp{"old"}, toolbar::InsertOp{search, 0},
                          toolbar::InsertOp{plain, 1}};

  // A group has no view of its own, so the answer is 0 before the backend is asked, and the id of
  // the search item is not learnt.
  EXPECT_EQ(tree->set_toolbar_items(group(root), AnyValue::of(ops)), 0u);
  EXPECT_FALSE(has_family(*tree, "trip::search"));
  EXPECT_TRUE(fake->calls_of("set_toolbar_items").empty());

  // The same ops on the root, which has a view, reach the backend; the result follows the
  // backend's answer, 1 here and 0 once the fake is told so.
  EXPECT_EQ(tree->set_toolbar_items(root, AnyValue::of(ops)), 1u);
  EXPECT_TRUE(has_family(*tree, "trip::search"));
  fake->toolbar_items_answer = 0;  // no window took them
  // Passes a plain item list where the calls above passed ops; both travel inside an AnyValue.
  EXPECT_EQ(tree->set_toolbar_items(root, AnyValue::of(toolbar::ToolbarItems{plain})), 0u);
  // Counts the two calls on the root, including the one answered with 0; the group's call never
  // arrived.
  EXPECT_EQ(fake->calls_of("set_toolbar_items").size(), 2u);

  const toolbar::ToolbarItemUpdate update{"search", toolbar::SetEnabled{false}};
  EXPECT_TRUE(tree->set_toolbar(root, AnyValue::of(update)));
  EXPECT_FALSE(tree->set_toolbar(group(root), AnyValue::of(update)));
  // The open bracket keeps the recorded set_toolbar_items calls out of this list.
  EXPECT_EQ(fake->calls_of("set_toolbar("),
            std::vector<std::string>{fmt::format("set_toolbar({})", root_view)});
}

}  // namespace
}  // namespace orv_core::tree

/*
 * Checks the node wrappers in two ways. With a real installed tree, nodes are created, attached,
 * named and laid out, and then looked up again; with logging operations, the exact update a
 * wrapper sends is captured and unpacked. The first test has neither, and shows that the try forms
 * answer none without draining deferred calls.
 */
#include "orv/core/shell/node_wrappers.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/main_tasks.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "support/fault_of.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::shell {
namespace {

using orv_core::testing::fault_of;
using orv_core::testing::InstalledOps;
using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

TEST(NodeWrappers, TryFormsAnswerNoneWithoutATreeAndCatchNothingUp) {
  on_fresh_thread([] {
    bool deferred_ran = false;
    defer_call([&] { deferred_ran = true; });
    EXPECT_EQ(try_text_scale(TextStyle{}), std::nullopt);
    EXPECT_EQ(try_measure_text("abc", 100, TextStyle{}), std::nullopt);
    EXPECT_FALSE(deferred_ran);
  });
}

TEST(NodeWrappers, CreatedNodesJoinTheTreeAndTakeTheirIdentifiers) {
  on_fresh_thread([] {
    InstalledTree t;
    // Creating a node does not attach it; the append that follows joins it to the root, and the
    // button is later hung under this group.
    const NodeId group = tree_create_layout_node(layout::native_leaf_layout(), {}, false);
    backend_append_child(t.root, group);
    EXPECT_EQ(backend_node_kind(group), "orv.layout");
    const NodeId button = tree_create_native_node_with_layout("orv.button", {},
                                                              layout::native_leaf_layout(), {}, false);
    backend_append_child(group, button);
    EXPECT_TRUE(tree_contains(button));
    int formatted = 0;
    // The identifier is passed as a callable that builds the string. The counter shows it is
    // called exactly once, so a formatter with side effects does not repeat them.
    tree_set_element_id(button, [&] {
      ++formatted;
      return std::string("trip:book");
    });
    EXPECT_EQ(formatted, 1);
    EXPECT_EQ(tree_find_element({"trip:book"}), button);
  });
}

TEST(NodeWrappers, SetValueShowsTheNumberAsAStepperWould) {
  on_fresh_thread([] {
    InstalledOps installed;
    const NodeId stepper{1, 4};
    struct Case {
      double number;
      std::uint32_t decimals;
    };
    // Each entry logs the node, the untouched number and the text to show. Ties round to even, so
    // 2.5 with no decimals shows 2 and 0.125 with two shows 0.12. The double nearest 1.005 lies
    // just below it, hence 1.00, and -0.004 keeps its sign as -0.00.
    for (Case c : {Case{3, 0}, Case{2.5, 0}, Case{0.125, 2}, Case{-0.004, 2}, Case{1.005, 2}})
      tree_set_value(stepper, c.number, c.decimals);
    EXPECT_EQ(installed.ops->log,
              (std::vector<std::string>{"set_value 4 3 3", "set_value 4 2.5 2",
                                        "set_value 4 0.125 0.12", "set_value 4 -0.004 -0.00",
                                        "set_value 4 1.005 1.00"}));
  });
}

TEST(NodeWrappers, AStepperRedirectsToItsFieldWhichTakesItsDeclaredIdentifier) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId stepper = t.add("orv.layout");
    const NodeId field = t.add("orv.text_field", stepper);
    // Redirecting without a field is a fault and not a silent no-op, so the field must exist
    // before this call.
    EXPECT_EQ(fault_of([&] { tree_redirect_to_field(stepper, std::nullopt); }),
              "the field was built");
    tree_redirect_to_field(stepper, field);
    EXPECT_EQ(tree_identity_target(stepper), field);
    // The identifier is declared on the stepper but follows the redirect set above, so a lookup
    // finds the field. The redirect therefore has to be in place first.
    tree_set_declared_element_id(stepper, "trip:nights");
    EXPECT_EQ(tree_find_element({"trip:nights"}), field);
  });
}

TEST(NodeWrappers, ANativeNodeWithoutItsOwnLayoutTakesItsControlsSize) {
  on_fresh_thread([] {
    InstalledTree t;
    // No layout is passed here, unlike the button created with an explicit leaf layout earlier.
    const NodeId button = tree_create_native_node("orv.button", {}, {});
    backend_append_child(t.root, button);
    EXPECT_EQ(backend_node_kind(button), "orv.button");
    tree_layout_now();
    // Only the presence of a frame is checked, not its size, so the test does not depend on what a
    // button measures.
    EXPECT_TRUE(tree_node_frame(button).has_value());
  });
}

TEST(NodeWrappers, ListenerOffsetIsEmptyWithoutAListener) {
  on_fresh_thread([] {
    InstalledTree t;
    const NodeId node = t.add();
    // The node goes in as its packed word, not as a NodeId. An absent listener is reported as an
    // empty optional with zero offsets, so callers can add dx and dy without checking first.
    const ListenerOffset answer = tree_listener_offset(node.to_word(), 0);
    EXPECT_EQ(answer.listener, std::nullopt);
    EXPECT_EQ(answer.dx, 0);
    EXPECT_EQ(answer.dy, 0);
  });
}


// Fills the columns for three rows, with gaps placed differently in the two icon columns and in
// the two tint columns. A refresh that mixed up either pair would then fail the comparisons
// instead of passing by chance.
tree::NavMenuItems three_rows() {
  tree::NavMenuItems rows;
  rows.selected = 1;
  rows.titles = {"Paris", "Rome", "Oslo"};
  rows.icons = {"pin", std::nullopt, "pin"};
  rows.second_icons = {std::nullopt, "star", "star"};
  rows.icon_tints = {orv_geometry::Rgba{1, 0, 0, 1}, std::nullopt, std::nullopt};
  rows.second_icon_tints = {std::nullopt, std::nullopt, orv_geometry::Rgba{0, 0, 1, 1}};
  rows.glyphs = {"a", "b", std::nullopt};
  rows.tab_ids = {"t1", "t2", "t3"};
  rows.route_keys = {"paris", "rome", "oslo"};
  rows.section_titles = {"Europe", std::nullopt, std::nullopt};
  rows.section_ids = {"eu", std::nullopt, std::nullopt};
  rows.menus = {{}, {}, {}};
  rows.menu_flag = 7;
  return rows;
}

// Tab identifiers follow the flag alone and the icon columns follow the mode alone; the remaining
// columns are always copied.
TEST(NodeWrappers, ANavMenuRefreshCopiesTheColumnsItsFlagAndIconModeAskFor) {
  on_fresh_thread([] {
    InstalledOps installed;
    const NodeId menu{1, 9};
    const tree::NavMenuItems current = three_rows();
    struct Case {
      bool with_tab_ids;
      std::uint8_t icon_mode;
      bool tabs, icons, second_icons;
    };
    // Mode 1 sends both icon columns, mode 2 sends neither, and modes 0 and 5 send only the first,
    // so a value outside 0 to 2 behaves like 0. For example, {true, 5} keeps tab_ids and icons but
    // leaves second_icons empty.
    const Case cases[] = {
        {false, 1, false, true, true},  {true, 1, true, true, true},
        {true, 0, true, true, false},   {true, 2, true, false, false},
        {false, 2, false, false, false}, {true, 5, true, true, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "tab ids " << c.with_tab_ids << ", icon mode " << int(c.icon_mode));
      // Both records accumulate across cases; without clearing them, front() would return the
      // first case's update each time.
      installed.ops->log.clear();
      installed.ops->updates.clear();
      tree_update_nav_menu(menu, current, c.with_tab_ids, c.icon_mode);
      ASSERT_EQ(installed.ops->log, std::vector<std::string>{"update_props 9 false"});
      // The update is type-erased, so a null pointer here means that the wrapper sent another kind
      // of update. The variant inside it is then checked the same way.
      const auto* update = installed.ops->updates.front().get_if<tree::NavMenuUpdate>();
      ASSERT_NE(update, nullptr);
      const auto* sent = std::get_if<tree::NavMenuUpdate::Items>(&update->change);
      ASSERT_NE(sent, nullptr);
      const tree::NavMenuItems& items = sent->items;
      // A column that was not asked for arrives empty, not as three blank entries, so its length
      // no longer matches the number of titles.
      EXPECT_EQ(items.tab_ids, c.tabs ? current.tab_ids : std::vector<std::string>{});
      using Icons = std::vector<std::optional<std::string>>;
      EXPECT_EQ(items.icons, c.icons ? current.icons : Icons{});
      EXPECT_EQ(items.second_icons, c.second_icons ? current.second_icons : Icons{});
      // Every other column travels whatever the flag and mode.
      EXPECT_EQ(items.selected, current.selected);
      EXPECT_EQ(items.titles, current.titles);
      EXPECT_EQ(items.icon_tints, current.icon_tints);
      EXPECT_EQ(items.second_icon_tints, current.second_icon_tints);
      EXPECT_EQ(items.glyphs, current.glyphs);
      EXPECT_EQ(items.route_keys, current.route_keys);
      EXPECT_EQ(items.section_titles, current.section_titles);
      EXPECT_EQ(items.section_ids, current.section_ids);
      EXPECT_EQ(items.menus.size(), current.menus.size());
      EXPECT_EQ(items.menu_flag, 7);
    }
  });
}

TEST(NodeWrappers, AContainerStyleIsSentAsOneWholeStyleUpdate) {
  on_fresh_thread([] {
    InstalledOps installed;
    bool deferred_ran = false;
    defer_call([&] { deferred_ran = true; });
    tree::ContainerProps style;
    // Three fields are set away from their defaults, and the whole struct is compared below, so a
    // field lost on the way would show up.
    style.corner_radius = 12;
    style.surface_kind = 1;
    style.clip = 1;
    tree_update_container_style(NodeId{1, 3}, style);
    EXPECT_EQ(installed.ops->log, std::vector<std::string>{"update_props 3 false"});
    const auto* update = installed.ops->updates.front().get_if<tree::ContainerUpdate>();
    ASSERT_NE(update, nullptr);
    const auto* sent = std::get_if<tree::ContainerUpdate::Style>(&update->change);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->props, style);
    // The call was queued before the update and is still waiting after it.
    EXPECT_FALSE(deferred_ran) << "like every with_tree wrapper, the caller catches up";
  });
}

}  // namespace
}  // namespace orv_core::shell

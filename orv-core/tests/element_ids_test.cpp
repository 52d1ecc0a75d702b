/*
 * Checks how identifiers, aliases and tooltips are stored on nodes, mirrored to the native side
 * and found again. An identifier set on a node also records its family, the part before the first
 * single colon. Retiring a subtree hides its identifiers from lookup until they are restored, and
 * an identifier shared by several nodes is settled by window and then by arena index.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

TEST(ElementIdScope, FamilyEndsAtTheFirstSingleColon) {
  struct Case {
    std::string_view id;
    std::string_view family;
  };
  constexpr Case kCases[] = {
      {"trip::form:dates", "trip::form"}, {"save_trip", "save_trip"}, {":x", ""},
      {"a::b::c:d", "a::b::c"},           {"a::b", "a::b"},           {"", ""},
  };
  for (auto [id, family] : kCases) EXPECT_EQ(element_id_scope(id), family) << id;
}

using ElementIds = TreeFixture;

TEST_F(ElementIds, FamiliesAreRecordedOnceInByteOrder) {
  NodeId a = view(root);
  tree->set_element_id(a, "alpha:1");
  tree->set_element_id(a, "alpha:1");
  tree->set_element_alias(a, "Zeta");
  // Byte order puts "Zeta" first because upper-case letters sort before lower-case ones. Setting
  // "alpha:1" twice leaves one "alpha".
  EXPECT_EQ(tree->element_id_prefixes(), (std::vector<std::string>{"Zeta", "alpha"}));
  EXPECT_EQ(tree->element_id(a), "alpha:1");
  EXPECT_EQ(tree->node_props(a)->element_id->view(), "alpha:1");
  EXPECT_EQ(fake->view(handle(a)).accessibility->element_id->view(), "alpha:1");
  EXPECT_EQ(tree->find_by_element_id("Zeta"), a) << "aliases are found too";
}

TEST_F(ElementIds, TooltipLandsOnTheViewUnderAWrapperAndIsReappliedAfterAnIdChange) {
  NodeId wrapper = group(root);
  NodeId button = view(wrapper);
  tree->set_tooltip(wrapper, "Close the trip");
  EXPECT_EQ(tree->node(button)->values.tooltip, "Close the trip");
  EXPECT_EQ(tree->node(button)->tooltip_set, 1);
  // Clearing the calls here leaves just those caused by the new identifier. The tooltip must come
  // after the accessibility call, as the expected list fixes the order.
  fake->clear_calls();
  tree->set_element_id(button, "close");
  EXPECT_EQ(fake->calls(), (std::vector<std::string>{
                               fmt::format("set_accessibility({})", handle(button)),
                               fmt::format("set_tooltip({}, \"Close the trip\")", handle(button))}));

  tree->set_tooltip(button, "");
  EXPECT_EQ(tree->node(button)->values.tooltip, std::nullopt);
  EXPECT_EQ(tree->node(button)->tooltip_set, 1) << "refreshes apply the empty text";
}

TEST_F(ElementIds, RetiredIdentifiersAreOutOfReachUntilRestored) {
  NodeId cell = group(root);
  NodeId label = view(cell, "orv.label");
  NodeId other = view(cell);
  tree->set_element_id(label, "row:title");
  tree->set_element_id(other, "row:other");
  // Retiring the cell reaches both children, though the cell has no identifier itself.
  tree->retire_element_ids(cell);
  EXPECT_EQ(tree->find_by_element_id("row:title"), std::nullopt);
  tree->set_element_id(other, "row:new");
  tree->restore_element_ids(cell);
  EXPECT_EQ(tree->find_by_element_id("row:title"), label);
  EXPECT_EQ(tree->element_id(other), "row:new") << "a newer identifier wins";
  // The retired "row:other" is dropped on restore, so a later restore cannot bring it back over
  // "row:new".
  EXPECT_EQ(tree->node(other)->retired_element_id, std::nullopt);
}

TEST_F(ElementIds, LookupPrefersTheActiveWindowThenTheLowestIndex) {
  NodeId main_node = view(root);
  tree->set_element_id(main_node, "save");
  auto window = tree->open_window(window_spec("Second", 400, 300), false);
  ASSERT_TRUE(window);
  NodeId second_node = view(*window);
  tree->set_element_id(second_node, "save");
  // No hook names an active window yet, so the node made first, with the lower index, wins.
  EXPECT_EQ(tree->find_by_element_id("save"), main_node);

  std::optional<NodeId> active = *window;
  ShellHooks hooks;
  // The hook reads the variable by reference, so assigning it below changes the active window
  // without setting the hooks again.
  hooks.active_window_root = [&] { return active; };
  tree->set_shell_hooks(hooks);
  EXPECT_EQ(tree->find_by_element_id("save"), second_node);

  NodeId third = make("orv.container", false);  // detached: in no window
  // The active root holds no match, so the search falls back to the nodes outside it.
  active = third;
  EXPECT_EQ(tree->find_by_element_id("save"), main_node) << "lowest arena index outside";
}

}  // namespace
}  // namespace orv_core::tree

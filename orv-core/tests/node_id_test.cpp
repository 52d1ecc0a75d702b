/*
 * Checks how node ids pack into 64-bit words and how the tree's arena hands them out. Live ids
 * carry odd versions, and a reused slot gets a higher one, which is how a stale id is told from
 * the slot's new occupant. The last test covers the values a node mirrors from its props at
 * creation.
 */
#include <gtest/gtest.h>

#include "orv/core/tree/node_id.hpp"
#include "tree_fixture.hpp"

namespace orv_core::tree {
namespace {

TEST(NodeIdForm, ContextWordCarriesVersionHighAndIndexLow) {
  struct Case {
    NodeId id;
    std::uint64_t word;
  };
  // The version fills the upper 32 bits, so {3, 5} is 3 * 2^32 + 5. The versions here are all odd,
  // since an even one would not survive the round trip.
  constexpr Case kCases[] = {
      {{3, 5}, 0x0000000300000005ull},
      {{1, 1}, 0x0000000100000001ull},
      {{0xFFFFFFFFu, 0xFFFFFFFEu}, 0xFFFFFFFFFFFFFFFEull},
  };
  for (auto [id, word] : kCases) {
    EXPECT_EQ(id.to_word(), word);
    EXPECT_EQ(NodeId::from_word(word), id);
  }
}

TEST(NodeIdForm, EvenVersionsReadBackAsTheNextOddOne) {
  // Reading turns an even version into the next odd one: 4 becomes 5, while the 1 below stays 1.
  EXPECT_EQ(NodeId::from_word(0x0000000400000005ull), (NodeId{5, 5}));
  EXPECT_EQ(node_from_context(kNoNodeWord), std::nullopt);
  EXPECT_EQ(node_from_context(0x0000000100000002ull), (NodeId{1, 2}));
}

TEST(NodeIdForm, NullParentIsNeverALiveNode) {
  EXPECT_TRUE(NodeId::null().is_null());
  EXPECT_EQ(NodeId::null(), (NodeId{1, 0xFFFFFFFFu}));
}

using TreeArena = TreeFixture;

TEST_F(TreeArena, MainRootIsTheFirstNode) {
  EXPECT_EQ(root, (NodeId{1, 1}));
  EXPECT_EQ(tree->kind(root), "orv.container");
  EXPECT_EQ(tree->node_values(root)->enabled, 0);
  EXPECT_EQ(tree->native_view(root), root_view);
  EXPECT_TRUE(tree->layout_dirty());
  ASSERT_EQ(tree->window_roots().size(), 1u);
  EXPECT_EQ(tree->window_roots()[0].width, 800);
  EXPECT_FALSE(tree->contains(NodeId::null()));
}

TEST_F(TreeArena, RemovedSlotsAreReusedLastInFirstOutWithHigherOddVersions) {
  NodeId a = make("orv.container", false);
  NodeId b = make("orv.container", false);
  EXPECT_EQ(a, (NodeId{1, 2}));
  // Slot 2 is emptied before slot 3, so c takes 3 and d takes 2, both with the version raised from
  // 1 to 3.
  tree->remove_node(a);
  tree->remove_node(b);
  NodeId c = make("orv.container", false);
  NodeId d = make("orv.container", false);
  EXPECT_EQ(c, (NodeId{3, 3})) << "the most recently emptied slot first";
  EXPECT_EQ(d, (NodeId{3, 2}));
  EXPECT_FALSE(tree->contains(a));
  EXPECT_FALSE(tree->contains(b));
  EXPECT_TRUE(tree->contains(c));
  EXPECT_FALSE(tree->contains(NodeId{1, 99})) << "an index beyond the arena";
}

TEST_F(TreeArena, CreationMirrorsBuiltInProps) {
  // A plain integer as props leaves the defaults: enabled, index 0, empty text.
  NodeId plain = make("orv.custom", false, AnyValue::of(42));
  NodeValues v = *tree->node_values(plain);
  EXPECT_EQ(v.enabled, 1);
  EXPECT_EQ(v.index, 0);
  EXPECT_EQ(v.text, "");
  EXPECT_FALSE(tree->frame(plain));

  NodeId button = make("orv.button", true, AnyValue::of(ButtonProps{"Save", 0, 1}));
  v = *tree->node_values(button);
  EXPECT_EQ(v.text, "Save");
  EXPECT_EQ(v.enabled, 0);
  EXPECT_EQ(v.state, 1);

  // With two options, index 3 has no label, yet index and number still keep the 3.
  NodeId picker = make("orv.picker", true, AnyValue::of(PickerProps{3, {"a", "b"}, 1}));
  v = *tree->node_values(picker);
  EXPECT_EQ(v.index, 3);
  EXPECT_EQ(v.number, 3);
  EXPECT_EQ(v.text, "") << "an index beyond the options shows nothing";

  NodeId progress = make("orv.progress", true, AnyValue::of(ProgressProps{}));
  EXPECT_EQ(tree->node_values(progress)->state, 1) << "no value: indeterminate";

  NodeId menu = make("orv.nav_menu", true, AnyValue::of(NavMenuProps{}));
  EXPECT_EQ(tree->node_values(menu)->index, -1);
  EXPECT_EQ(tree->node_values(menu)->number, -1);
}

}  // namespace
}  // namespace orv_core::tree

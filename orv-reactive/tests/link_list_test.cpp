// A list keeps one link in place and the rest in a block: the entries
// survive every change of form, in order.

#include <gtest/gtest.h>

#include <vector>

#include "orv/reactive/runtime.hpp"

namespace orv_reactive::testing {
namespace {

// Links are packed: the assertions compare a copy of a link's address, as
// binding a reference to the field would bind one to a misaligned place.
const ReactiveNode* node_of(const Link& link) { return link.node; }

std::vector<std::uint32_t> mirrors(const LinkList& list) {
  std::vector<std::uint32_t> out;
  for (const Link& link : list) out.push_back(link.mirror);
  return out;
}

TEST(LinkList, EntriesSurviveGrowingPastOneAndShrinkingBack) {
  ReactiveNode nodes[6];
  LinkList list;
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 0; i < 6; ++i) {
    list.push_back({&nodes[i], 10 + i});
    expected.push_back(10 + i);
    ASSERT_EQ(mirrors(list), expected);
    EXPECT_EQ(node_of(list.back()), &nodes[i]);
  }
  list[0].mirror = 7;  // an entry written in the block
  expected[0] = 7;
  while (!list.empty()) {
    list.pop_back();
    expected.pop_back();
    ASSERT_EQ(mirrors(list), expected);
  }
  list.push_back({&nodes[0], 1});
  list[0].mirror = 2;  // the entry in place, written as a whole and in part
  list[0] = {&nodes[1], list[0].mirror};
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(node_of(list.at(0)), &nodes[1]);
  EXPECT_EQ(list.at(0).mirror, 2u);
  EXPECT_THROW((void)list.at(1), std::out_of_range);
  list.push_back({&nodes[2], 3});
  list.push_back({&nodes[3], 4});
  list.clear();  // from the block
  EXPECT_TRUE(list.empty());
  list.push_back({&nodes[4], 5});
  EXPECT_EQ(mirrors(list), (std::vector<std::uint32_t>{5}));
  list.clear();
}

}  // namespace
}  // namespace orv_reactive::testing

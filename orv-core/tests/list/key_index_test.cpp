#include "list/key_index.hpp"

#include <gtest/gtest.h>

namespace orv_core::list {
namespace {

TEST(KeyIndex, KeepsTheFirstValueOfAKeyUntilReset) {
  // Keys that differ only in their high or low bits, and the extremes.
  const std::uint64_t keys[] = {0, 1, UINT64_MAX, 1ULL << 63, 1ULL << 32, (1ULL << 32) + 1, 0x5DA75C0FF5E70001};
  KeyIndex index;
  index.reset(std::size(keys));
  for (std::uint32_t i = 0; i < std::size(keys); ++i) EXPECT_TRUE(index.emplace(keys[i], i).inserted);
  for (std::uint32_t i = 0; i < std::size(keys); ++i) {
    auto again = index.emplace(keys[i], 99);
    EXPECT_FALSE(again.inserted) << keys[i];
    EXPECT_EQ(again.value, i) << keys[i];
    EXPECT_EQ(index.find(keys[i]), i) << keys[i];
  }
  EXPECT_EQ(index.find(2), KeyIndex::kAbsent);

  // Emptied, and sized down or up without stale keys showing through.
  for (std::size_t count : {std::size_t{3}, std::size_t{5000}, std::size_t{3}}) {
    index.reset(count);
    for (auto key : keys) EXPECT_EQ(index.find(key), KeyIndex::kAbsent) << count;
    for (std::uint32_t i = 0; i < count; ++i) EXPECT_TRUE(index.emplace(i * 7919ULL, i).inserted);
    EXPECT_EQ(index.find(2 * 7919ULL), 2u);
  }
}

}  // namespace
}  // namespace orv_core::list

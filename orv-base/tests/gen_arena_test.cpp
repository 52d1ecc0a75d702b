/*
 * Checks that a GenArena key finds its value only until that value is removed, even after the slot
 * is used again. Fixed sequences pin the exact slot and version numbers, then random operations
 * are compared with a std::map.
 */
#include "orv/base/gen_arena.hpp"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using orv::ArenaKey;
using orv::GenArena;

TEST(GenArena, RemovedKeysGoStaleAndSlotsAreReusedLastInFirstOut) {
  GenArena<std::string> arena;
  ArenaKey a = arena.insert("a");
  ArenaKey b = arena.insert("b");
  // A key is the slot followed by its version, which starts at 1.
  EXPECT_EQ(a, (ArenaKey{0, 1}));
  EXPECT_EQ(b, (ArenaKey{1, 1}));

  EXPECT_EQ(arena.remove(a), "a");
  EXPECT_EQ(arena.remove(b), "b");
  EXPECT_FALSE(arena.contains(a));
  EXPECT_EQ(arena.get(b), nullptr);
  EXPECT_EQ(arena.remove(a), std::nullopt);

  // Removal makes the version even, reuse makes it odd again; the last slot
  // freed is the first reused.
  ArenaKey c = arena.insert("c");
  EXPECT_EQ(c, (ArenaKey{1, 3}));
  ArenaKey d = arena.insert("d");
  EXPECT_EQ(d, (ArenaKey{0, 3}));
  EXPECT_EQ(*arena.get(c), "c");
  EXPECT_EQ(arena.get(b), nullptr) << "a stale key never reads the reused slot";
}

TEST(GenArena, ReservedSlotsAreNeverHandedOut) {
  GenArena<int> arena(1);
  // Reserving one slot makes slot 1 the first given out, and next_key tells this without using it
  // up.
  EXPECT_EQ(arena.next_key(), (ArenaKey{1, 1}));
  EXPECT_EQ(arena.insert(7), (ArenaKey{1, 1}));
  EXPECT_FALSE(arena.contains(ArenaKey{0, 0}));
  EXPECT_FALSE(arena.key_at(0).has_value());
}

TEST(GenArena, InsertWithSeesItsOwnKey) {
  GenArena<ArenaKey> arena;
  // The callback gets the key before the value exists, so a value can store its own key.
  ArenaKey key = arena.insert_with([](ArenaKey own) { return own; });
  EXPECT_EQ(*arena.get(key), key);
}

// Model: a map from every key ever issued to its value while live.
RC_GTEST_PROP(GenArena, BehavesLikeAMapOfUniqueKeys, (std::vector<std::pair<bool, unsigned>> ops)) {
  GenArena<unsigned> arena;
  std::map<ArenaKey, unsigned> live;
  std::vector<ArenaKey> issued;
  for (auto [insert, pick] : ops) {
    // The first operation must insert, as the modulo below would otherwise divide by zero.
    if (insert || issued.empty()) {
      ArenaKey key = arena.insert(pick);
      RC_ASSERT(key.version % 2 == 1u);
      RC_ASSERT(std::ranges::find(issued, key) == issued.end());
      issued.push_back(key);
      live[key] = pick;
    } else {
      // The pick may hit a key removed earlier, which must then remove nothing.
      ArenaKey key = issued[pick % issued.size()];
      auto removed = arena.remove(key);
      auto it = live.find(key);
      RC_ASSERT(removed.has_value() == (it != live.end()));
      if (it != live.end()) {
        RC_ASSERT(*removed == it->second);
        live.erase(it);
      }
    }
    RC_ASSERT(arena.size() == live.size());
    // Every key ever issued is looked up after each step, so a stale key that reads a reused slot
    // is caught at once.
    for (ArenaKey key : issued) {
      auto it = live.find(key);
      const unsigned* value = arena.get(key);
      RC_ASSERT((value != nullptr) == (it != live.end()));
      if (value) RC_ASSERT(*value == it->second);
    }
  }
}

}  // namespace

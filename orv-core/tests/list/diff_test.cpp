/*
 * Tests list_diff, which turns an old and a new key list into row operations or asks for a reload.
 * Small cases pin exact results, and generated lists are checked in two ways: the operations are
 * applied to a fake native list whose rows must then match the new keys, and the whole result is
 * compared with a slow reference implementation. Two separate helpers, must_reload and
 * reference_diff, decide when a reload is due, so the bound is checked from both sides.
 */
#include "orv/core/list/diff.hpp"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <map>
#include <set>
#include <unordered_set>

#include "orv/testing/fake_native_list.hpp"

namespace orv_core::list {
namespace {

using Keys = std::vector<std::uint64_t>;

// A native list showing `*shown`, so that after a change the test points it
// at the new keys and the list reads inserted entries from them.
struct ListOver {
  explicit ListOver(Keys initial) : shown(std::move(initial)), native(driver_for(&shown)) {}
  static ListDriver driver_for(Keys* keys) {
    ListDriver driver;
    // The callbacks hold a pointer to the key vector, so they see later assignments to it. A
    // copied or moved ListOver would still read the keys of the object it came from.
    driver.count = [keys] { return keys->size(); };
    driver.display_key = [keys](std::uint64_t i) { return (*keys)[i]; };
    return driver;
  }
  // Must stay declared before native: members are built in this order, and native receives a
  // driver that reads these keys.
  Keys shown;
  orv::testing::FakeNativeList native;
};

RowOp ins(std::uint64_t at) { return RowOp::insert(at); }
RowOp rm(std::uint64_t at) { return RowOp::remove(at); }
RowOp mv(std::uint64_t from, std::uint64_t to) { return RowOp::move(from, to); }

// Each character becomes one key by its code, so a space is a key too.
Keys letters(std::string_view text) { return Keys(text.begin(), text.end()); }

Keys range_keys(std::uint64_t from, std::uint64_t count) {
  Keys keys(count);
  std::iota(keys.begin(), keys.end(), from);
  return keys;
}

TEST(ListDiff, SmallChangesGiveTheExpectedOps) {
  struct Case {
    const char* name;
    Keys old_keys, new_keys;
    std::vector<RowOp> ops;
  };
  // Operations apply one after another, with indices into the list as the previous one left it.
  // For abcd to dxa, removing 2 and then 1 leaves ad, moving 0 to 1 gives da, and inserting at 1
  // gives dxa. The target of a move counts positions after the row has been taken out, as in
  // moving 0 to 2 in a list of three.
  const Case cases[] = {
      {"unchanged", letters("abc"), letters("abc"), {}},
      {"append two", letters("ab"), letters("abcd"), {ins(2), ins(2)}},
      {"rotate right", letters("abc"), letters("cab"), {mv(2, 0)}},
      {"remove middle", letters("abc"), letters("ac"), {rm(1)}},
      {"remove, move, insert", letters("abcd"), letters("dxa"), {rm(2), rm(1), mv(0, 1), ins(1)}},
      {"insert at front", letters("bc"), letters("abc"), {ins(0)}},
      {"swap ends", letters("abc"), letters("cba"), {mv(0, 2), mv(0, 1)}},
  };
  for (const auto& c : cases) {
    auto diff = list_diff(c.old_keys, c.new_keys);
    // Stops the test on a reload, since std::get on the next line would throw.
    ASSERT_TRUE(std::holds_alternative<std::vector<RowOp>>(diff)) << c.name;
    EXPECT_EQ(std::get<std::vector<RowOp>>(diff), c.ops) << c.name;
  }
}

TEST(ListDiff, ReloadsWhenTheChangeIsLargeOrAmbiguous) {
  auto long_prefix = range_keys(0, 2);
  // With two keys shared at the start, 515 keys mean 513 appended, the first count that reloads;
  // 514 keys mean 512, which is still accepted.
  auto appended_513 = range_keys(0, 515);
  auto appended_512 = range_keys(0, 514);
  struct Case {
    const char* name;
    Keys old_keys, new_keys;
    bool reload;
  };
  // The equality check comes before the one for empty lists, so two empty lists give no operations
  // while one empty side reloads. In "ba b" the repeated key is b.
  const Case cases[] = {
      {"513 appended", long_prefix, appended_513, true},
      {"512 appended", long_prefix, appended_512, false},
      {"repeat in new", letters("ab"), letters("ba b"), true},
      {"repeat in appended part", letters("ab"), letters("abcc"), true},
      {"repeat in old, not a prefix", letters("aab"), letters("ba"), true},
      {"old empty", {}, letters("a"), true},
      {"new empty", letters("a"), {}, true},
      {"both empty", {}, {}, false},
      // 600 new keys replace 600 old ones: far beyond the change bound.
      {"all replaced", range_keys(0, 600), range_keys(1000, 600), true},
      // Removing is a change per row removed.
      {"512 removed", range_keys(0, 600), range_keys(512, 88), false},
      {"513 removed", range_keys(0, 600), range_keys(513, 87), true},
      // Reversal keeps a run of one: 599 moves.
      {"reversed", range_keys(0, 600), [] { auto k = range_keys(0, 600); std::ranges::reverse(k); return k; }(), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::holds_alternative<Reload>(list_diff(c.old_keys, c.new_keys)), c.reload) << c.name;
}

// An independent longest-increasing-run length: quadratic, obviously right.
std::size_t lis_length(const std::vector<std::size_t>& values) {
  // best[i] is the length of the longest increasing run that ends at i. For 1, 2, 0 it becomes 1,
  // 2, 1, so the result is 2.
  std::vector<std::size_t> best(values.size(), 1);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      if (values[j] < values[i]) best[i] = std::max(best[i], best[j] + 1);
    longest = std::max(longest, best[i]);
  }
  return longest;
}

// Whether the diff must reload for distinct keys: an empty side, too many
// appended rows, or too many estimated changes.
bool must_reload(const Keys& a, const Keys& b) {
  if (a == b) return false;
  if (a.empty() || b.empty()) return true;
  if (a.size() < b.size() && std::equal(a.begin(), a.end(), b.begin()))
    return b.size() - a.size() > kMaxDiffOps;
  // The new index of each surviving old key, in old order. Keys whose indices already increase can
  // stay where they are; the others have to move.
  std::vector<std::size_t> kept;
  std::size_t removes = 0;
  for (auto key : a) {
    auto at = std::ranges::find(b, key);
    if (at == b.end())
      ++removes;
    else
      kept.push_back(static_cast<std::size_t>(at - b.begin()));
  }
  // Inserts are b.size() - kept.size() and moves are kept.size() minus the longest run, so with
  // the removes added kept.size() cancels out. For abcd to dxa, kept is 2, 0 and the sum is 3 + 2
  // - 1 = 4, the four operations listed above.
  return b.size() + removes - lis_length(kept) > kMaxDiffOps;
}

// Distinct keys from a small pool, so old and new lists share many keys.
rc::Gen<Keys> distinct_keys(std::uint64_t pool, std::size_t max_length) {
  // Repeats are dropped in a map over the raw vector, so lists that RapidCheck shrinks after a
  // failure are distinct as well. The result may be empty.
  return rc::gen::map(rc::gen::container<std::vector<std::uint64_t>>(
                          rc::gen::inRange<std::uint64_t>(0, pool)),
                      [max_length](std::vector<std::uint64_t> keys) {
                        Keys distinct;
                        std::unordered_set<std::uint64_t> seen;
                        for (auto key : keys)
                          if (distinct.size() < max_length && seen.insert(key).second)
                            distinct.push_back(key);
                        return distinct;
                      });
}

void check_diff_applies(const Keys& old_keys, const Keys& new_keys) {
  auto diff = list_diff(old_keys, new_keys);
  RC_CLASSIFY(std::holds_alternative<Reload>(diff), "reload");
  // Compares both ways: a reload where operations were due fails just as operations beyond the
  // bound do.
  RC_ASSERT(std::holds_alternative<Reload>(diff) == must_reload(old_keys, new_keys));
  if (std::holds_alternative<Reload>(diff)) return;
  ListOver list(old_keys);
  list.shown = new_keys;
  list.native.apply(std::get<std::vector<RowOp>>(diff));
  RC_ASSERT(list.native.keys() == new_keys);
  // Entries that survive are moved, never reinserted: every old key that is
  // still present keeps its slot.
  std::size_t survivors = 0;
  for (std::size_t i = 0; i < new_keys.size(); ++i) {
    auto survivor = list.native.survivors()[i];
    if (!survivor) continue;
    ++survivors;
    RC_ASSERT(*survivor == new_keys[i]);
  }
  std::size_t shared = 0;
  for (auto key : old_keys) shared += std::ranges::count(new_keys, key);
  // Matching keys alone would not show a row that was removed and inserted again. For abc to cab
  // that would leave 2 survivors against 3 shared keys.
  RC_ASSERT(survivors == shared);
}

RC_GTEST_PROP(ListDiffProperty, RowOpsTurnOldKeysIntoNewOnes, ()) {
  auto old_keys = *distinct_keys(40, 30);
  auto new_keys = *distinct_keys(40, 30);
  check_diff_applies(old_keys, new_keys);
}

RC_GTEST_PROP(ListDiffProperty, EditedLongListsReloadExactlyBeyondTheBound, ()) {
  // Long lists with one reversed stretch and a few edits: the estimated
  // changes fall on both sides of the bound.
  auto length = *rc::gen::inRange<std::size_t>(500, 800);
  auto old_keys = range_keys(0, length);
  auto new_keys = old_keys;
  auto start = *rc::gen::inRange<std::size_t>(0, length);
  // The upper end is exclusive, so the stretch may be empty or reach the end of the list.
  // Reversing s rows costs s - 1 moves, which puts long stretches beyond the bound before any
  // other edit.
  auto stretch = *rc::gen::inRange<std::size_t>(0, length - start + 1);
  std::reverse(new_keys.begin() + static_cast<std::ptrdiff_t>(start),
               new_keys.begin() + static_cast<std::ptrdiff_t>(start + stretch));
  auto removed = *rc::gen::inRange<std::size_t>(0, 40);
  // Cannot run below zero: the list has at least 500 keys and fewer than 40 are removed. The extra
  // keys start above 10'000 and differ from one another, so the keys stay distinct, as must_reload
  // requires.
  new_keys.resize(new_keys.size() - removed);
  for (auto extra = *rc::gen::inRange<std::uint64_t>(0, 40); extra > 0; --extra)
    new_keys.insert(new_keys.begin() + static_cast<std::ptrdiff_t>(extra % new_keys.size()),
                    10'000 + extra);
  if (*rc::gen::arbitrary<bool>()) {
    auto prefix = old_keys;
    // At least one key and fewer than all, so this pair takes the path for appended rows and not
    // the ones for equal or empty lists.
    prefix.resize(*rc::gen::inRange<std::size_t>(1, length));
    check_diff_applies(prefix, old_keys);
  }
  check_diff_applies(old_keys, new_keys);
}

// The diff step by step as the list's contract states it, with ordered
// maps and linear position searches: slow, and plain to check by eye.
RowDiff reference_diff(const Keys& a, const Keys& b) {
  const std::size_t n = a.size(), m = b.size();
  // Comes before the search for repeats, so equal lists give no operations even when a key occurs
  // twice in them.
  if (a == b) return std::vector<RowOp>{};
  if (n == 0 || m == 0) return Reload{};
  if (n < m && std::equal(a.begin(), a.end(), b.begin())) {
    // Looking at b is enough, because a is its beginning and a repeat in a is also one in b.
    if (m - n > kMaxDiffOps || std::set<std::uint64_t>(b.begin(), b.end()).size() != m) return Reload{};
    return std::vector<RowOp>(m - n, RowOp::insert(n));
  }
  std::map<std::uint64_t, std::size_t> new_index;
  for (std::size_t j = 0; j < m; ++j)
    if (!new_index.emplace(b[j], j).second) return Reload{};
  std::vector<RowOp> ops;
  std::vector<std::size_t> kept;
  std::set<std::uint64_t> seen;
  // Goes from the back so that each remove leaves the smaller indices valid. Inserting at the
  // front of kept restores the old order.
  for (std::size_t i = n; i-- > 0;) {
    if (!seen.insert(a[i]).second) return Reload{};
    if (auto found = new_index.find(a[i]); found == new_index.end())
      ops.push_back(RowOp::remove(i));
    else
      kept.insert(kept.begin(), found->second);
  }
  // Patience sorting, the predecessor of each entry the tail one length below.
  std::vector<std::size_t> tails, predecessor(kept.size(), SIZE_MAX);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::size_t count = 0;
    while (count < tails.size() && kept[tails[count]] < kept[i]) ++count;
    if (count > 0) predecessor[i] = tails[count - 1];
    if (count == tails.size()) tails.push_back(i); else tails[count] = i;
  }
  std::set<std::size_t> run;  // new indices on the run
  // Several runs can share the greatest length, and the choice shows in the operations. This one
  // ends in the smallest value: for abc to cba it keeps c and moves a and b. list_diff has to
  // choose alike for the exact comparison to hold.
  for (auto i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = predecessor[i]) run.insert(kept[i]);
  // At this point ops holds only the removes, so the sum is inserts plus moves plus removes.
  if (m + ops.size() - run.size() > kMaxDiffOps) return Reload{};
  std::set<std::size_t> kept_set(kept.begin(), kept.end());
  // Mirrors the native list after the removes, with rows named by their new index.
  std::vector<std::size_t> current = kept;
  auto position_of = [&](std::size_t target) {
    return static_cast<std::size_t>(std::ranges::find(current, target) - current.begin());
  };
  // Works from the last new row to the first, so row p + 1 is already in place and p goes right
  // before it. For the last row, position_of(m) finds nothing and returns the size, which is the
  // end of the list.
  for (std::size_t p = m; p-- > 0;) {
    if (run.contains(p)) continue;
    std::size_t from = 0;
    if (kept_set.contains(p)) {
      from = position_of(p);
      // The row is taken out before its target is looked up, because a move counts its target in
      // the list without that row.
      current.erase(current.begin() + static_cast<std::ptrdiff_t>(from));
    }
    std::size_t to = position_of(p + 1);
    current.insert(current.begin() + static_cast<std::ptrdiff_t>(to), p);
    if (!kept_set.contains(p))
      ops.push_back(RowOp::insert(to));
    else if (from != to)
      ops.push_back(RowOp::move(from, to));
  }
  return ops;
}

RC_GTEST_PROP(ListDiffProperty, MatchesTheStepByStepDiffExactly, ()) {
  // Distinct keys split into a start, a middle and an end that both lists
  // share; the new middle keeps some old middle keys, in order or not, and
  // adds fresh ones. Now and then a key repeats, across the ends included.
  auto keys = *distinct_keys(100, 40);
  auto cut = *rc::gen::inRange<std::size_t>(0, keys.size() + 1);
  auto cut_end = *rc::gen::inRange<std::size_t>(cut, keys.size() + 1);
  // Seeded from a generated value, so RapidCheck can replay a failing case together with its
  // random edits.
  std::mt19937_64 random(*rc::gen::arbitrary<std::uint64_t>());
  Keys old_keys = keys;
  Keys new_middle;
  for (auto i = cut; i < cut_end; ++i)
    if (random() % 4 != 0) new_middle.push_back(keys[i]);
  if (random() % 2 == 0) std::ranges::shuffle(new_middle, random);
  // Fresh keys start at 1000 and the shared ones stay below 100, so they cannot meet. Two fresh
  // keys can be equal, which is another way to a repeat.
  for (auto fresh = random() % 4; fresh > 0; --fresh)
    new_middle.insert(new_middle.begin() + static_cast<std::ptrdiff_t>(random() % (new_middle.size() + 1)),
                      1000 + random() % 100);
  auto repeat_into = [&](Keys& target, std::size_t from, std::size_t to) {
    // Acts about one time in five, and the check for empty keys avoids a remainder by zero. In
    // old_keys the added key is a repeat for certain; in new_keys it may instead bring back one
    // that was dropped from the middle.
    if (random() % 5 != 0 || keys.empty()) return;
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(from + random() % (to - from + 1)),
                  keys[random() % keys.size()]);
  };
  repeat_into(old_keys, cut, cut_end);
  Keys new_keys(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(cut));
  new_keys.insert(new_keys.end(), new_middle.begin(), new_middle.end());
  new_keys.insert(new_keys.end(), keys.begin() + static_cast<std::ptrdiff_t>(cut_end), keys.end());
  repeat_into(new_keys, cut, cut + new_middle.size());

  const auto expected = reference_diff(old_keys, new_keys);
  RC_CLASSIFY(std::holds_alternative<Reload>(expected), "reload");
  RC_ASSERT(list_diff(old_keys, new_keys) == expected);
  // The swapped call turns inserts into removes and also tries the case where the new list is the
  // shorter beginning of the old one.
  RC_ASSERT(list_diff(new_keys, old_keys) == reference_diff(new_keys, old_keys));
}

RC_GTEST_PROP(ListDiffProperty, LongEditedListsMatchTheStepByStepDiff, ()) {
  // Scattered removes, inserts and moves on lists longer than the bound.
  auto length = *rc::gen::inRange<std::size_t>(1, 900);
  auto old_keys = range_keys(0, length);
  auto new_keys = old_keys;
  std::mt19937_64 random(*rc::gen::arbitrary<std::uint64_t>());
  // Stops once the list is empty, since the next line takes a remainder by its size.
  for (auto edits = *rc::gen::inRange(0, 600); edits > 0 && !new_keys.empty(); --edits) {
    auto at = random() % new_keys.size();
    switch (random() % 3) {
      case 0: new_keys.erase(new_keys.begin() + static_cast<std::ptrdiff_t>(at)); break;
      // Draws from only 1000 values, so runs with many inserts tend to repeat a key and reload for
      // that reason, while runs with few edits mostly give operations.
      case 1: new_keys.insert(new_keys.begin() + static_cast<std::ptrdiff_t>(at), 10'000 + random() % 1000); break;
      default: std::swap(new_keys[at], new_keys[random() % new_keys.size()]);
    }
  }
  const auto expected = reference_diff(old_keys, new_keys);
  RC_CLASSIFY(std::holds_alternative<Reload>(expected), "reload");
  RC_ASSERT(list_diff(old_keys, new_keys) == expected);
  RC_ASSERT(list_diff(new_keys, old_keys) == reference_diff(new_keys, old_keys));
}

}  // namespace
}  // namespace orv_core::list

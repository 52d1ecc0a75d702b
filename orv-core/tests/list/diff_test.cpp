#include "orv/core/list/diff.hpp"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <numeric>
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
    driver.count = [keys] { return keys->size(); };
    driver.display_key = [keys](std::uint64_t i) { return (*keys)[i]; };
    return driver;
  }
  Keys shown;
  orv::testing::FakeNativeList native;
};

RowOp ins(std::uint64_t at) { return RowOp::insert(at); }
RowOp rm(std::uint64_t at) { return RowOp::remove(at); }
RowOp mv(std::uint64_t from, std::uint64_t to) { return RowOp::move(from, to); }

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
    ASSERT_TRUE(std::holds_alternative<std::vector<RowOp>>(diff)) << c.name;
    EXPECT_EQ(std::get<std::vector<RowOp>>(diff), c.ops) << c.name;
  }
}

TEST(ListDiff, ReloadsWhenTheChangeIsLargeOrAmbiguous) {
  auto long_prefix = range_keys(0, 2);
  auto appended_513 = range_keys(0, 515);
  auto appended_512 = range_keys(0, 514);
  struct Case {
    const char* name;
    Keys old_keys, new_keys;
    bool reload;
  };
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
      // Reversal keeps a run of one: 599 moves.
      {"reversed", range_keys(0, 600), [] { auto k = range_keys(0, 600); std::ranges::reverse(k); return k; }(), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::holds_alternative<Reload>(list_diff(c.old_keys, c.new_keys)), c.reload) << c.name;
}

// An independent longest-increasing-run length: quadratic, obviously right.
std::size_t lis_length(const std::vector<std::size_t>& values) {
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
  std::vector<std::size_t> kept;
  std::size_t removes = 0;
  for (auto key : a) {
    auto at = std::ranges::find(b, key);
    if (at == b.end())
      ++removes;
    else
      kept.push_back(static_cast<std::size_t>(at - b.begin()));
  }
  return b.size() + removes - lis_length(kept) > kMaxDiffOps;
}

// Distinct keys from a small pool, so old and new lists share many keys.
rc::Gen<Keys> distinct_keys(std::uint64_t pool, std::size_t max_length) {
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
  auto stretch = *rc::gen::inRange<std::size_t>(0, length - start + 1);
  std::reverse(new_keys.begin() + static_cast<std::ptrdiff_t>(start),
               new_keys.begin() + static_cast<std::ptrdiff_t>(start + stretch));
  auto removed = *rc::gen::inRange<std::size_t>(0, 40);
  new_keys.resize(new_keys.size() - removed);
  for (auto extra = *rc::gen::inRange<std::uint64_t>(0, 40); extra > 0; --extra)
    new_keys.insert(new_keys.begin() + static_cast<std::ptrdiff_t>(extra % new_keys.size()),
                    10'000 + extra);
  if (*rc::gen::arbitrary<bool>()) {
    auto prefix = old_keys;
    prefix.resize(*rc::gen::inRange<std::size_t>(1, length));
    check_diff_applies(prefix, old_keys);
  }
  check_diff_applies(old_keys, new_keys);
}

}  // namespace
}  // namespace orv_core::list

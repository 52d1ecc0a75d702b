/*
 * Checks the cache in front of the backend's text measurement: how key texts are composed, when
 * two measurements share an entry, when the cache empties and what happens without a backend
 * answer. The cache tests install a tree on a fresh thread and give the fake backend a measurer;
 * where hits matter, they are read from how often it was called. The measurer has to be set before
 * the first measurement, as nothing is stored without an answer.
 */
#include "orv/core/text/text_measure_cache.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orv/core/shell/tree_access.hpp"
#include "support/fresh_thread.hpp"
#include "support/shell_fixture.hpp"

namespace orv_core::text {
namespace {

using orv_core::testing::InstalledTree;
using orv_core::testing::on_fresh_thread;

TEST(TextCache, KeysSeparateEveryPartOfTheFont) {
  auto key = [](std::string_view text, double size, TextFont font) {
    std::string k;
    compose_text_key(k, text, size, font);
    return k;
  };
  // The key holds the bits of the size in hex, the weight, the style, the length of the family,
  // then family and text. Weight 3 appears as 400, and the default font's weight as 0.
  EXPECT_EQ(key("hi", 1.0, {"Segoe", 1, 3}), "3ff0000000000000:400:1:5:Segoehi");
  EXPECT_EQ(key("hi", 1.0, {}), "3ff0000000000000:0:0:0:hi");
  // Family and text join to abc on both sides; the family length, 2 against 1, is what keeps the
  // keys apart.
  EXPECT_NE(key("c", 12, {"ab", 0, 0}), key("bc", 12, {"a", 0, 0}));
  EXPECT_NE(key("x", 12, {"a", 0, 0}), key("x", 12, {"a", 0, 1}));
  EXPECT_NE(key("x", 12, {"a", 0, 0}), key("x", 12, {"a", 1, 0}));
  EXPECT_NE(key("x", 12, {}), key("x", std::nextafter(12.0, 13.0), {}));
}

// The composed key text is the yardstick: two measurements with equal key texts must ask the
// backend once, others twice. The cache may compare entries in another way as long as it agrees.
// 0.0 and -0.0 are equal as numbers but differ in their sign bit, so comparing sizes with == would
// go wrong here.
TEST(TextCache, MeasurementsShareAnEntryExactlyWhenTheirKeyTextsAreEqual) {
  struct Measurement {
    std::string_view text;
    double size;
    TextFont font;
  };
  struct Case {
    Measurement a, b;
  };
  const Case cases[] = {
      {{"hi", 12, {"Segoe", 1, 3}}, {"hi", 12, {"Segoe", 1, 3}}},
      {{"c", 12, {"ab", 0, 0}}, {"bc", 12, {"a", 0, 0}}},
      {{"x", 12, {"a", 0, 0}}, {"x", 12, {"a", 0, 1}}},
      {{"x", 12, {"a", 0, 0}}, {"x", 12, {"a", 1, 0}}},
      {{"x", 12, {"Segoe UI", 0, 0}}, {"x", 12, {"Consolas", 0, 0}}},  // same length
      {{"x", 12, {}}, {"x", 12, {""}}},  // no family is an empty one
      {{"x", 12, {}}, {"x", std::nextafter(12.0, 13.0), {}}},
      {{"x", 0.0, {}}, {"x", -0.0, {}}},
      {{"", 12, {}}, {"", 12, {}}},
  };
  for (const auto& [a, b] : cases) {
    // A case needs an empty cache, or an entry from an earlier one could turn its first miss into
    // a hit.
    on_fresh_thread([&] {
      InstalledTree t;
      int measured = 0;
      t.fake->text_measurer = [&](std::string_view, double) {
        ++measured;
        return std::optional(orv_spec::TextMetrics{});
      };
      measure_text_cached(a.text, a.size, a.font);
      measure_text_cached(b.text, b.size, b.font);
      std::string key_a, key_b;
      compose_text_key(key_a, a.text, a.size, a.font);
      compose_text_key(key_b, b.text, b.size, b.font);
      EXPECT_EQ(measured, key_a == key_b ? 1 : 2) << key_a << " / " << key_b;
    });
  }
}

TEST(TextCache, HitsSkipTheBackendAndTheCacheEmptiesWhenFull) {
  on_fresh_thread([] {
    InstalledTree t;
    int measured = 0;
    t.fake->text_measurer = [&](std::string_view text, double) {
      ++measured;
      orv_spec::TextMetrics m;
      m.ink_width = static_cast<double>(text.size());
      return std::optional(m);
    };
    EXPECT_EQ(measure_text_cached("abc", 12, {}).ink_width, 3);
    EXPECT_EQ(measure_text_cached("abc", 12, {}).ink_width, 3);
    EXPECT_EQ(measured, 1);
    // Starting at 1 adds one text fewer than the limit to the "abc" already held, which fills the
    // cache exactly.
    for (std::size_t i = 1; i < kTextCacheLimit; ++i) measure_text_cached(std::to_string(i), 12, {});
    EXPECT_EQ(text_cache_size(), kTextCacheLimit);
    // A new text on a full cache drops all the old entries before it is stored, so it is left
    // alone.
    measure_text_cached("one more", 12, {});
    EXPECT_EQ(text_cache_size(), 1u);
  });
}

// A few huge texts fill it as 512 labels would: it holds at most about a
// mebibyte of them, and one text above that alone.
TEST(TextCache, HugeTextsEmptyItBeforeItHoldsMoreThanItsBytes) {
  on_fresh_thread([] {
    InstalledTree t;
    t.fake->text_measurer = [](std::string_view, double) { return std::optional(orv_spec::TextMetrics{}); };
    const std::size_t quarter = kTextCacheByteLimit / 4;
    // Four distinct quarters reach the byte limit exactly and stay: the cache empties when a text
    // would go past the limit, not on reaching it.
    for (char c : {'a', 'b', 'c', 'd'}) measure_text_cached(std::string(quarter, c), 12, {});
    EXPECT_EQ(text_cache_size(), 4u);
    measure_text_cached("e", 12, {});
    EXPECT_EQ(text_cache_size(), 1u);
    // A text larger than the whole limit is still stored, alone, and the next new text clears it
    // out.
    measure_text_cached(std::string(kTextCacheByteLimit + 1, 'f'), 12, {});
    EXPECT_EQ(text_cache_size(), 1u);
    measure_text_cached("g", 12, {});
    EXPECT_EQ(text_cache_size(), 1u);
  });
}

// An estimate that was stored would keep answering after a backend becomes able to measure. The
// three calls reach it by different ways: no tree, a tree already in use, and a backend without a
// measurer.
TEST(TextCache, WithoutABackendAnswerTheEstimateIsNotCached) {
  on_fresh_thread([] {
    const orv_spec::TextMetrics estimate = orv_spec::estimate_text_metrics("abc", 10);
    EXPECT_EQ(measure_text_cached("abc", 10, {}), estimate);  // no tree
    InstalledTree t;
    shell::with_tree([&](tree::NodeOps&) {  // called from inside a tree operation
      EXPECT_EQ(measure_text_cached("abc", 10, {}), estimate);
    });
    EXPECT_EQ(measure_text_cached("abc", 10, {}), estimate);  // the backend has no answer
    EXPECT_EQ(text_cache_size(), 0u);
  });
}

}  // namespace
}  // namespace orv_core::text

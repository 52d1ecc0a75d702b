/*
 * Runs each sort helper on a small list whose order can be worked out by hand. The helpers sort in
 * place and reach the sort value through a caller's accessor, so plain numbers and local structs
 * serve as items. The inputs centre on ties, missing keys and NaN, where a plain comparison gives
 * no usable order.
 */
#include "orv/piece_map/view/orderings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "orv/testing/non_finite.hpp"

namespace {

using namespace orv_piece_map::view;
using orv::testing::kNaN;

struct Entry {
  std::string text;
  std::optional<std::string> link;
};

TEST(Orderings, TheDataCreditComesFirstAndOthersKeepTheirOrder) {
  std::vector<Entry> entries = {{"b", "https://x"}, {"osm", "https://terms"}, {"c", std::nullopt}, {"osm2", "https://terms"}};
  // The accessor returns a view into the entry's own string, so it must take the entry by
  // reference; a copy would die and leave the view dangling.
  sort_attribution_entries(entries, "https://terms", [](const Entry& e) -> std::optional<std::string_view> {
    return e.link ? std::optional<std::string_view>(*e.link) : std::nullopt;
  });
  std::vector<std::string> order;
  for (auto& e : entries) order.push_back(e.text);
  EXPECT_EQ(order, (std::vector<std::string>{"osm", "osm2", "b", "c"}));
}

struct Symbol {
  std::optional<double> key;
  int index;
};

TEST(Orderings, SymbolsWithKeysFirstNanLastAmongThemThenByIndex) {
  std::vector<Symbol> items = {{std::nullopt, 5}, {3, 0}, {kNaN, 1}, {1, 2}, {std::nullopt, 4}, {3, 3}};
  auto sorted = items;
  // Keys 1, 3, 3 give indices 2, 0, 3 with the tie settled by index; NaN follows as 1, then the
  // keyless 4 and 5.
  sort_symbol_items(sorted, false, [](const Symbol& s) { return s.key; }, [](const Symbol& s) { return s.index; });
  std::vector<int> order;
  for (auto& s : sorted) order.push_back(s.index);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1, 4, 5}));
  auto source = items;
  sort_symbol_items(source, true, [](const Symbol& s) { return s.key; }, [](const Symbol& s) { return s.index; });
  EXPECT_EQ(source.front().index, 5) << "source order leaves the items alone";
}

// NaN items keep their slots 1 and 4, while 3, 1, 2, 0 are sorted into the slots between them.
TEST(Orderings, NumbersSortAroundItemsWhoseKeyIsNan) {
  std::vector<double> keys = {3, kNaN, 1, 2, kNaN, 0};
  sort_by_number(keys, [](double k) { return k; });
  EXPECT_EQ(keys[0], 0);
  EXPECT_TRUE(std::isnan(keys[1]));
  EXPECT_EQ(keys[2], 1);
  EXPECT_EQ(keys[3], 2);
  EXPECT_TRUE(std::isnan(keys[4]));
  EXPECT_EQ(keys[5], 3);
}

TEST(Orderings, CacheEntriesByZoomDistanceAndStamp) {
  std::vector<int> zooms = {0, 7, 5, 6, 9};
  // The distance counts from whole zoom 6, not from 6.9, which would put 7 first. 7 and 5 tie at
  // distance 1.
  sort_by_zoom_distance(zooms, 6.9, [](int z) { return z; });
  EXPECT_EQ(zooms, (std::vector<int>{6, 7, 5, 9, 0}));
  std::vector<int> from_nan = {3, 0, 1};
  // With a NaN zoom the result is the order that distances from 0 would give.
  sort_by_zoom_distance(from_nan, kNaN, [](int z) { return z; });
  EXPECT_EQ(from_nan, (std::vector<int>{0, 1, 3}));
  std::vector<std::uint64_t> stamps = {9, 2, 5};
  sort_by_stamp(stamps, [](std::uint64_t s) { return s; });
  EXPECT_EQ(stamps, (std::vector<std::uint64_t>{2, 5, 9}));
  std::vector<int> groups = {3, 1, 2, 1};
  sort_raster_groups(groups, [](int z) { return z; });
  EXPECT_EQ(groups, (std::vector<int>{1, 1, 2, 3}));
}

}  // namespace

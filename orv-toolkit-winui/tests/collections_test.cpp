/*
 * Pins down the small list, text and number helpers used around the shim. The index helpers walk a
 * range and leave out what their predicates exclude, the list helpers split, parse, pick and join,
 * and the shim helpers convert strings and doubles to forms the shim can take. Most expectations
 * sit on an edge: empty input, a trailing separator, bad UTF-8, or a value at the end of its
 * range.
 */
#include "orv/toolkit_winui/collections.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orv/testing/scoped_env.hpp"
#include "orv/toolkit_winui/shim_text.hpp"

namespace orv_toolkit_winui {
namespace {

using ::testing::ElementsAre;

TEST(Collections, IndicesNotExcluded) {
  const IndexPredicate odd = [](std::uint64_t i) { return i == 1 || i == 3; };
  EXPECT_THAT(indices_not_excluded(0, 5, &odd, nullptr), ElementsAre(0, 2, 4));
  EXPECT_THAT(indices_not_excluded(0, 5, nullptr, nullptr), ElementsAre(0, 1, 2, 3, 4));
  std::vector<std::uint64_t> asked;
  const IndexPredicate first = [&](std::uint64_t i) { asked.push_back(10 + i); return false; };
  const IndexPredicate second = [&](std::uint64_t i) { asked.push_back(20 + i); return i == 0; };
  EXPECT_THAT(indices_not_excluded(0, 2, &first, &second), ElementsAre(1));
  // Index 0 is excluded by the second predicate, so the first is not asked about it. Index 1
  // passes both and is asked about twice, so predicates must tolerate repeated calls.
  EXPECT_THAT(asked, ElementsAre(20, 21, 11, 21, 11));  // the second predicate first
  EXPECT_THAT(indices_not_excluded_inclusive(3, 5, &odd, nullptr), ElementsAre(4, 5));
  EXPECT_TRUE(indices_not_excluded_inclusive(5, 3, nullptr, nullptr).empty());
  const auto top = std::numeric_limits<std::uint64_t>::max();
  // The last index is the largest 64-bit value, so stepping past it would wrap to 0 and never end.
  EXPECT_THAT(indices_not_excluded_inclusive(top, top, nullptr, nullptr), ElementsAre(top));
  EXPECT_THAT(indices_matching(2, 6, [](std::uint32_t i) { return i % 2 == 1; }), ElementsAre(3, 5));
}

TEST(Collections, RecordListOffersEveryPieceInOrder) {
  std::vector<std::string> offered;
  const std::function<std::optional<int>(std::string_view)> parse =
      [&](std::string_view piece) -> std::optional<int> {
    offered.emplace_back(piece);
    if (piece.empty()) return std::nullopt;
    return static_cast<int>(piece.size());
  };
  // The trailing separator yields a final empty piece. It is still offered to the parser, whose
  // nullopt leaves it out of the result.
  EXPECT_THAT(parse_record_list<int>("ab;c;", ";", parse), ElementsAre(2, 1));
  EXPECT_THAT(offered, ElementsAre("ab", "c", ""));
}

TEST(Collections, SplittingTexts) {
  EXPECT_THAT(split_text("a\n\nb", '\n'), ElementsAre("a", "", "b"));
  EXPECT_THAT(split_text("", '\n'), ElementsAre(""));
  using namespace std::string_view_literals;
  EXPECT_THAT(split_nul_list("x\0y\0"sv), ElementsAre("x", "y", ""));
  EXPECT_THAT(split_nul_list("no nul"sv), ElementsAre("no nul"));
  EXPECT_THAT(split_nul_list(""sv), ElementsAre(""));
  // A byte that is not valid UTF-8 becomes the replacement character, and the closing NUL adds an
  // empty entry.
  EXPECT_THAT(split_nul_list("\xff\0"sv), ElementsAre("\uFFFD", ""));
}

TEST(Collections, EnvironmentEntriesAndConcatenation) {
  orv::testing::ScopedEnv env;
  env.unset("ORV_IMAGE_ROOT").set("ORV_VECTOR_RASTER_ROOT", "/v");
  EXPECT_THAT(set_environment_values({"ORV_IMAGE_ROOT", "ORV_VECTOR_RASTER_ROOT"}), ElementsAre("/v"));
  // Position 7 lies past the three entries and is skipped.
  EXPECT_THAT(entries_at<std::string>({0, 7}, {"a", "b", "c"}), ElementsAre("a"));
  const auto joined = concat_mapped(std::vector<int>{1, 2}, std::vector<std::string>{"x"},
                                    [](int n) { return std::to_string(n); },
                                    [](const std::string& s) { return s + "!"; });
  EXPECT_THAT(joined, ElementsAre("1", "2", "x!"));
}

TEST(ShimText, TextsAndNumbersAcrossTheShim) {
  using namespace std::string_view_literals;
  // NULs are dropped, since a C string would end at the first one.
  EXPECT_EQ(to_shim_text("a\0b\0"sv), "ab");
  EXPECT_EQ(from_shim_text(nullptr), "");
  EXPECT_EQ(from_shim_text("ok\xc3"), "ok\uFFFD");
  EXPECT_EQ(join_lines({"a", "b"}), "a\nb");
  // Each pair fills two lines and an absent half leaves its line empty, so the lines are t, empty,
  // empty, u.
  EXPECT_EQ(join_pairs({{"t", std::nullopt}, {std::nullopt, "u"}}), "t\n\n\nu");
  struct Case {
    double value;
    std::int32_t shim;
  };
  // Out-of-range values and infinity saturate, NaN becomes 0, and fractions are cut toward zero.
  const Case kCases[] = {{1e12, 2147483647}, {-1e12, -2147483647 - 1}, {NAN, 0},
                         {12.9, 12},         {-12.9, -12},             {INFINITY, 2147483647}};
  for (auto [value, shim] : kCases) EXPECT_EQ(to_shim_int(value), shim) << value;
}

}  // namespace
}  // namespace orv_toolkit_winui

/*
 * Checks the rules that decide where a dragged row of a navigation list may land. Each rule is a
 * plain function over a layout and a policy that gives every key as fixed, sorted or movable, and
 * it returns either a result or the text of a refusal. Reordering reports an accepted move through
 * a callback, whereas regrouping returns the section and the row to land before.
 */
#include "orv/pieces/nav/rearrange_rules.hpp"

#include <gtest/gtest.h>

#include <set>

namespace orv_pieces::nav {
namespace {

// Rows: header(s1), A, B, header(s2), C.
NavSectionLayout two_sections() { return {{"A", "B", "C"}, {true, false, true}, {"s1", std::nullopt, "s2"}}; }

// Fixed wins when a key is in both sets, and a key in neither is movable.
RowPolicyFn policy(std::set<RouteKey> fixed = {}, std::set<RouteKey> sorted = {}) {
  return [fixed, sorted](const RouteKey& key) {
    if (fixed.contains(key)) return RowPolicy::Fixed;
    return sorted.contains(key) ? RowPolicy::Sorted : RowPolicy::Movable;
  };
}

TEST(ReorderRule, AcceptsMovesAcrossMovableRowsAndTellsTheApplication) {
  // Rows are counted with their headers. With starts {true, false, true} the rows are header 0, A
  // 1, B 2, header 3 and C 4, so a move from 1 to 4 crosses the header at 3. Without starts, A, B
  // and C are rows 0 to 2.
  struct Case {
    const char* what;
    std::vector<bool> starts;
    std::set<RouteKey> fixed;
    std::uint64_t from, to;
    ReorderOutcome outcome;
    std::vector<std::pair<RouteKey, RouteKey>> told;
  };
  const std::string fixed_text = "reorder denied: the row is fixed or the target is out of range";
  const std::string in_the_way = "reorder denied: a fixed row or a section header is in the way";
  const Case cases[] = {
      {"plain list", {}, {}, 0, 2, 2, {{"A", "C"}}},
      {"onto itself", {}, {}, 1, 1, 1, {}},
      {"a fixed row between", {}, {"B"}, 0, 2, std::unexpected(in_the_way), {}},
      {"a fixed source", {}, {"A"}, 0, 1, std::unexpected(fixed_text), {}},
      {"target past the end", {}, {}, 0, 3, std::unexpected(fixed_text), {}},
      {"a header between", {true, false, true}, {}, 1, 4, std::unexpected(in_the_way), {}},
      {"a header as source", {true, false, true}, {}, 0, 1, std::unexpected(fixed_text), {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<RouteKey, RouteKey>> told;
    // The callback's record is compared too, so that a refused move, or one onto itself, is seen
    // to tell the application nothing.
    const ReorderOutcome outcome =
        nav_reorder_rule({"A", "B", "C"}, c.starts, policy(c.fixed),
                         [&](const RouteKey& a, const RouteKey& b) { told.emplace_back(a, b); }, c.from, c.to);
    EXPECT_EQ(outcome, c.outcome) << c.what;
    EXPECT_EQ(told, c.told) << c.what;
  }
  // An empty list is refused before the null callback could be needed.
  EXPECT_EQ(nav_reorder_rule({}, {}, policy(), nullptr, 0, 0), ReorderOutcome(std::unexpected(fixed_text)));
}

TEST(RegroupRule, FindsTheSectionAndWhereTheRowLands) {
  using Move = std::optional<RegroupMove>;
  struct Case {
    const char* what;
    NavSectionLayout layout;
    std::set<RouteKey> fixed, sorted;
    std::uint64_t moved, target;
    RegroupOutcome outcome;
  };
  const auto refused = [](const char* text) { return RegroupOutcome(std::unexpected(std::string(text))); };
  // The first section has no header here, so A is row 0, B is 1, the header of s2 is 2 and C is 3.
  const NavSectionLayout top{{"A", "B", "C"}, {false, false, true}, {std::nullopt, std::nullopt, "s2"}};
  // The target counts rows as they stand once the moved row is taken out. Without B the first
  // layout reads header 0, A 1, header 2, C 3: target 1 lands before A, 2 is where B stood, 3
  // lands before C, and 4 is the end of s2, with no row to land before. An empty Move is accepted
  // but changes nothing, unlike a refusal.
  const Case cases[] = {
      {"to the end of the next section", two_sections(), {}, {}, 2, 4, Move(RegroupMove{"B", std::nullopt, "s2"})},
      {"before A in its own section", two_sections(), {}, {}, 2, 1, Move(RegroupMove{"B", "A", "s1"})},
      {"where it stands", two_sections(), {}, {}, 2, 2, Move()},
      {"under the second header", two_sections(), {}, {}, 2, 3, Move(RegroupMove{"B", "C", "s2"})},
      {"into the untitled top section", top, {}, {}, 3, 0, Move(RegroupMove{"C", "A", std::nullopt})},
      {"above the first header", two_sections(), {}, {}, 4, 0,
       refused("regroup denied: no section above the first header")},
      {"a header moved", two_sections(), {}, {}, 0, 2,
       refused("regroup denied: the row is a section header or out of range")},
      {"a target past the end", two_sections(), {}, {}, 1, 5, refused("regroup denied: the target is out of range")},
      {"a fixed row moved", two_sections(), {"B"}, {}, 2, 4, refused("regroup denied: the row is fixed or out of range")},
      {"a fixed row holds the section", two_sections(), {"C"}, {}, 2, 4,
       refused("regroup denied: a fixed row holds that section")},
      {"sorted inside its own section", two_sections(), {}, {"B"}, 2, 2,
       refused("regroup denied: the row keeps its section's sorted order")},
      {"sorted into another section", two_sections(), {}, {"B"}, 2, 4, Move(RegroupMove{"B", std::nullopt, "s2"})},
      {"nothing to move", {}, {}, {}, 0, 0, refused("regroup denied: the row is a section header or out of range")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nav_regroup_row(c.layout, policy(c.fixed, c.sorted), c.moved, c.target), c.outcome) << c.what;
}

TEST(RegroupRule, TheTargetCheckRefusesStartsAndLandingsOutsideTheSection) {
  const NavSectionLayout layout = two_sections();
  // These numbers count items without headers: the moved item, the item that starts the section,
  // and the item to land before. B, item 1, starts no section.
  EXPECT_EQ(nav_regroup_target_check(layout, policy(), 0, 1, std::nullopt),
            RegroupOutcome(std::unexpected(std::string("regroup denied: no section starts at that row"))));
  // Item 2 is C, which belongs to s2, while the section starting at item 0 holds A and B.
  EXPECT_EQ(nav_regroup_target_check(layout, policy(), 1, 0, 2),
            RegroupOutcome(std::unexpected(std::string("regroup denied: the row it lands before is not in that section"))));
  EXPECT_EQ(nav_regroup_target_check(layout, policy(), 1, 0, 1),
            RegroupOutcome(std::unexpected(std::string("regroup denied: the row it lands before is not in that section"))))
      << "a row never lands before itself";
}

}  // namespace
}  // namespace orv_pieces::nav

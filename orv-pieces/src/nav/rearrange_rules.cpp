/*
 * Decides whether a dragged row may go where it was dropped, and what that changes. Displayed rows
 * include section headers, so both row rules first number the rows and translate them to
 * destination indices. Reordering reports the two routes to a callback; regrouping finds the new
 * section and the row that will follow, then leaves the verdict to nav_regroup_target_check, which
 * knows destination indices only. The lists passed in stay unchanged, and a refusal comes back as
 * text in the error.
 */
#include "orv/pieces/nav/rearrange_rules.hpp"

#include <algorithm>

namespace orv_pieces::nav {

namespace {

constexpr const char* kReorderFixed = "reorder denied: the row is fixed or the target is out of range";
constexpr const char* kReorderInTheWay = "reorder denied: a fixed row or a section header is in the way";
constexpr const char* kRegroupHeader = "regroup denied: the row is a section header or out of range";
constexpr const char* kRegroupTarget = "regroup denied: the target is out of range";
constexpr const char* kRegroupAboveFirst = "regroup denied: no section above the first header";
constexpr const char* kRegroupFixed = "regroup denied: the row is fixed or out of range";
constexpr const char* kRegroupNoSection = "regroup denied: no section starts at that row";
constexpr const char* kRegroupOutside = "regroup denied: the row it lands before is not in that section";
constexpr const char* kRegroupFixedSection = "regroup denied: a fixed row holds that section";
constexpr const char* kRegroupSorted = "regroup denied: the row keeps its section's sorted order";

// One displayed row: a section header, or the row of a destination.
struct Row {
  bool header;
  std::size_t destination;  // the header's: the destination that follows it
};

// An index past the end counts as no start, so the flags may be shorter than the routes.
bool starts_at(const std::vector<bool>& starts, std::size_t i) { return i < starts.size() && starts[i]; }

// Three destinations with starts {true, false, true} give five rows: header, 0, 1, header, 2.
std::vector<Row> number_rows(std::size_t destinations, const std::vector<bool>& starts) {
  std::vector<Row> rows;
  rows.reserve(destinations);
  for (std::size_t i = 0; i < destinations; ++i) {
    if (starts_at(starts, i)) rows.push_back({true, i});
    rows.push_back({false, i});
  }
  return rows;
}

RegroupOutcome refuse(const char* text) { return std::unexpected(std::string(text)); }

}  // namespace

ReorderOutcome nav_reorder_rule(const std::vector<RouteKey>& routes, const std::vector<bool>& starts,
                                const RowPolicyFn& policy,
                                const std::function<void(const RouteKey&, const RouteKey&)>& on_reorder,
                                std::uint64_t source_row, std::uint64_t target_row) {
  const std::vector<Row> rows = number_rows(routes.size(), starts);
  const auto movable = [&](const Row& row) {
    return !row.header && policy(routes[row.destination]) != RowPolicy::Fixed;
  };
  // The range test on the source must come before the row is looked up.
  if (source_row >= rows.size() || !movable(rows[source_row]) || target_row >= rows.size())
    return std::unexpected(std::string(kReorderFixed));
  const std::uint64_t low = std::min(source_row, target_row);
  const std::uint64_t high = std::max(source_row, target_row);
  // Both ends and every row between must be movable, so a reorder never crosses a header. In the
  // five-row example above, row 1 to row 4 fails at header row 3, while row 1 to row 2 reports
  // routes 0 and 1.
  for (std::uint64_t row = low; row <= high; ++row)
    if (!movable(rows[row])) return std::unexpected(std::string(kReorderInTheWay));
  const std::size_t from = rows[source_row].destination;
  const std::size_t to = rows[target_row].destination;
  // A row dropped on itself succeeds without calling back.
  if (from != to && on_reorder) on_reorder(routes[from], routes[to]);
  return target_row;
}

// Again with those five rows, moving row 1 to row 3 gives the order 0, 2, 3, 1, 4. The nearest
// header above is old row 3, so the section starts at destination 2, and the row lands before
// destination 2.
RegroupOutcome nav_regroup_row(const NavSectionLayout& layout, const RowPolicyFn& policy,
                               std::uint64_t moved_row, std::uint64_t target_row) {
  const std::vector<Row> rows = number_rows(layout.routes.size(), layout.starts);
  if (moved_row >= rows.size() || rows[moved_row].header) return refuse(kRegroupHeader);
  if (target_row >= rows.size()) return refuse(kRegroupTarget);

  // The order after the move, as old row indices.
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i != moved_row) order.push_back(i);
  const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(target_row, order.size()));
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), moved_row);

  // The nearest header above the moved row opens the section it joins.
  std::optional<std::size_t> section_start;
  // Counts from at - 1 down to 0; testing before the decrement keeps the unsigned index from
  // wrapping when at is 0.
  for (std::size_t i = at; i-- > 0;) {
    if (rows[order[i]].header) {
      section_start = rows[order[i]].destination;
      break;
    }
  }
  if (!section_start) {
    // Row 0 exists, since moved_row passed the range test. If it is a header, no section lies
    // above it for the row to join.
    if (rows[0].header) return refuse(kRegroupAboveFirst);
    section_start = 0;  // the untitled top section
  }
  std::optional<std::uint64_t> lands_before;
  // Left empty when a header or the end of the list comes next, which means the row goes last in
  // its section.
  if (at + 1 < order.size() && !rows[order[at + 1]].header) lands_before = rows[order[at + 1]].destination;
  return nav_regroup_target_check(layout, policy, rows[moved_row].destination, *section_start,
                                  lands_before);
}

RegroupOutcome nav_regroup_target_check(const NavSectionLayout& layout, const RowPolicyFn& policy,
                                        std::uint64_t moved, std::uint64_t section_start,
                                        std::optional<std::uint64_t> lands_before) {
  const std::uint64_t n = layout.routes.size();
  const auto policy_of = [&](std::uint64_t i) { return policy(layout.routes[i]); };
  const auto starts = [&](std::uint64_t i) { return starts_at(layout.starts, i); };
  // The range test comes first because policy_of indexes the routes.
  if (moved >= n || policy_of(moved) == RowPolicy::Fixed) return refuse(kRegroupFixed);
  // Index 0 opens a section even without a header: the untitled top one.
  if (section_start >= n || (section_start != 0 && !starts(section_start)))
    return refuse(kRegroupNoSection);
  // The section covers section_start up to, but not including, end.
  std::uint64_t end = section_start + 1;
  while (end < n && !starts(end)) ++end;
  if (lands_before && (*lands_before == moved || *lands_before < section_start || *lands_before >= end))
    return refuse(kRegroupOutside);
  // One fixed row anywhere in the target section closes the whole section to the move.
  for (std::uint64_t i = section_start; i < end; ++i)
    if (policy_of(i) == RowPolicy::Fixed) return refuse(kRegroupFixedSection);

  // Finds the section the row is in now; without a start at index 1 or above, that is the one at
  // 0.
  std::uint64_t current_start = 0;
  for (std::uint64_t s = moved; s >= 1; --s) {
    if (starts(s)) {
      current_start = s;
      break;
    }
  }
  if (current_start == section_start) {
    // A sorted row cannot be placed by hand within its own section, but it may join another one.
    if (policy_of(moved) == RowPolicy::Sorted) return refuse(kRegroupSorted);
    // Landing before its present successor, or last when already last, changes nothing. In a
    // section of 0 to 2, moving 1 to land before 2 succeeds with an empty optional rather than a
    // refusal.
    const bool stays = (moved + 1 < end && lands_before == moved + 1) || (moved + 1 == end && !lands_before);
    if (stays) return std::optional<RegroupMove>();
  }
  RegroupMove move{layout.routes[moved], std::nullopt, std::nullopt};
  // An empty before means the end of the section; the section id also stays empty when there is no
  // header or no id for it.
  if (lands_before) move.before = layout.routes[*lands_before];
  if (starts(section_start) && section_start < layout.section_ids.size())
    move.section = layout.section_ids[section_start];
  return std::optional<RegroupMove>(std::move(move));
}

}  // namespace orv_pieces::nav

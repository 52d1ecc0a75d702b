#pragma once
// Whether the user may move a sidebar destination, and what the application
// is told when the move is allowed. Two kinds of move: a reorder moves a row
// to another row of the same list; a regroup moves a destination into a
// section, before one of its destinations or at its end. The rules are pure
// functions of the section layout, the application's row policy and the two
// rows; refusals are values carrying the text the caller reports.
//
// Rows are numbered in display order: a destination that starts a section
// brings a header row just before its own row.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv_pieces::nav {

// A route as the navigation keeps it: its path text.
using RouteKey = std::string;

enum class RowPolicy : std::uint8_t { Fixed = 0, Movable = 1, Sorted = 2 };
using RowPolicyFn = std::function<RowPolicy(const RouteKey&)>;

struct NavSectionLayout {
  std::vector<RouteKey> routes;
  std::vector<bool> starts;  // a missing flag counts as false
  std::vector<std::optional<std::string>> section_ids;
};

struct RegroupMove {
  RouteKey route;
  std::optional<RouteKey> before;      // none: last of the target section
  std::optional<std::string> section;  // none: the top section or one without id
  friend bool operator==(const RegroupMove&, const RegroupMove&) = default;
};

// The application's rearranging rules: which rows may move, and what to do
// with an accepted move.
struct NavReorderRules {
  RowPolicyFn policy;
  std::function<void(const RouteKey& source, const RouteKey& target)> on_reorder;
};
struct NavRegroupRules {
  RowPolicyFn policy;
  std::function<void(const RegroupMove& move)> on_regroup;
};
using NavEditRules = std::variant<NavReorderRules, NavRegroupRules>;

// A refusal text, or the move to make; an empty move leaves everything as it is.
using RegroupOutcome = std::expected<std::optional<RegroupMove>, std::string>;
// The accepted target row, or a refusal text.
using ReorderOutcome = std::expected<std::uint64_t, std::string>;

// Calls `on_reorder` with the two routes when it accepts a move between two
// different destinations.
ReorderOutcome nav_reorder_rule(const std::vector<RouteKey>& routes, const std::vector<bool>& starts,
                                const RowPolicyFn& policy,
                                const std::function<void(const RouteKey&, const RouteKey&)>& on_reorder,
                                std::uint64_t source_row, std::uint64_t target_row);

RegroupOutcome nav_regroup_row(const NavSectionLayout& layout, const RowPolicyFn& policy,
                               std::uint64_t moved_row, std::uint64_t target_row);

// `moved`, `section_start` and `lands_before` are destination indices.
RegroupOutcome nav_regroup_target_check(const NavSectionLayout& layout, const RowPolicyFn& policy,
                                        std::uint64_t moved, std::uint64_t section_start,
                                        std::optional<std::uint64_t> lands_before);

}  // namespace orv_pieces::nav

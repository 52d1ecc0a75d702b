#pragma once
// The row diff: the changes that turn a native list's display keys into new
// ones, or a reload when the change is large or ambiguous.

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "orv/core/list/row_op.hpp"

namespace orv_core::list {

// Beyond this many appended rows or estimated changes a reload is cheaper
// than the native list's change animation, and it bounds the diff's work
// beyond reading the keys.
inline constexpr std::size_t kMaxDiffOps = 512;

struct Reload {
  friend bool operator==(Reload, Reload) = default;
};
using RowDiff = std::variant<std::vector<RowOp>, Reload>;

// Removes first (descending positions), then moves and inserts placing the
// new keys from last to first around a longest run of entries kept in
// order. Duplicate keys, an empty side, more than kMaxDiffOps appended rows
// or estimated changes: reload. One hash per old key; beyond that the work
// grows with the blocks of entries kept in order, which the bound keeps
// near the number of changes.
RowDiff list_diff(std::span<const std::uint64_t> old_keys, std::span<const std::uint64_t> new_keys);

}  // namespace orv_core::list

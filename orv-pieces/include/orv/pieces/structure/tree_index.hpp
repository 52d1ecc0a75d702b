#pragma once
// A hierarchy kept as a flat list of rows that name their parents, indexed
// by row key: positions, parents, children in row order and the roots.
// Parent data comes from the application and may be inconsistent: a parent
// that names no row makes a root, and rows caught in a cycle reach no root.
// Every walk over the index is bounded by the row count, so such data ends
// a walk instead of hanging the UI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv_pieces::structure {

struct RowParent {
  bool has_parent = false;
  std::uint64_t key = 0;
  friend bool operator==(const RowParent&, const RowParent&) = default;
};

class TreeIndex {
 public:
  TreeIndex() = default;
  // `parents[i]` is the row key row i names as its parent, if any.
  TreeIndex(std::vector<std::uint64_t> keys, const std::vector<std::optional<std::uint64_t>>& parents);

  const std::vector<std::uint64_t>& keys() const { return keys_; }
  std::uint64_t count() const { return keys_.size(); }
  bool contains(std::uint64_t key) const { return positions_.contains(key); }
  // The row's position (the later one for a duplicated key).
  std::optional<std::uint64_t> position(std::uint64_t key) const;
  std::optional<RowParent> parent(std::uint64_t key) const;
  // The children of `parent`, or the roots; empty for a parent not indexed.
  const std::vector<std::uint64_t>& children(RowParent parent) const;
  const std::vector<std::uint64_t>& roots() const { return roots_; }

  // The ancestors of `key`, nearest first; none when the walk up finds no
  // root within the row count (a cycle).
  std::optional<std::vector<std::uint64_t>> ancestors(std::uint64_t key) const;
  // Whether `row` is `ancestor` or lies under it; true too when the walk
  // up from `row` loops, so that a move there is refused.
  bool within(std::uint64_t row, std::uint64_t ancestor) const;
  // The rows a tree shows, (key, depth) in display order: the roots and,
  // under each expanded row, its children. A duplicated key is listed at each
  // place it holds but opens only once, so the list stays finite.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> visible(
      const std::function<bool(std::uint64_t)>& expanded) const;
  // Depth (the number of ancestors), then position: parents come first.
  bool shown_before(std::uint64_t a, std::uint64_t b) const;

 private:
  std::vector<std::uint64_t> keys_;
  std::unordered_map<std::uint64_t, std::uint64_t> positions_;
  std::unordered_map<std::uint64_t, RowParent> parents_;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children_;
  std::vector<std::uint64_t> roots_;
  std::unordered_map<std::uint64_t, std::uint64_t> depths_;  // the row count for rows in a cycle
};

}  // namespace orv_pieces::structure

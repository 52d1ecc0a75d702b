#include "orv/pieces/structure/tree_index.hpp"

namespace orv_pieces::structure {

TreeIndex::TreeIndex(std::vector<std::uint64_t> keys,
                     const std::vector<std::optional<std::uint64_t>>& parents)
    : keys_(std::move(keys)) {
  const std::unordered_set<std::uint64_t> seen(keys_.begin(), keys_.end());
  for (std::uint64_t i = 0; i < keys_.size(); ++i) {
    const std::uint64_t key = keys_[i];
    const std::optional<std::uint64_t> named = i < parents.size() ? parents[i] : std::nullopt;
    const RowParent parent = named && seen.contains(*named) ? RowParent{true, *named} : RowParent{};
    parents_[key] = parent;
    positions_[key] = i;
    (parent.has_parent ? children_[parent.key] : roots_).push_back(key);
  }
  // Each row's depth, from one walk up per row that stops at a row already
  // measured, so a deep chain costs its length rather than its square. Rows
  // that reach no root (a cycle, or a path into one) take the row count,
  // which no real depth reaches.
  const std::uint64_t unrooted = keys_.size();
  std::vector<std::uint64_t> path;
  std::unordered_set<std::uint64_t> on_path;
  for (const std::uint64_t start : keys_) {
    // (Emptied row by row: clearing a set costs its buckets, not its rows.)
    for (const std::uint64_t row : path) on_path.erase(row);
    path.clear();
    std::uint64_t top = unrooted;  // the depth of the path's last row
    for (std::uint64_t at = start;;) {
      if (const auto known = depths_.find(at); known != depths_.end()) {
        top = known->second == unrooted ? unrooted : known->second + 1;
        break;
      }
      if (!on_path.insert(at).second) break;  // a cycle
      path.push_back(at);
      const RowParent up = parents_.at(at);
      if (!up.has_parent) {
        top = 0;
        break;
      }
      at = up.key;
    }
    // Down the path from its last row, each row is one deeper.
    std::uint64_t depth = top;
    for (auto row = path.rbegin(); row != path.rend(); ++row, depth += depth != unrooted)
      depths_.emplace(*row, depth);
  }
}

std::optional<std::uint64_t> TreeIndex::position(std::uint64_t key) const {
  const auto found = positions_.find(key);
  if (found == positions_.end()) return std::nullopt;
  return found->second;
}

std::optional<RowParent> TreeIndex::parent(std::uint64_t key) const {
  const auto found = parents_.find(key);
  if (found == parents_.end()) return std::nullopt;
  return found->second;
}

const std::vector<std::uint64_t>& TreeIndex::children(RowParent parent) const {
  static const std::vector<std::uint64_t> none;
  if (!parent.has_parent) return roots_;
  const auto found = children_.find(parent.key);
  return found == children_.end() ? none : found->second;
}

std::optional<std::vector<std::uint64_t>> TreeIndex::ancestors(std::uint64_t key) const {
  std::vector<std::uint64_t> out;
  for (std::optional<RowParent> up = parent(key); up && up->has_parent; up = parent(up->key)) {
    if (out.size() >= keys_.size()) return std::nullopt;
    out.push_back(up->key);
  }
  return out;
}

bool TreeIndex::within(std::uint64_t row, std::uint64_t ancestor) const {
  std::uint64_t steps = 0;
  for (std::optional<std::uint64_t> at = row; at;) {
    if (*at == ancestor || steps++ > keys_.size()) return true;
    const std::optional<RowParent> up = parent(*at);
    at = up && up->has_parent ? std::optional(up->key) : std::nullopt;
  }
  return false;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> TreeIndex::visible(
    const std::function<bool(std::uint64_t)>& expanded) const {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  std::unordered_set<std::uint64_t> opened;
  // Depth first with an explicit stack of (children, next child, depth).
  struct Level {
    const std::vector<std::uint64_t>* rows;
    std::size_t next;
    std::uint64_t depth;
  };
  std::vector<Level> stack{{&roots_, 0, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.rows->size()) {
      stack.pop_back();
      continue;
    }
    const std::uint64_t key = (*level.rows)[level.next++];
    const std::uint64_t depth = level.depth;
    out.emplace_back(key, depth);
    // A duplicated key can make a row its own descendant; it opens once.
    if (expanded(key) && opened.insert(key).second)
      stack.push_back({&children({true, key}), 0, depth + 1});
  }
  return out;
}

bool TreeIndex::shown_before(std::uint64_t a, std::uint64_t b) const {
  auto depth = [&](std::uint64_t key) -> std::uint64_t {
    const auto found = depths_.find(key);
    return found == depths_.end() ? 0 : found->second;
  };
  const auto depth_a = depth(a), depth_b = depth(b);
  if (depth_a != depth_b) return depth_a < depth_b;
  return position(a).value_or(0) < position(b).value_or(0);
}

}  // namespace orv_pieces::structure

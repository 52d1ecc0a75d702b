#include "orv/core/list/diff.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orv_core::list {
namespace {

constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

bool all_distinct(std::span<const std::uint64_t> keys) {
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(keys.size());
  for (auto key : keys)
    if (!seen.insert(key).second) return false;
  return true;
}

// Marks the entries of a longest strictly increasing run of `values`
// (patience sorting: tails by length, predecessors to read the run back).
std::vector<bool> longest_increasing_run(const std::vector<std::size_t>& values) {
  std::vector<std::size_t> tails;  // index into values of the tail of each run length
  std::vector<std::size_t> predecessor(values.size(), kAbsent);
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto below = std::partition_point(tails.begin(), tails.end(),
                                      [&](std::size_t t) { return values[t] < values[i]; });
    auto count = static_cast<std::size_t>(below - tails.begin());
    if (count > 0) predecessor[i] = tails[count - 1];
    if (count == tails.size())
      tails.push_back(i);
    else
      tails[count] = i;
  }
  std::vector<bool> on_run(values.size(), false);
  for (auto i = tails.empty() ? kAbsent : tails.back(); i != kAbsent; i = predecessor[i])
    on_run[i] = true;
  return on_run;
}

// Position in `current` of the entry for new index `target`, or the end
// when `target` is one past the last new index.
std::size_t position_of(const std::vector<std::size_t>& current, std::size_t target) {
  return static_cast<std::size_t>(std::find(current.begin(), current.end(), target) -
                                  current.begin());
}

}  // namespace

RowDiff list_diff(std::span<const std::uint64_t> old_keys, std::span<const std::uint64_t> new_keys) {
  const std::size_t n = old_keys.size();
  const std::size_t m = new_keys.size();
  if (std::ranges::equal(old_keys, new_keys)) return std::vector<RowOp>{};
  if (n == 0 || m == 0) return Reload{};

  if (n < m && std::ranges::equal(old_keys, new_keys.first(n))) {
    if (m - n > kMaxDiffOps || !all_distinct(new_keys)) return Reload{};
    return std::vector<RowOp>(m - n, RowOp::insert(n));
  }

  std::unordered_map<std::uint64_t, std::size_t> new_index;
  new_index.reserve(m);
  for (std::size_t j = 0; j < m; ++j)
    if (!new_index.emplace(new_keys[j], j).second) return Reload{};

  std::vector<RowOp> ops;
  std::vector<std::size_t> kept;  // new indices of the kept entries, in old order (reversed first)
  kept.reserve(std::min(n, m));
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(n);
  for (std::size_t i = n; i-- > 0;) {
    if (!seen.insert(old_keys[i]).second) return Reload{};
    auto found = new_index.find(old_keys[i]);
    if (found == new_index.end())
      ops.push_back(RowOp::remove(i));
    else
      kept.push_back(found->second);
  }
  std::ranges::reverse(kept);
  const std::size_t removes = ops.size();

  auto on_run = longest_increasing_run(kept);
  const auto run_length = static_cast<std::size_t>(std::ranges::count(on_run, true));
  if (m + removes - run_length > kMaxDiffOps) return Reload{};

  // Which new indices are kept, and which of those stay on the run.
  enum : std::uint8_t { New, Moved, Stays };
  std::vector<std::uint8_t> role(m, New);
  for (std::size_t k = 0; k < kept.size(); ++k) role[kept[k]] = on_run[k] ? Stays : Moved;

  std::vector<std::size_t> current = std::move(kept);
  for (std::size_t p = m; p-- > 0;) {
    if (role[p] == Stays) continue;
    if (role[p] == Moved) {
      auto from = position_of(current, p);
      if (from == current.size()) return Reload{};
      current.erase(current.begin() + static_cast<std::ptrdiff_t>(from));
      auto to = position_of(current, p + 1);
      current.insert(current.begin() + static_cast<std::ptrdiff_t>(to), p);
      if (from != to) ops.push_back(RowOp::move(from, to));
    } else {
      auto at = position_of(current, p + 1);
      current.insert(current.begin() + static_cast<std::ptrdiff_t>(at), p);
      ops.push_back(RowOp::insert(at));
    }
  }
  return ops;
}

}  // namespace orv_core::list

#include "orv/core/list/diff.hpp"

#include <algorithm>

#include "key_index.hpp"

namespace orv_core::list {
namespace {

constexpr std::uint32_t kAbsent = KeyIndex::kAbsent;

// Counts of present slots before a slot, as slots fill and empty
// (a Fenwick tree over 0/1 marks).
class PresentSlots {
 public:
  // `present[i]` says whether slot i starts filled.
  void reset(const std::vector<std::uint8_t>& present) {
    counts_.assign(present.begin(), present.end());
    const std::size_t size = counts_.size();
    for (std::size_t i = 0; i < size; ++i)
      if (const std::size_t parent = i | (i + 1); parent < size) counts_[parent] += counts_[i];
  }
  std::uint32_t before(std::uint32_t slot) const {
    std::uint32_t count = 0;
    for (std::uint32_t i = slot; i > 0; i &= i - 1) count += counts_[i - 1];
    return count;
  }
  void fill(std::uint32_t slot) { add(slot, 1); }
  void empty(std::uint32_t slot) { add(slot, UINT32_MAX); }

 private:
  void add(std::uint32_t slot, std::uint32_t delta) {  // delta wraps for -1
    for (std::size_t i = slot; i < counts_.size(); i |= i + 1) counts_[i] += delta;
  }
  std::vector<std::uint32_t> counts_;
};

// Kept between calls so that a diff allocates nothing once its buffers have
// grown to the lists it sees.
struct Scratch {
  KeyIndex old_index;    // old key -> its position
  KeyIndex fresh;        // new keys absent from the old ones
  std::vector<std::uint32_t> new_of_old;  // changed stretch: old position -> new index
  std::vector<std::uint32_t> kept;        // new indices of the kept entries, in old order
  std::vector<std::uint32_t> tails, predecessor;
  std::vector<std::uint8_t> on_run, role, present;
  std::vector<std::uint32_t> old_slot, placed_slot;
  PresentSlots slots;
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

// Marks the entries of a longest strictly increasing run of `values`
// (patience sorting: tails by length, predecessors to read the run back);
// answers its length.
std::size_t longest_increasing_run(const std::vector<std::uint32_t>& values, Scratch& s) {
  auto& tails = s.tails;  // index into values of the tail of each run length
  auto& predecessor = s.predecessor;
  tails.clear();
  predecessor.assign(values.size(), kAbsent);
  for (std::uint32_t i = 0; i < values.size(); ++i) {
    // Mostly kept lists keep most entries in order: extending the longest
    // run is the common case and needs no search.
    std::size_t count = tails.size();
    if (!tails.empty() && values[tails.back()] >= values[i])
      count = static_cast<std::size_t>(
          std::partition_point(tails.begin(), tails.end(),
                               [&](std::uint32_t t) { return values[t] < values[i]; }) -
          tails.begin());
    if (count > 0) predecessor[i] = tails[count - 1];
    if (count == tails.size())
      tails.push_back(i);
    else
      tails[count] = i;
  }
  s.on_run.assign(values.size(), 0);
  for (auto i = tails.empty() ? kAbsent : tails.back(); i != kAbsent; i = predecessor[i])
    s.on_run[i] = 1;
  return tails.size();
}

}  // namespace

RowDiff list_diff(std::span<const std::uint64_t> old_keys, std::span<const std::uint64_t> new_keys) {
  const std::size_t n = old_keys.size();
  const std::size_t m = new_keys.size();
  if (std::ranges::equal(old_keys, new_keys)) return std::vector<RowOp>{};
  if (n == 0 || m == 0) return Reload{};
  // Positions are 32-bit here; no native list comes near that many entries.
  if (n >= kAbsent || m >= kAbsent) return Reload{};
  if (n < m && m - n > kMaxDiffOps && std::ranges::equal(old_keys, new_keys.first(n)))
    return Reload{};  // a long append

  // Entries equal at both ends stay where they are; only the stretch
  // between them changes. Every key still counts for distinctness.
  std::size_t head = 0;
  while (head < std::min(n, m) && old_keys[head] == new_keys[head]) ++head;
  std::size_t tail = 0;
  while (tail < std::min(n, m) - head && old_keys[n - 1 - tail] == new_keys[m - 1 - tail]) ++tail;
  const std::size_t old_end = n - tail;  // old stretch [head, old_end)
  const std::size_t new_count = m - head - tail;

  Scratch& s = scratch();
  s.old_index.reset(n);
  for (std::uint32_t i = 0; i < n; ++i)
    if (!s.old_index.emplace(old_keys[i], i).inserted) return Reload{};

  // Where each new key of the stretch was. A new key equal to an old one
  // outside the stretch repeats a key kept at the ends.
  s.new_of_old.assign(old_end - head, kAbsent);
  s.fresh.reset(std::min(new_count, kMaxDiffOps + 1));
  std::size_t inserts = 0;
  for (std::size_t j = head; j < head + new_count; ++j) {
    const std::uint32_t at = s.old_index.find(new_keys[j]);
    const auto stretch_new = static_cast<std::uint32_t>(j - head);
    if (at == kAbsent) {
      // Every fresh key is an insert: past the bound the answer is a
      // reload whatever else is found.
      if (++inserts > kMaxDiffOps) return Reload{};
      if (!s.fresh.emplace(new_keys[j], stretch_new).inserted) return Reload{};
    } else if (at < head || at >= old_end || s.new_of_old[at - head] != kAbsent) {
      return Reload{};
    } else {
      s.new_of_old[at - head] = stretch_new;
    }
  }

  // Old entries absent from the new keys are removed, from the last back.
  std::vector<RowOp> ops;
  auto& kept = s.kept;
  kept.clear();
  for (std::size_t i = old_end; i-- > head;) {
    if (s.new_of_old[i - head] == kAbsent) {
      if (ops.size() == kMaxDiffOps) return Reload{};
      ops.push_back(RowOp::remove(i));
    } else {
      kept.push_back(s.new_of_old[i - head]);
    }
  }
  std::ranges::reverse(kept);
  const std::size_t removes = ops.size();

  const std::size_t run_length = longest_increasing_run(kept, s);
  if (new_count + removes - run_length > kMaxDiffOps) return Reload{};

  // Placing the new keys from last to first around the run: each moved or
  // inserted entry lands just before the entry of the next new index. So
  // the entries placed before one entry of the run form a run of their own
  // in new order, right before it, and every position the changes need is
  // a count of the filled slots of one fixed order: the kept entries in old
  // order, with the placed entries before the run entry they precede.
  enum : std::uint8_t { New, Moved, Stays };
  auto& role = s.role;
  role.assign(new_count, New);
  s.old_slot.resize(new_count);
  s.placed_slot.resize(new_count);
  for (std::size_t k = 0; k < kept.size(); ++k) role[kept[k]] = s.on_run[k] ? Stays : Moved;
  auto& present = s.present;
  present.clear();
  std::uint32_t placed = 0;  // new indices below this have their placed slots
  auto place_before = [&](std::uint32_t run_entry) {
    for (; placed < run_entry; ++placed) {
      if (role[placed] == Stays) continue;
      s.placed_slot[placed] = static_cast<std::uint32_t>(present.size());
      present.push_back(0);
    }
  };
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (s.on_run[k]) {
      place_before(kept[k]);
      ++placed;  // the run entry itself
    }
    s.old_slot[kept[k]] = static_cast<std::uint32_t>(present.size());
    present.push_back(1);
  }
  place_before(static_cast<std::uint32_t>(new_count));
  s.slots.reset(present);

  for (std::size_t p = new_count; p-- > 0;) {
    if (role[p] == Stays) continue;
    if (role[p] == Moved) {
      const std::uint32_t from = s.slots.before(s.old_slot[p]);
      s.slots.empty(s.old_slot[p]);
      const std::uint32_t to = s.slots.before(s.placed_slot[p]);
      s.slots.fill(s.placed_slot[p]);
      if (from != to) ops.push_back(RowOp::move(head + from, head + to));
    } else {
      const std::uint32_t at = s.slots.before(s.placed_slot[p]);
      s.slots.fill(s.placed_slot[p]);
      ops.push_back(RowOp::insert(head + at));
    }
  }
  return ops;
}

}  // namespace orv_core::list

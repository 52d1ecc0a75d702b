#include "orv/core/list/diff.hpp"

#include <algorithm>

#include "key_index.hpp"

namespace orv_core::list {
namespace {

constexpr std::uint32_t kAbsent = KeyIndex::kAbsent;

// Sums of slot weights before a slot, as weights change (a Fenwick tree).
class SlotCounts {
 public:
  void reset(const std::vector<std::uint32_t>& weights) {
    counts_ = weights;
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
  void empty(std::uint32_t slot) { add(slot, UINT32_MAX); }  // wraps: minus one

 private:
  void add(std::uint32_t slot, std::uint32_t delta) {
    for (std::size_t i = slot; i < counts_.size(); i |= i + 1) counts_[i] += delta;
  }
  std::vector<std::uint32_t> counts_;
};

// Kept entries consecutive in both orders: the old positions from
// `old_start` hold the new stretch indices from `new_start`.
struct Block {
  std::uint32_t old_start = 0;
  std::uint32_t new_start = 0;
  std::uint32_t length = 0;
  std::uint32_t on_run = 0;  // how many of its first entries stay on the run
};

// A stretch of the run's tails by length: tail lengths from `start` hold
// consecutive entries of one block, from `offset`.
struct TailStretch {
  std::uint32_t start = 0;
  std::uint32_t block = 0;
  std::uint32_t offset = 0;
};

struct Entry {  // one entry of a block
  std::uint32_t block = kAbsent;
  std::uint32_t offset = 0;
};

// An entry the changes place: inserted when it has no old slot, else moved.
struct Placed {
  std::uint32_t new_index = 0;
  std::uint32_t old_slot = kAbsent;
  std::uint32_t slot = 0;
};

// Kept between calls so that a diff allocates nothing once its buffers have
// grown to the lists it sees.
struct Scratch {
  KeyIndex old_index;  // old key -> its position
  KeyIndex fresh;      // new keys absent from the old ones
  std::vector<Block> blocks;  // in new order, then in old order
  std::vector<std::uint32_t> fresh_indices;
  std::vector<TailStretch> tails;
  std::vector<Entry> predecessor;  // by block: the entry before its first on a run
  std::vector<Placed> placed;
  std::vector<RowOp> removes;
  std::vector<std::uint32_t> weights;
  SlotCounts slots;
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

// Marks the entries of a longest strictly increasing run of new indices in
// old order, by patience sorting (tails by length, predecessors to read the
// run back), one block at a time: a block's entries extend one another, so
// they take consecutive tail lengths. Answers the run's length.
std::size_t mark_longest_increasing_run(Scratch& s) {
  auto& blocks = s.blocks;
  auto& tails = s.tails;
  tails.clear();
  s.predecessor.assign(blocks.size(), Entry{});
  std::uint32_t length = 0;  // of the longest run so far
  auto first_value = [&](const TailStretch& t) { return blocks[t.block].new_start + t.offset; };
  for (std::uint32_t b = 0; b < blocks.size(); ++b) {
    const std::uint32_t value = blocks[b].new_start;
    // Tails below the block's first entry: whole stretches, since a stretch
    // holds consecutive values and the block's value is none of them.
    // Mostly kept lists keep most blocks in order, extending the longest run.
    auto above = tails.end();
    if (!tails.empty() && first_value(tails.back()) + (length - tails.back().start) > value)
      above = std::ranges::partition_point(tails, [&](const TailStretch& t) { return first_value(t) < value; });
    const std::uint32_t count = above == tails.end() ? length : above->start;
    if (count > 0) {
      const TailStretch& below = *std::prev(above);
      s.predecessor[b] = {below.block, below.offset + (count - 1 - below.start)};
    }
    // The block's entries become the tails of lengths count + 1 onwards.
    const std::uint32_t end = count + blocks[b].length;
    auto stretch_end = [&](auto t) { return std::next(t) == tails.end() ? length : std::next(t)->start; };
    auto covered = above;
    while (covered != tails.end() && stretch_end(covered) <= end) ++covered;
    if (covered != tails.end() && covered->start < end) {
      covered->offset += end - covered->start;
      covered->start = end;
    }
    above = tails.erase(above, covered);
    tails.insert(above, TailStretch{count, b, 0});
    length = std::max(length, end);
  }
  std::size_t run_length = 0;
  if (!tails.empty()) {
    Entry entry{tails.back().block, tails.back().offset + (length - 1 - tails.back().start)};
    while (entry.block != kAbsent) {
      blocks[entry.block].on_run = entry.offset + 1;
      run_length += entry.offset + 1;
      entry = s.predecessor[entry.block];
    }
  }
  return run_length;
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

  // The new stretch as blocks of old entries and fresh keys. Every fresh key
  // is an insert, and every boundary between blocks costs a change that at
  // most three boundaries share: past the bound the answer is a reload
  // whatever else is found.
  auto& blocks = s.blocks;
  blocks.clear();
  s.fresh_indices.clear();
  s.fresh.reset(std::min(new_count, kMaxDiffOps + 1));
  const std::size_t new_end = head + new_count;
  for (std::size_t j = head; j < new_end;) {
    const auto stretch_index = static_cast<std::uint32_t>(j - head);
    const std::uint32_t at = s.old_index.find(new_keys[j]);
    if (at == kAbsent) {
      if (s.fresh_indices.size() == kMaxDiffOps) return Reload{};
      if (!s.fresh.emplace(new_keys[j], stretch_index).inserted) return Reload{};
      s.fresh_indices.push_back(stretch_index);
      ++j;
      continue;
    }
    // A key kept at the ends appears twice in the new keys.
    if (at < head || at >= old_end) return Reload{};
    if (blocks.size() > 3 * kMaxDiffOps) return Reload{};
    // The block runs as long as both orders go on together.
    std::size_t length = 1;
    while (j + length < new_end && at + length < old_end && old_keys[at + length] == new_keys[j + length])
      ++length;
    blocks.push_back({at, stretch_index, static_cast<std::uint32_t>(length), 0});
    j += length;
  }

  // In old order; overlapping blocks share an old entry, so a key repeats
  // in the new keys. Old entries between blocks are removed, from the last.
  std::ranges::sort(blocks, {}, &Block::old_start);
  auto& removes = s.removes;
  removes.clear();
  std::size_t removed_above = old_end;
  for (std::size_t b = blocks.size() + 1; b-- > 0;) {
    const std::size_t gap_start = b == 0 ? head : blocks[b - 1].old_start + blocks[b - 1].length;
    if (gap_start > removed_above) return Reload{};
    if (removes.size() + (removed_above - gap_start) > kMaxDiffOps) return Reload{};
    for (std::size_t i = removed_above; i-- > gap_start;) removes.push_back(RowOp::remove(i));
    if (b > 0) removed_above = blocks[b - 1].old_start;
  }

  const std::size_t run_length = mark_longest_increasing_run(s);
  if (new_count + removes.size() - run_length > kMaxDiffOps) return Reload{};

  // Placing the new keys from last to first around the run: each moved or
  // inserted entry lands just before the entry of the next new index. So
  // the entries placed before an entry of the run form a run of their own
  // in new order, right before the first entry of that run's block, and
  // every position the changes need is a sum of the weights of one fixed
  // order of slots: the kept entries in old order, a block's entries on the
  // run as one slot, with the placed entries before the block they precede.
  auto& placed = s.placed;
  placed.clear();
  for (auto j : s.fresh_indices) placed.push_back({j, kAbsent, 0});
  auto& weights = s.weights;
  weights.clear();
  for (const Block& block : blocks)
    for (std::uint32_t k = block.on_run; k < block.length; ++k)
      placed.push_back({block.new_start + k, 0, 0});
  std::ranges::sort(placed, {}, &Placed::new_index);
  // Old slots first, found again by new index among the sorted entries.
  std::size_t next_placed = 0;
  auto place_before = [&](std::uint32_t new_index) {
    for (; next_placed < placed.size() && placed[next_placed].new_index < new_index; ++next_placed) {
      placed[next_placed].slot = static_cast<std::uint32_t>(weights.size());
      weights.push_back(0);
    }
  };
  auto placed_at = [&](std::uint32_t new_index) -> Placed& {
    return *std::ranges::lower_bound(placed, new_index, {}, &Placed::new_index);
  };
  for (const Block& block : blocks) {
    if (block.on_run > 0) {
      place_before(block.new_start);
      weights.push_back(block.on_run);
    }
    for (std::uint32_t k = block.on_run; k < block.length; ++k) {
      placed_at(block.new_start + k).old_slot = static_cast<std::uint32_t>(weights.size());
      weights.push_back(1);
    }
  }
  place_before(static_cast<std::uint32_t>(new_count));
  s.slots.reset(weights);

  std::vector<RowOp> ops;
  ops.reserve(removes.size() + placed.size());
  ops.assign(removes.begin(), removes.end());

  for (std::size_t k = placed.size(); k-- > 0;) {
    const Placed& entry = placed[k];
    if (entry.old_slot != kAbsent) {
      const std::uint32_t from = s.slots.before(entry.old_slot);
      s.slots.empty(entry.old_slot);
      const std::uint32_t to = s.slots.before(entry.slot);
      s.slots.fill(entry.slot);
      if (from != to) ops.push_back(RowOp::move(head + from, head + to));
    } else {
      const std::uint32_t at = s.slots.before(entry.slot);
      s.slots.fill(entry.slot);
      ops.push_back(RowOp::insert(head + at));
    }
  }
  return ops;
}

}  // namespace orv_core::list

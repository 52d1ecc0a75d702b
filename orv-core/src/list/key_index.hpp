#pragma once
// A flat map from 64-bit keys to 32-bit values for the list's per-update
// scratch work: open addressing with linear probing in one array, and a
// generation stamp per slot so that emptying it between updates costs
// nothing and its storage is kept.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv_core::list {

class KeyIndex {
 public:
  struct Emplaced {
    std::uint32_t& value;  // the key's value, new or the one it already had
    bool inserted;
  };
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  // Empties the index and sizes it for up to `count` keys; call before use.
  void reset(std::size_t count) {
    // At most half full, so that probe runs stay short; a much larger
    // table left by a long list is given back.
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(count * 2, 16));
    if (slots_.size() < wanted || slots_.size() > wanted * 8) {
      slots_.assign(wanted, Slot{});
      generation_ = 0;
    }
    shift_ = 64 - std::countr_zero(slots_.size());
    if (++generation_ == 0) {  // the stamps wrapped: clear them once
      for (auto& slot : slots_) slot.generation = 0;
      generation_ = 1;
    }
  }

  Emplaced emplace(std::uint64_t key, std::uint32_t value) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.generation != generation_) {
        slot = {key, value, generation_};
        return {slot.value, true};
      }
      if (slot.key == key) return {slot.value, false};
    }
  }

  // The key's value, or kAbsent.
  std::uint32_t find(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.generation != generation_) return kAbsent;
      if (slot.key == key) return slot.value;
    }
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t value = 0;
    std::uint32_t generation = 0;  // current only for slots filled since the last reset
  };

  // Fibonacci hashing on the top bits: row keys are often consecutive
  // integers, which it spreads evenly.
  std::size_t home(std::uint64_t key) const {
    return static_cast<std::size_t>(((key ^ (key >> 32)) * 0x9E3779B97F4A7C15ULL) >> shift_);
  }

  std::vector<Slot> slots_;
  std::uint32_t generation_ = 0;
  int shift_ = 64;
};

}  // namespace orv_core::list

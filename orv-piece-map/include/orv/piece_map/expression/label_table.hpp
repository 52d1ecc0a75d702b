#pragma once
// The string labels of a "match", hashed once when the expression is parsed:
// an open-addressing table whose probe is one hash of the input, a masked
// slot and, nearly always, one comparison.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "orv/piece_map/short_text.hpp"

namespace orv_piece_map::expression {

class LabelTable {
 public:
  // Labels are unique (the parser refuses repeats); a repeat keeps the first.
  void insert(std::string label, std::size_t output) {
    if (find(label)) return;
    entries_.push_back({std::move(label), output});
    if (slots_.size() < 2 * entries_.size()) rehash(std::max<std::size_t>(8, 4 * entries_.size()));
    else place(entries_.size() - 1);
  }

  std::optional<std::size_t> find(std::string_view label) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = hash_of(label);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.entry == 0) return std::nullopt;
      const Entry& entry = entries_[slot.entry - 1];
      if (slot.hash == hash && short_text_equal(entry.label, label)) return entry.output;
    }
  }

  std::size_t size() const { return entries_.size(); }

  // Labels come from remote styles, and the probe is linear: under a fixed
  // hash a style could pick labels that all share one chain and make parsing
  // and every lookup quadratic. The seed is drawn once per process.
  static std::size_t hash_of(std::string_view text) {
    static const std::uint64_t seed = [] {
      std::random_device device;
      return (std::uint64_t{device()} << 32) | device();
    }();
    return short_text_hash(text, seed);
  }

 private:
  struct Entry {
    std::string label;
    std::size_t output;
  };
  struct Slot {
    std::size_t hash = 0;
    std::size_t entry = 0;  // 1 + index into entries_; 0 while free
  };

  void rehash(std::size_t capacity) {  // a power of two
    std::size_t size = 1;
    while (size < capacity) size <<= 1;
    slots_.assign(size, Slot{});
    for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
  }
  void place(std::size_t index) {
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = hash_of(entries_[index].label);
    std::size_t i = hash & mask;
    while (slots_[i].entry != 0) i = (i + 1) & mask;
    slots_[i] = {hash, index + 1};
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // at most half full
};

}  // namespace orv_piece_map::expression

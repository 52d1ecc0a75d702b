#pragma once
// Names of tree nodes. A NodeId is an arena key: the slot's index and the
// version the slot had when the node was put there, so an id whose node was
// removed (or whose slot now holds another node) no longer matches.

#include <cstdint>
#include <functional>
#include <optional>

#include "orv/base/gen_arena.hpp"

namespace orv_core::tree {

struct NodeId {
  std::uint32_t version = 0;  // never 0 for a real id; odd while the slot is live
  std::uint32_t index = 0;

  // The parent of a root.
  static constexpr NodeId null() { return {1, 0xFFFFFFFFu}; }
  constexpr bool is_null() const { return index == 0xFFFFFFFFu; }

  // The 64-bit context word under which the node travels through native
  // callbacks and backend events: version high, index low.
  constexpr std::uint64_t to_word() const {
    return (std::uint64_t{version} << 32) | index;
  }
  // Native code only carries words it was given, whose versions are odd;
  // forcing the low bit keeps a damaged word from naming a free slot.
  static constexpr NodeId from_word(std::uint64_t word) {
    return {static_cast<std::uint32_t>(word >> 32) | 1u, static_cast<std::uint32_t>(word)};
  }

  constexpr orv::ArenaKey key() const { return {index, version}; }
  static constexpr NodeId from_key(orv::ArenaKey key) { return {key.version, key.index}; }

  friend constexpr bool operator==(NodeId, NodeId) = default;
};

// The context word of "no node".
inline constexpr std::uint64_t kNoNodeWord = ~std::uint64_t{0};

// Reads a context word where all ones means no node.
constexpr std::optional<NodeId> node_from_context(std::uint64_t word) {
  if (word == kNoNodeWord) return std::nullopt;
  return NodeId::from_word(word);
}

}  // namespace orv_core::tree

template <>
struct std::hash<orv_core::tree::NodeId> {
  std::size_t operator()(orv_core::tree::NodeId id) const noexcept {
    // Mixing the version in keeps a reused slot's new id from colliding with
    // the old one in tables that outlive a removal.
    std::uint64_t x = id.to_word() * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x ^ (x >> 29));
  }
};

#pragma once
// The storage of arrays and objects: one block holding its capacity, then
// the items. Items move between blocks as plain bytes, which values, strings
// and members allow (none points into itself).

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orv_json::detail {

constexpr std::size_t kBlockHeader = sizeof(std::uint64_t);

// `items` (null for none yet) moved into a block for `capacity` items of
// `item_size` bytes; returns the new items. Throws std::bad_alloc.
void* resize_block(void* items, std::size_t capacity, std::size_t item_size);
void free_block(void* items) noexcept;

inline std::size_t block_capacity(const void* items) noexcept {
  if (!items) return 0;
  std::uint64_t capacity;
  std::memcpy(&capacity, static_cast<const char*>(items) - kBlockHeader, sizeof capacity);
  return static_cast<std::size_t>(capacity);
}

}  // namespace orv_json::detail

/*
 * Allocates, resizes and frees the block behind an array or object: a header holding the capacity,
 * then the items, with callers keeping a pointer to the items.
 */
#include "orv/json/detail/block.hpp"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace orv_json::detail {

void* resize_block(void* items, std::size_t capacity, std::size_t item_size) {
  // Sizes are held in 32 bits.
  if (capacity > UINT32_MAX) throw std::length_error("JSON array or object too large");
  void* block = items ? static_cast<char*>(items) - kBlockHeader : nullptr;
  void* grown = std::realloc(block, kBlockHeader + capacity * item_size);
  // A failed realloc leaves the old block as it was, so the caller's items are still valid after
  // the throw.
  if (!grown) throw std::bad_alloc();
  const std::uint64_t stored = capacity;
  std::memcpy(grown, &stored, sizeof stored);
  return static_cast<char*>(grown) + kBlockHeader;
}

void free_block(void* items) noexcept {
  if (items) std::free(static_cast<char*>(items) - kBlockHeader);
}

}  // namespace orv_json::detail

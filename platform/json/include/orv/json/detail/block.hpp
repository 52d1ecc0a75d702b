#pragma once
// The storage of arrays and objects: one block holding its capacity, then
// the items. Items move between blocks as plain bytes, which values, strings
// and members allow (none points into itself).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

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

// What arrays and objects share: 16 bytes for the items' address and count,
// the capacity kept in the block, and read access in order.
template <typename Item>
class ItemBlock {
 public:
  using value_type = Item;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = Item&;
  using const_reference = const Item&;
  using iterator = Item*;
  using const_iterator = const Item*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  iterator begin() noexcept { return items_; }
  iterator end() noexcept { return items_ + size_; }
  const_iterator begin() const noexcept { return items_; }
  const_iterator end() const noexcept { return items_ + size_; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }
  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

 protected:
  ItemBlock() noexcept = default;
  ItemBlock(ItemBlock&& other) noexcept : items_(other.items_), size_(other.size_) {
    other.items_ = nullptr;
    other.size_ = 0;
  }
  ItemBlock(const ItemBlock&) = delete;
  ItemBlock& operator=(const ItemBlock&) = delete;
  ~ItemBlock() = default;

  void swap_items(ItemBlock& other) noexcept {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
  }
  size_type capacity() const noexcept { return block_capacity(items_); }

  Item* items_ = nullptr;
  std::uint32_t size_ = 0;
  // Never written: inside a Value, its tag lives here.
  unsigned char unused_[4];
};

}  // namespace orv_json::detail

/*
 * Keeps a growable sequence of values in one block, reached through the pointer and count
 * inherited from detail::ItemBlock. Appending is the base operation: push_back, the range
 * constructor and range insert go through emplace_back, which grows the block once the count
 * reaches its capacity. Growing may move the block, so pointers and iterators taken before it must
 * not be used after it. The last functions give Value access to an Array living in its own bytes.
 */
#pragma once
// A JSON array: its items side by side, read and changed like a
// std::vector<Value>. Kept to 16 bytes, with its capacity in its block, so
// it lives inside a Value.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "orv/json/detail/block.hpp"
#include "orv/json/value.hpp"

namespace orv_json {

namespace detail {
struct ArrayAccess;
}

// The first size_ slots hold live values; the slots from there to the capacity are raw memory.
class Array : public detail::ItemBlock<Value> {
 public:
  using pointer = Value*;
  using const_pointer = const Value*;

  Array() noexcept = default;
  Array(std::initializer_list<Value> items) : Array(items.begin(), items.end()) {}
  template <std::input_iterator Iterator>
  Array(Iterator first, Iterator last) {
    // Only forward iterators can be walked twice, once to count and once to copy; counting a
    // single-pass input would use it up.
    if constexpr (std::forward_iterator<Iterator>) {
      reserve(static_cast<size_type>(std::distance(first, last)));
    }
    for (; first != last; ++first) emplace_back(*first);
  }
  explicit Array(size_type count, const Value& item = Value()) {
    reserve(count);
    while (size_ < count) push_back(item);
  }
  Array(const Array& other) : Array(other.begin(), other.end()) {}
  Array(Array&& other) noexcept = default;
  Array& operator=(const Array& other) {
    // The copy is finished before anything here changes, so a failed allocation leaves this array
    // as it was.
    if (this != &other) *this = Array(other);
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      // `taken` receives the old items in the swap and frees them on leaving the scope; `other`
      // ends up empty.
      Array taken(std::move(other));
      swap_items(taken);
    }
    return *this;
  }
  ~Array() {
    // free_block sees only an untyped address, so the items must be destroyed first.
    clear();
    detail::free_block(items_);
  }

  using ItemBlock::capacity;
  Value* data() noexcept { return items_; }
  const Value* data() const noexcept { return items_; }

  Value& operator[](size_type i) noexcept { return items_[i]; }
  const Value& operator[](size_type i) const noexcept { return items_[i]; }
  // Stops the program when `i` is past the end.
  Value& at(size_type i);
  const Value& at(size_type i) const;
  Value& front() noexcept { return items_[0]; }
  const Value& front() const noexcept { return items_[0]; }
  // The array must not be empty: the unsigned count would wrap around.
  Value& back() noexcept { return items_[size_ - 1]; }
  const Value& back() const noexcept { return items_[size_ - 1]; }

  void reserve(size_type capacity);
  void shrink_to_fit();
  void clear() noexcept {
    // The block is kept, so the capacity remains for reuse.
    std::destroy(begin(), end());
    size_ = 0;
  }
  void push_back(const Value& item) { emplace_back(item); }
  void push_back(Value&& item) { emplace_back(std::move(item)); }
  template <typename... Args>
  Value& emplace_back(Args&&... args) {
    // Built first: an argument may be an item, which growing would move.
    Value item(std::forward<Args>(args)...);
    // Without a block the capacity is 0, so the first append grows too.
    if (size_ == capacity()) grow();
    Value* slot = new (items_ + size_) Value(std::move(item));
    ++size_;
    return *slot;
  }
  void pop_back() noexcept {
    --size_;
    items_[size_].~Value();
  }
  void resize(size_type count);
  iterator insert(const_iterator position, Value item);
  template <std::input_iterator Iterator>
  iterator insert(const_iterator position, Iterator first, Iterator last) {
    // Taken as an index because appending may move the block and leave `position` dangling. For
    // the same reason the range must not come from this array.
    const size_type index = static_cast<size_type>(position - items_);
    const size_type old_size = size_;
    for (; first != last; ++first) emplace_back(*first);
    // Inserting x, y at index 1 of a, b, c first gives a, b, c, x, y; the rotation turns it into
    // a, x, y, b, c.
    std::rotate(items_ + index, items_ + old_size, items_ + size_);
    return items_ + index;
  }
  template <typename... Args>
  iterator emplace(const_iterator position, Args&&... args) {
    return insert(position, Value(std::forward<Args>(args)...));
  }
  iterator erase(const_iterator position) { return erase(position, position + 1); }
  iterator erase(const_iterator first, const_iterator last);

  friend bool operator==(const Array& a, const Array& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  friend struct detail::ArrayAccess;

  void grow();

};

static_assert(sizeof(Array) == 16);

inline const Array* Value::as_array() const noexcept {
  // Null when the value is not an array. Defined here because it needs the complete Array type.
  return is_array() ? std::launder(reinterpret_cast<const Array*>(storage_)) : nullptr;
}
inline Array* Value::as_array() noexcept {
  return is_array() ? std::launder(reinterpret_cast<Array*>(storage_)) : nullptr;
}

}  // namespace orv_json

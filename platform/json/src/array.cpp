/*
 * Implements checked access, resizing, insertion and removal for a JSON array. Items move as plain
 * bytes inside one block from resize_block, so growing or shrinking it can relocate the items and
 * leave old iterators and references dangling. erase destroys items before their bytes are
 * overwritten.
 */
#include "orv/json/array.hpp"

#include <cstring>

#include "orv/base/panic.hpp"

namespace orv_json {

Value& Array::at(size_type i) {
  if (i >= size_) orv::panic("JSON array index out of range");
  return items_[i];
}

const Value& Array::at(size_type i) const {
  if (i >= size_) orv::panic("JSON array index out of range");
  return items_[i];
}

void Array::reserve(size_type capacity) {
  if (capacity > this->capacity()) {
    items_ = static_cast<Value*>(detail::resize_block(items_, capacity, sizeof(Value)));
  }
}

void Array::shrink_to_fit() {
  if (size_ == 0) {
    detail::free_block(items_);
    items_ = nullptr;
  } else if (size_ < capacity()) {
    items_ = static_cast<Value*>(detail::resize_block(items_, size_, sizeof(Value)));
  }
}

void Array::grow() { reserve(std::max<size_type>(4, size_type{size_} * 2)); }

void Array::resize(size_type count) {
  while (size_ > count) pop_back();
  reserve(count);
  while (size_ < count) emplace_back();
}

Array::iterator Array::insert(const_iterator position, Value item) {
  // Kept as an index because grow() may move the block, after which position points nowhere. The
  // gap then holds stale bytes of the moved item or raw memory, so the new value is constructed
  // there; assigning would release a block the moved item still owns.
  const size_type index = static_cast<size_type>(position - items_);
  if (size_ == capacity()) grow();
  Value* gap = items_ + index;
  std::memmove(static_cast<void*>(gap + 1), gap, (size_ - index) * sizeof(Value));
  new (gap) Value(std::move(item));
  ++size_;
  return gap;
}

Array::iterator Array::erase(const_iterator first, const_iterator last) {
  Value* from = items_ + (first - items_);
  Value* to = items_ + (last - items_);
  std::destroy(from, to);
  std::memmove(static_cast<void*>(from), to, static_cast<size_type>(end() - to) * sizeof(Value));
  size_ -= static_cast<std::uint32_t>(to - from);
  return from;
}

}  // namespace orv_json

#pragma once
// The effects waiting for the drain: a growable array of node addresses
// whose marking pass makes room once and then writes entries through a
// pointer of its own, instead of a size kept in memory per entry. A queued
// node keeps its slot until the queue lets go of it (see `Runtime`), so an
// address needs no version beside it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "orv/reactive/link_list.hpp"

namespace orv_reactive {

class EffectQueue {
 public:
  EffectQueue() = default;
  EffectQueue(EffectQueue&& other) noexcept { swap(other); }
  EffectQueue& operator=(EffectQueue&& other) noexcept {
    EffectQueue(std::move(other)).swap(*this);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ReactiveNode** begin() { return entries_.get(); }
  ReactiveNode** end() { return entries_.get() + size_; }
  ReactiveNode* const* begin() const { return entries_.get(); }
  ReactiveNode* const* end() const { return entries_.get() + size_; }
  ReactiveNode*& operator[](std::size_t i) { return entries_[i]; }
  void clear() { size_ = 0; }
  void swap(EffectQueue& other) noexcept {
    std::swap(entries_, other.entries_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  void push_back(ReactiveNode* entry) { *make_room(1) = entry, ++size_; }
  // Room for `count` more entries; answers where the first goes. The
  // entries written there count once `keep_until` is told where they end.
  ReactiveNode** make_room(std::size_t count) {
    if (size_ + count > capacity_) [[unlikely]]
      grow(size_ + count);
    return end();
  }
  void keep_until(ReactiveNode* const* last) { size_ = static_cast<std::size_t>(last - entries_.get()); }
  // Puts `[first, last)` (from another queue) in front of the entries.
  void insert_front(ReactiveNode* const* first, ReactiveNode* const* last) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    make_room(count);
    std::memmove(entries_.get() + count, entries_.get(), size_ * sizeof(ReactiveNode*));
    std::memcpy(entries_.get(), first, count * sizeof(ReactiveNode*));
    size_ += count;
  }

 private:
  void grow(std::size_t needed) {
    const std::size_t capacity = std::max({needed, capacity_ * 2, std::size_t{16}});
    auto entries = std::make_unique_for_overwrite<ReactiveNode*[]>(capacity);
    if (size_ != 0) std::memcpy(entries.get(), entries_.get(), size_ * sizeof(ReactiveNode*));
    entries_ = std::move(entries);
    capacity_ = capacity;
  }

  std::unique_ptr<ReactiveNode*[]> entries_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace orv_reactive

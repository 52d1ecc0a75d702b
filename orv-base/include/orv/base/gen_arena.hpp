#pragma once
// Generational arena: values live in slots named by (index, version) keys.
// A removed value's key never matches again, so stale handles are detected
// by comparing the version instead of reading freed memory.
//
// Versioning: a live slot has an odd version; removing adds one (even, free)
// and reusing adds one again (odd). Freed slots are reused last-in first-out.
// Version 0 is never handed out; a slot whose version would wrap is retired.
// Pointers returned by get() stay valid until the next insert.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

struct ArenaKey {
  std::uint32_t index = 0;
  std::uint32_t version = 0;
  friend bool operator==(ArenaKey, ArenaKey) = default;
  friend auto operator<=>(ArenaKey, ArenaKey) = default;
};

template <class T>
class GenArena {
 public:
  // With `reserved_slots` > 0 the first indices are never handed out (a
  // sentinel slot 0, for instance), so the first key is (reserved_slots, 1).
  explicit GenArena(std::uint32_t reserved_slots = 0) : slots_(reserved_slots) {
    for (auto& slot : slots_) slot.version = 0;
  }

  // The key the next insert will return.
  ArenaKey next_key() const {
    if (!free_.empty()) {
      auto index = free_.back();
      return {index, slots_[index].version + 1};
    }
    return {static_cast<std::uint32_t>(slots_.size()), 1};
  }

  ArenaKey insert(T value) {
    return insert_with([&](ArenaKey) { return std::move(value); });
  }

  // Builds the value from its own key (for values that store their key).
  template <class Make>
  ArenaKey insert_with(Make&& make) {
    ArenaKey key = next_key();
    if (!free_.empty()) {
      free_.pop_back();
    } else {
      slots_.emplace_back();
    }
    Slot& slot = slots_[key.index];
    slot.value.emplace(make(key));
    slot.version = key.version;
    ++live_;
    return key;
  }

  bool contains(ArenaKey key) const { return lookup(key) != nullptr; }

  T* get(ArenaKey key) { return const_cast<T*>(std::as_const(*this).lookup(key)); }
  const T* get(ArenaKey key) const { return lookup(key); }

  std::optional<T> remove(ArenaKey key) {
    if (!contains(key)) return std::nullopt;
    Slot& slot = slots_[key.index];
    std::optional<T> value = std::move(slot.value);
    slot.value.reset();
    ++slot.version;
    --live_;
    // A slot whose version wrapped to 0 is retired, never reused.
    if (slot.version != 0) free_.push_back(key.index);
    return value;
  }

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  // One past the highest index ever used (live or free).
  std::size_t capacity_index() const { return slots_.size(); }

  // Key of the live value at `index`, if any.
  std::optional<ArenaKey> key_at(std::uint32_t index) const {
    if (index >= slots_.size() || !slots_[index].value) return std::nullopt;
    return ArenaKey{index, slots_[index].version};
  }

  // Visits live values in index order; `f(ArenaKey, T&)`.
  template <class F>
  void for_each(F&& f) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f(ArenaKey{i, slots_[i].version}, *slots_[i].value);
  }
  template <class F>
  void for_each(F&& f) const {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f(ArenaKey{i, slots_[i].version}, *slots_[i].value);
  }

  void clear() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) remove(ArenaKey{i, slots_[i].version});
  }

 private:
  struct Slot {
    std::uint32_t version = 0;
    std::optional<T> value;
  };

  const T* lookup(ArenaKey key) const {
    if (key.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[key.index];
    if (!slot.value || slot.version != key.version) return nullptr;
    return &*slot.value;
  }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace orv

#pragma once
// A generational arena whose values never move: values live in fixed pages,
// so an address stays valid until its slot is released, whatever is inserted
// meanwhile, and pages live as long as the arena. Each value carries its
// slot's `index` and `version` (the arena keeps them), so a lookup touches
// only the value, and a pointer with the version it had is a weak reference
// of its own. Removal is two steps: `retire` makes the key stale at once,
// `release` frees the slot for reuse. A value in use when it is removed (a
// running effect and the body stored in it) stays in place until its user is
// done with it.
//
// Versioning as in orv::GenArena: live versions are odd, retiring adds one,
// reuse adds one again, and a slot whose version would wrap to 0 is never
// reused. New slots start at `first_version` (odd), so that arenas started
// at different versions hand out different keys for the same slot.

#include <cstdint>
#include <memory>
#include <vector>

#include "orv/base/gen_arena.hpp"

namespace orv_reactive {

template <class T>
class PagedArena {
 public:
  explicit PagedArena(std::uint32_t first_version = 1) : first_version_(first_version | 1) {}

  T* get(orv::ArenaKey key) {
    if (key.index >= slot_count_) return nullptr;
    T& value = at(key.index);
    return value.version == key.version ? &value : nullptr;
  }
  const T* get(orv::ArenaKey key) const { return const_cast<PagedArena*>(this)->get(key); }
  bool contains(orv::ArenaKey key) const { return get(key) != nullptr; }

  // The slot at `index`, live or not.
  T& at(std::uint32_t index) { return pages_[index / kPageSize]->values[index % kPageSize]; }

  // A key naming a default-constructed value.
  orv::ArenaKey insert() {
    if (!free_.empty()) {
      std::uint32_t index = free_.back();
      free_.pop_back();
      ++live_;
      return {index, ++at(index).version};
    }
    std::uint32_t index = slot_count_;
    if (index % kPageSize == 0) pages_.push_back(std::make_unique<Page>());
    T& value = at(index);
    value.index = index;
    value.version = first_version_;
    ++slot_count_;
    ++live_;
    return {index, first_version_};
  }

  // Makes `key` stale; the value stays in its slot until `release`.
  void retire(orv::ArenaKey key) {
    ++at(key.index).version;
    --live_;
  }
  // Resets a retired slot and makes it reusable.
  void release(std::uint32_t index) {
    T& value = at(index);
    const std::uint32_t version = value.version;
    value = T{};
    value.index = index;
    value.version = version;
    if (version != 0) free_.push_back(index);
  }

  std::size_t size() const { return live_; }

 private:
  static constexpr std::uint32_t kPageSize = 128;

  // A whole page rather than an array of values: an array of a type with a
  // destructor would carry its length in front, which an aligned type pads
  // to a whole alignment step.
  struct Page {
    T values[kPageSize];
  };
  std::vector<std::unique_ptr<Page>> pages_;
  std::uint32_t slot_count_ = 0;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
  std::uint32_t first_version_;
};

}  // namespace orv_reactive

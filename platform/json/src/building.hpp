#pragma once
// How the reader builds arrays and objects: items and members are appended
// to a pending array or object shared by all levels, innermost last, and
// moved as plain bytes into a block of their own when their array or object
// closes; members are put in name order then.

#include <cstdint>
#include <cstring>
#include <vector>

#include "orv/json/detail/block.hpp"
#include "orv/json/array.hpp"
#include "orv/json/object.hpp"

namespace orv_json::detail {

// Below this many items, an array or object that spans the whole pending
// block is copied out rather than handed the block, which then serves the
// reader's next document.
constexpr std::size_t kHandOverItems = 64;

struct ArrayAccess {
  static void append(Array& pending, Value&& item) {
    if (pending.size_ == pending.capacity()) pending.grow();
    new (pending.items_ + pending.size_) Value(std::move(item));
    ++pending.size_;
  }

  // The items of `pending` from `start` on, as an array of their own.
  static Array take(Array& pending, std::size_t start) {
    Array out;
    const std::size_t count = pending.size_ - start;
    if (count == 0) return out;
    if (start == 0 && count >= kHandOverItems) {
      // The whole pending block is this array's: hand it over rather than
      // copy it, so a large array never needs twice its size.
      out.items_ = static_cast<Value*>(resize_block(pending.items_, count, sizeof(Value)));
      pending.items_ = nullptr;
    } else {
      out.items_ = static_cast<Value*>(resize_block(nullptr, count, sizeof(Value)));
      std::memcpy(static_cast<void*>(out.items_), pending.items_ + start, count * sizeof(Value));
    }
    out.size_ = static_cast<std::uint32_t>(count);
    pending.size_ = static_cast<std::uint32_t>(start);
    return out;
  }
};

struct ObjectAccess {
  using Member = Object::value_type;

  static std::size_t capacity(const Object& object) { return object.capacity(); }

  // Appends a member to `pending`, wherever its name belongs.
  static void append(Object& pending, String&& name, Value&& value) {
    if (pending.size_ == pending.capacity()) grow(pending);
    new (pending.items_ + pending.size_) Member(std::move(name), std::move(value));
    ++pending.size_;
  }

  // The members of `pending` from `start` on, as an object of their own: in
  // name order, and of a repeated name only the one that came last. They
  // leave `pending`; `scratch` is working space.
  static Object take(Object& pending, std::size_t start, std::vector<std::uint32_t>& scratch);

 private:
  static void grow(Object& pending);
  // Orders `count` members by name, keeping document order among equal
  // names, and leaves only the last of each name; returns how many remain.
  static std::size_t order(Member* first, std::size_t count, std::vector<std::uint32_t>& scratch);
};

}  // namespace orv_json::detail

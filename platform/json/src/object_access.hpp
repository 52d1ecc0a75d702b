#pragma once
// How the reader builds objects: members are appended to a pending object in
// document order, unordered, and put in name order once the object closes.

#include <cstdint>
#include <vector>

#include "orv/json/object.hpp"

namespace orv_json::detail {

struct ObjectAccess {
  using Member = Object::value_type;

  // A block for `capacity` members, or `block` resized to it; members move
  // with it as plain bytes.
  static Member* resize_block(Member* members, std::size_t capacity);
  static void free_block(Member* members);

  // Appends a member to `pending`, wherever its name belongs.
  static void append(Object& pending, String&& name, Value&& value) {
    if (pending.size_ == pending.capacity()) grow(pending);
    new (pending.members_ + pending.size_) Member(std::move(name), std::move(value));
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

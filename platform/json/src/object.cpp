/*
 * Keeps a JSON object as one block of members sorted by name, and turns the reader's pending
 * members into such objects. Lookups are binary searches, so each insertion goes through
 * lower_bound and open_gap to land in its sorted place. Members move as plain bytes, and any
 * insertion may relocate the block and invalidate iterators. The reader's path appends without
 * order and sorts once, in take, when the object closes.
 */
#include "orv/json/object.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "building.hpp"
#include "orv/base/panic.hpp"

namespace orv_json {


using detail::ObjectAccess;

// Goes through insert, so of a repeated name the first one stays, unlike in parsed text, where the
// last one wins.
Object::Object(std::initializer_list<value_type> members) {
  for (const value_type& member : members) insert(member);
}

Object::Object(const Object& other) : ItemBlock() {
  if (other.size_ == 0) return;
  items_ = static_cast<value_type*>(detail::resize_block(nullptr, other.size_, sizeof(value_type)));
  for (const value_type& member : other) {
    new (items_ + size_) value_type(member);
    ++size_;
  }
}

Object& Object::operator=(const Object& other) {
  if (this != &other) *this = Object(other);
  return *this;
}

Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) {
    // The source is emptied into a local before the old members go, so assigning an object from a
    // value nested inside itself works. The old members die with the local.
    Object taken(std::move(other));
    swap_items(taken);
  }
  return *this;
}

Object::~Object() {
  clear();
  detail::free_block(items_);
}


void Object::clear() noexcept {
  std::destroy(begin(), end());
  size_ = 0;
}

Object::iterator Object::lower_bound(std::string_view name) const noexcept {
  return std::lower_bound(items_, items_ + size_, name,
                          [](const value_type& member, std::string_view n) { return member.first < n; });
}

Object::iterator Object::find(std::string_view name) noexcept {
  iterator at = lower_bound(name);
  return at != end() && at->first == name ? at : end();
}

Object::const_iterator Object::find(std::string_view name) const noexcept {
  const_iterator at = lower_bound(name);
  return at != end() && at->first == name ? at : end();
}

const Value& Object::at(std::string_view name) const {
  const_iterator member = find(name);
  if (member == end()) orv::panic("JSON object has no such member");
  return member->second;
}

Value& Object::at(std::string_view name) {
  return const_cast<Value&>(static_cast<const Object&>(*this).at(name));
}

// An absent name is added with a null value, so even a lookup through this operator can change the
// object and move its block.
Value& Object::operator[](std::string_view name) {
  iterator at = lower_bound(name);
  if (at != end() && at->first == name) return at->second;
  // `name` may be a member's own name, which the gap can move.
  String owned(name);
  at = open_gap(at);
  new (at) value_type(std::move(owned), Value());
  return at->second;
}

Object::iterator Object::open_gap(const_iterator position) {
  // Taken before the resize, which can move the block and leave position dangling.
  const std::size_t index = static_cast<std::size_t>(position - items_);
  if (size_ == capacity()) {
    items_ = static_cast<value_type*>(
        detail::resize_block(items_, std::max<std::size_t>(4, std::size_t{size_} * 2), sizeof(value_type)));
  }
  iterator gap = items_ + index;
  std::memmove(static_cast<void*>(gap + 1), gap, (size_ - index) * sizeof(value_type));
  // The gap already counts as a member though it holds no valid one, so the caller must construct
  // a member there at once. With 3 members and index 1, slots 1 and 2 move to 2 and 3, and slot 1
  // is free.
  ++size_;
  return gap;
}

std::pair<Object::iterator, bool> Object::insert(value_type member) {
  iterator at = lower_bound(member.first);
  // An existing name keeps its value and the new member is dropped; insert_or_assign replaces the
  // value instead.
  if (at != end() && at->first == member.first) return {at, false};
  at = open_gap(at);
  new (at) value_type(std::move(member));
  return {at, true};
}

std::pair<Object::iterator, bool> Object::insert_or_assign(String name, Value value) {
  iterator at = lower_bound(name);
  if (at != end() && at->first == name) {
    at->second = std::move(value);
    return {at, false};
  }
  at = open_gap(at);
  new (at) value_type(std::move(name), std::move(value));
  return {at, true};
}

Object::iterator Object::erase(const_iterator position) {
  iterator at = items_ + (position - items_);
  at->~value_type();
  std::memmove(static_cast<void*>(at), at + 1, static_cast<std::size_t>(end() - at - 1) * sizeof(value_type));
  --size_;
  return at;
}

Object::size_type Object::erase(std::string_view name) {
  const_iterator member = find(name);
  if (member == end()) return 0;
  erase(member);
  return 1;
}

bool operator==(const Object& a, const Object& b) {
  // Comparing pairwise is enough because both sides are in name order with no repeats; different
  // sizes compare unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace orv_json

namespace orv_json::detail {

void ObjectAccess::grow(Object& pending) {
  pending.items_ = static_cast<Member*>(
      resize_block(pending.items_, std::max<std::size_t>(8, std::size_t{pending.size_} * 2), sizeof(Member)));
}

std::size_t ObjectAccess::order(Member* first, std::size_t count, std::vector<std::uint32_t>& scratch) {
  auto before = [](const Member& a, const Member& b) { return a.first < b.first; };
  // Measures the strictly ascending run at the front. Equal neighbours end it too, so a repeated
  // name always reaches the merging step below. Needs at least one member, which take ensures.
  std::size_t sorted = 1;
  while (sorted < count && before(first[sorted - 1], first[sorted])) ++sorted;
  if (sorted >= count) return count;  // already in order, every name once

  if (count <= 32) {
    // Insertion sort: stable, and quick on the few members most objects have.
    // Members move as bytes (see Object), so each one is shifted in one go.
    for (std::size_t i = sorted; i < count; ++i) {
      // Finds the slot by comparing in place and moves bytes afterwards. For names a, c, b the run
      // is 2 long, b gets j = 1, c shifts to slot 2 and b goes into slot 1. Equal names stop the
      // search, which keeps document order.
      std::size_t j = i;
      while (j > 0 && before(first[i], first[j - 1])) --j;
      if (j == i) continue;
      alignas(Member) unsigned char held[sizeof(Member)];
      std::memcpy(held, static_cast<void*>(first + i), sizeof(Member));
      std::memmove(static_cast<void*>(first + j + 1), first + j, (i - j) * sizeof(Member));
      std::memcpy(static_cast<void*>(first + j), held, sizeof(Member));
    }
  } else {
    // Sort positions, ties broken by position (so stable without a second
    // block of members), then move the members along the permutation's cycles.
    scratch.resize(count);
    for (std::size_t i = 0; i < count; ++i) scratch[i] = static_cast<std::uint32_t>(i);
    std::sort(scratch.begin(), scratch.end(), [first](std::uint32_t a, std::uint32_t b) {
      const auto c = first[a].first <=> first[b].first;
      return c < 0 || (c == 0 && a < b);
    });
    for (std::size_t start = 0; start < count; ++start) {
      if (scratch[start] == start) continue;
      // scratch[k] is the position whose member belongs in slot k. With scratch 2, 0, 1 the member
      // of slot 0 is held, slot 0 takes from 2, slot 2 from 1, and slot 1 gets the held one.
      // Setting scratch[at] to at marks a slot as done, so later starts skip it.
      Member held = std::move(first[start]);
      std::size_t at = start;
      while (scratch[at] != start) {
        const std::size_t from = scratch[at];
        first[at] = std::move(first[from]);
        scratch[at] = static_cast<std::uint32_t>(at);
        at = from;
      }
      first[at] = std::move(held);
      scratch[at] = static_cast<std::uint32_t>(at);
    }
  }

  // A repeated name keeps the value that came last.
  std::size_t kept = 1;
  for (std::size_t i = 1; i < count; ++i) {
    if (first[i].first == first[kept - 1].first) {
      // For a=1, a=2, b=3 the second value moves into slot 0, then b moves down to slot 1 and kept
      // ends at 2.
      first[kept - 1].second = std::move(first[i].second);
    } else {
      if (kept != i) first[kept] = std::move(first[i]);
      ++kept;
    }
  }
  std::destroy(first + kept, first + count);
  return kept;
}

Object ObjectAccess::take(Object& pending, std::size_t start, std::vector<std::uint32_t>& scratch) {
  Object out;
  const std::size_t count = pending.size_ - start;
  if (count == 0) return out;
  Member* first = pending.items_ + start;
  // Runs before the size test, so distinct names are what counts: 70 members with 10 repeats leave
  // 60, which are copied out.
  const std::size_t kept = order(first, count, scratch);
  if (start == 0 && kept >= kHandOverItems) {
    // The whole pending block is this object's: hand it over rather than
    // copy it, so a large object never needs twice its size.
    out.items_ = static_cast<Member*>(resize_block(pending.items_, kept, sizeof(Member)));
    pending.items_ = nullptr;
  } else {
    out.items_ = static_cast<Member*>(resize_block(nullptr, kept, sizeof(Member)));
    std::memcpy(static_cast<void*>(out.items_), first, kept * sizeof(Member));
  }
  out.size_ = static_cast<std::uint32_t>(kept);
  // Drops the members without destroying them, since their bytes, and the blocks they own, now
  // belong to out.
  pending.size_ = static_cast<std::uint32_t>(start);
  return out;
}

}  // namespace orv_json::detail

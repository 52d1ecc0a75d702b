#pragma once
// A node's list of dependency links, in 16 bytes: most lists hold one link
// (a memo in a chain reads one node and is read by one), which the list
// keeps in place beside its size; from two links up the entries live in a
// block on the heap, whose address and capacity take the place of the one
// link. The size tells the two forms apart, so a read costs no extra load.

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "orv/base/gen_arena.hpp"

namespace orv_reactive {

// Index and version of a node or scope slot. Live ids never carry version 0.
using ReactiveId = orv::ArenaKey;

struct ReactiveNode;

// One end of a dependency: the node at the other end and the position of the
// mirror entry in that node's opposite list, so either entry is removed in
// constant time. Links only ever join live nodes (a node is unlinked on both
// sides before it is removed), so the address needs no version beside it.
// Packed into 12 bytes, so that a list's one link leaves room for its size.
struct [[gnu::packed]] Link {
  ReactiveNode* node;
  std::uint32_t mirror;
  // The id of the node at the other end.
  ReactiveId id() const;
};
static_assert(sizeof(Link) == 12);

// Trivially movable and without destructor, so that a node can share its
// place with fields of the kinds that never use the list: the node frees it
// (`clear`), and moves only once unlinked, when its lists hold no block.
class alignas(8) LinkList {
 public:
  constexpr LinkList() = default;
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;
  LinkList(LinkList&&) = default;
  LinkList& operator=(LinkList&&) = default;

  std::uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Link& operator[](std::size_t i) { return entries()[i]; }
  const Link& operator[](std::size_t i) const { return entries()[i]; }
  const Link& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("LinkList::at");
    return entries()[i];
  }
  // `(*this)[i].node`, `i` within the list. The list's first word is the
  // link's node in place and the block's address otherwise, so that a list
  // of one answers it with a single load.
  ReactiveNode* node_at(std::size_t i) const {
    std::uintptr_t first_word;
    std::memcpy(&first_word, this, sizeof first_word);
    if (in_place()) return reinterpret_cast<ReactiveNode*>(first_word);
    return reinterpret_cast<const Link*>(first_word)[i].node;
  }
  Link& back() { return entries()[size_ - 1]; }
  Link* begin() { return entries(); }
  Link* end() { return entries() + size_; }
  const Link* begin() const { return entries(); }
  const Link* end() const { return entries() + size_; }

  void push_back(Link link) {
    if (size_ == 0) {
      one_ = link;
    } else if (size_ == 1) {
      spill(link);
    } else {
      if (size_ == heap_.capacity) grow();
      heap_.entries[size_] = link;
    }
    ++size_;
  }
  void pop_back() {
    if (size_ == 2) {
      // Back to one link: it moves in place and the block goes.
      Link* block = heap_.entries;
      one_ = block[0];
      ::operator delete(block);
    }
    --size_;
  }
  // Drops every link and frees the block.
  void clear() {
    if (size_ > 1) ::operator delete(heap_.entries);
    size_ = 0;
  }

 private:
  struct [[gnu::packed]] Heap {
    Link* entries;
    std::uint32_t capacity;
  };

  bool in_place() const { return size_ <= 1; }
  Link* entries() { return in_place() ? &one_ : heap_.entries; }
  const Link* entries() const { return in_place() ? &one_ : heap_.entries; }

  // The second link: the one in place and `link` move to a block.
  void spill(Link link) {
    constexpr std::uint32_t kFirstCapacity = 2;
    auto* block = static_cast<Link*>(::operator new(kFirstCapacity * sizeof(Link)));
    block[0] = one_;
    block[1] = link;
    heap_ = {block, kFirstCapacity};
  }
  void grow() {
    const std::uint32_t capacity = heap_.capacity * 2;
    auto* grown = static_cast<Link*>(::operator new(capacity * sizeof(Link)));
    std::memcpy(static_cast<void*>(grown), heap_.entries, size_ * sizeof(Link));
    ::operator delete(heap_.entries);
    heap_ = {grown, capacity};
  }

  union {
    Link one_{nullptr, 0};  // while the size is at most 1
    Heap heap_;             // from two links up
  };
  std::uint32_t size_ = 0;
};
static_assert(sizeof(LinkList) == 16);

}  // namespace orv_reactive

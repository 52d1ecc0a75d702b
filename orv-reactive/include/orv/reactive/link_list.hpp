#pragma once
// A node's list of dependency links. The node holds one pointer; the size and
// capacity sit in front of the entries, so the many nodes without links of a
// kind (the sources of a signal, the subscribers of an effect) cost a single
// pointer, to a shared empty header, which spares every access a null test.

#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

#include "orv/base/gen_arena.hpp"

namespace orv_reactive {

// Index and version of a node or scope slot. Live ids never carry version 0.
using ReactiveId = orv::ArenaKey;

struct ReactiveNode;

// One end of a dependency: the node at the other end and the position of the
// mirror entry in that node's opposite list, so either entry is removed in
// constant time. Links only ever join live nodes (a node is unlinked on both
// sides before it is removed), so the address needs no version beside it.
struct Link {
  ReactiveNode* node;
  std::uint32_t mirror;
  // The id of the node at the other end.
  ReactiveId id() const;
};

class LinkList {
 public:
  LinkList() = default;
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;
  LinkList(LinkList&& other) noexcept : block_(std::exchange(other.block_, empty_block())) {}
  LinkList& operator=(LinkList&& other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~LinkList() {
    if (block_->capacity != 0) ::operator delete(block_);
  }

  std::uint32_t size() const { return block_->size; }
  bool empty() const { return size() == 0; }
  Link& operator[](std::size_t i) { return entries()[i]; }
  const Link& operator[](std::size_t i) const { return entries()[i]; }
  const Link& at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("LinkList::at");
    return entries()[i];
  }
  Link& back() { return entries()[block_->size - 1]; }
  Link* begin() { return entries(); }
  Link* end() { return entries() + size(); }
  const Link* begin() const { return entries(); }
  const Link* end() const { return entries() + size(); }

  void push_back(Link link) {
    if (block_->size == block_->capacity) grow();
    entries()[block_->size++] = link;
  }
  void pop_back() { --block_->size; }
  // Keeps the storage: a run that relinks reuses it.
  void clear() {
    if (block_->capacity != 0) block_->size = 0;
  }

 private:
  struct alignas(8) Block {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static_assert(alignof(Link) <= alignof(Block));

  Link* entries() const { return reinterpret_cast<Link*>(block_ + 1); }

  // Never written: its capacity of 0 makes the first push_back allocate.
  // A constant, so that lists can be constant-initialized.
  static constinit inline Block empty_{0, 0};
  static constexpr Block* empty_block() { return &empty_; }

  void grow() {
    const std::uint32_t capacity = block_->capacity == 0 ? 1 : block_->capacity * 2;
    auto* grown = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(Link)));
    grown->size = size();
    grown->capacity = capacity;
    for (std::uint32_t i = 0; i < grown->size; ++i) reinterpret_cast<Link*>(grown + 1)[i] = entries()[i];
    Block* old = std::exchange(block_, grown);
    if (old->capacity != 0) ::operator delete(old);
  }

  Block* block_ = empty_block();
};

}  // namespace orv_reactive

#pragma once
// A node's value, in two words: a value of a type kept in nodes
// (`kKeptInNode`) lies in the second word with its type in the first, so
// that a typed read is one test of the first word and one load beside it;
// a value of any other type lives in a shared cell that the second word
// points to, the first then being empty. Neither word set: no value.
//
// An effect never holds a value. Its drain key takes the first word, and
// the second stays empty: the key reads as the type of a value kept in the
// node or as no type, and never equals a type's identity (see
// `Runtime::set_drain_key`), so that any typed access to it fails.

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "orv/reactive/value_cell.hpp"

namespace orv_reactive {

// Stands in for the type while a value kept in the node is being written:
// typed reads find no value then, as they find none in a cell held for
// writing.
struct HeldForWriting {};

class NodeValue {
 public:
  constexpr NodeValue() : type_{}, cell_(nullptr) {}
  NodeValue(NodeValue&& other) noexcept : type_(other.type_), bits_(other.bits_) { other.forget(); }
  NodeValue& operator=(NodeValue&& other) noexcept {
    // The old value is dropped after this one holds the new value.
    NodeValue old(std::move(*this));
    type_ = other.type_;
    bits_ = other.bits_;
    other.forget();
    return *this;
  }
  NodeValue(const NodeValue&) = delete;
  NodeValue& operator=(const NodeValue&) = delete;
  ~NodeValue() {
    if (in_cell()) Rc<ValueCell>::adopt(cell_);
  }

  // The value as T when it is of type T (and not held for writing), else null.
  template <class T>
  T* get_if() {
    if constexpr (kKeptInNode<T>) {
      return type_ == type_id<T>() ? kept<T>() : nullptr;
    } else {
      return cell_value<T>(cell());
    }
  }
  template <class T>
  const T* get_if() const {
    return const_cast<NodeValue*>(this)->get_if<T>();
  }

  // The queries and stores below are for the values of signals and memos;
  // of an effect, the node answers that it holds none.

  // The cell the value lives in; null for none and for a value kept here.
  ValueCell* cell() const { return in_cell() ? cell_ : nullptr; }
  bool has_value() const { return !in_cell() || cell_ != nullptr; }
  // A value kept here under its own type (not held for writing).
  bool kept_here() const { return !in_cell() && type_ != type_id<HeldForWriting>(); }
  // Held for writing, in a cell or here.
  bool held_for_writing() const {
    return in_cell() ? cell_ && cell_->read_count() < 0 : type_ == type_id<HeldForWriting>();
  }

  // Stores a value kept in the node, dropping the one before.
  template <class T>
    requires kKeptInNode<T>
  void store(const T& value) {
    NodeValue old(std::move(*this));
    type_ = type_id<T>();
    bits_ = 0;
    ::new (static_cast<void*>(&bits_)) T(value);
  }
  // Stores the cell's value: a type kept in nodes goes here and the cell is
  // let go; any other stays in the cell. Answers what the value replaced.
  NodeValue store_cell(Rc<ValueCell> cell) {
    NodeValue old(std::move(*this));
    // A cell held for writing answers no type, and stays a cell.
    const TypeTag* tag = cell ? cell->type().tag : nullptr;
    if (tag && tag->unbox) {
      type_ = cell->type();
      bits_ = 0;
      tag->unbox(*cell, &bits_);
    } else {
      cell_ = cell.release();
    }
    return old;
  }
  // The value in a cell: its own, or a new one holding a copy of the value
  // kept here; null for none and for a value held for writing here.
  Rc<ValueCell> share_cell() const {
    if (in_cell()) return Rc<ValueCell>(cell_);
    if (type_ == type_id<HeldForWriting>()) return nullptr;
    return type_.tag->box(&bits_);
  }

  // Holds a value kept here for writing, and answers its type for
  // `end_write`.
  TypeId begin_write() { return std::exchange(type_, type_id<HeldForWriting>()); }
  void end_write(TypeId type) { type_ = type; }

  // The effect's view (see above).
  std::uint64_t drain_key() const { return drain_key_; }
  void set_drain_key(std::uint64_t key) {
    NodeValue old(std::move(*this));
    drain_key_ = key;
  }

 private:
  bool in_cell() const { return type_ == TypeId{}; }
  template <class T>
  T* kept() {
    T* value = std::launder(reinterpret_cast<T*>(&bits_));
    // Spares the callers of `get_if` a second test, of the address.
    if (!value) __builtin_unreachable();
    return value;
  }
  void forget() {
    type_ = {};
    cell_ = nullptr;
  }

  union {
    TypeId type_;              // signals and memos
    std::uint64_t drain_key_;  // effects
  };
  union {
    ValueCell* cell_;  // with no type: a reference of its own, or null
    std::uint64_t bits_;
  };
};

}  // namespace orv_reactive

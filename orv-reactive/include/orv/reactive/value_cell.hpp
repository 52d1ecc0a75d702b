#pragma once
// The shared holder of a node's value. The value is stored with the identity
// of its type so that type-erased lookups can check every typed access; the
// read counter tells readers in flight (> 0) from a write in progress (-1).
// A cell held for writing answers no type, so the one test of a typed read
// also turns it away during the write.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "orv/reactive/rc.hpp"

namespace orv_reactive {

class ValueCell;

// Whether a node keeps values of T itself, beside their type, instead of in
// a cell: values that copy as plain bytes and fit a word (numbers, enums,
// pointers, small plain structs) and can be copied. Their comparison may
// still run code.
template <class T>
inline constexpr bool kKeptInNode = std::is_trivially_copyable_v<T> && std::is_copy_constructible_v<T> &&
                                    sizeof(T) <= 8 && alignof(T) <= 8;

// What a type-erased path needs of a type kept in nodes; empty for others.
struct TypeTag {
  // A new cell holding the value whose bytes `bits` holds.
  Rc<ValueCell> (*box)(const void* bits) = nullptr;
  // Copies the value of a cell of the type into `bits`.
  void (*unbox)(const ValueCell& cell, void* bits) = nullptr;
};

// Identity of a value type: the address of a per-type tag. Inline function
// statics are unique across the whole program, so equal types give equal ids.
struct TypeId {
  const TypeTag* tag = nullptr;
  friend bool operator==(TypeId, TypeId) = default;
};

template <class T>
TypeId type_id();

class ValueCell : public RcObject {
 public:
  explicit ValueCell(TypeId type) : type_(type) {}

  TypeId type() const { return type_; }
  // 0 free, n > 0 readers in flight, -1 held for writing.
  std::intptr_t read_count() const { return readers_; }

 private:
  friend class CellRead;
  friend class CellWrite;
  TypeId type_;
  std::intptr_t readers_ = 0;
};

template <class T>
class TypedCell final : public ValueCell {
 public:
  template <class... Args>
  explicit TypedCell(Args&&... args) : ValueCell(type_id<T>()), value(std::forward<Args>(args)...) {}
  T value;
};

template <class T>
TypeId type_id() {
  if constexpr (kKeptInNode<T>) {
    static constexpr TypeTag tag{
        [](const void* bits) -> Rc<ValueCell> {
          std::array<unsigned char, sizeof(T)> bytes;
          std::memcpy(bytes.data(), bits, sizeof(T));
          return make_rc<TypedCell<T>>(std::bit_cast<T>(bytes));
        },
        [](const ValueCell& cell, void* bits) {
          std::memcpy(bits, &static_cast<const TypedCell<T>&>(cell).value, sizeof(T));
        },
    };
    return TypeId{&tag};
  } else {
    static constexpr TypeTag tag{};
    return TypeId{&tag};
  }
}

// The cell's value as T when the stored type is T, else null.
template <class T>
T* cell_value(ValueCell& cell) {
  return cell.type() == type_id<T>() ? &static_cast<TypedCell<T>&>(cell).value : nullptr;
}
// As above for a cell that may be missing (a node gone or without value).
template <class T>
T* cell_value(ValueCell* cell) {
  return cell ? cell_value<T>(*cell) : nullptr;
}

// Holds the cell for reading for the guard's lifetime. The caller found the
// value with `cell_value` first: a cell held for writing cannot be read.
class CellRead {
 public:
  explicit CellRead(ValueCell& cell) : cell_(cell) { ++cell_.readers_; }
  CellRead(const CellRead&) = delete;
  CellRead& operator=(const CellRead&) = delete;
  ~CellRead() { --cell_.readers_; }

 private:
  ValueCell& cell_;
};

// Holds a free cell for writing for the guard's lifetime; the writer takes
// the value's address before.
class CellWrite {
 public:
  explicit CellWrite(ValueCell& cell) : cell_(cell), type_(std::exchange(cell.type_, TypeId{})) {
    cell_.readers_ = -1;
  }
  CellWrite(const CellWrite&) = delete;
  CellWrite& operator=(const CellWrite&) = delete;
  ~CellWrite() {
    cell_.readers_ = 0;
    cell_.type_ = type_;
  }

 private:
  ValueCell& cell_;
  TypeId type_;
};

}  // namespace orv_reactive

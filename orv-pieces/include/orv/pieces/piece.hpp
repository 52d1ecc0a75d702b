#pragma once
// Boxed pieces. Pieces are values of many types; whatever holds a piece of
// any type (a container's child, a list of labels) holds it as an AnyPiece:
// the piece's record on the heap and a table of the operations its type
// needs. A box is built at most once; building consumes the record, and a
// box dropped unbuilt destroys the piece without building it.

#include <concepts>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "orv/core/tree/node_id.hpp"

namespace orv_pieces {

using orv_core::tree::NodeId;

// Where a build puts its nodes: new nodes are appended under `parent`. A
// piece that creates a node builds its children with a context naming it.
struct BuildCtx {
  NodeId parent;
};

// A piece builds once, by value, and answers its outermost node.
template <class P>
concept Piece = std::is_nothrow_move_constructible_v<P> && requires(P piece, BuildCtx ctx) {
  { std::move(piece).build(ctx) } -> std::same_as<NodeId>;
};

class AnyPiece {
 public:
  AnyPiece() = default;

  // A box is no piece of its own: testing that first keeps the test of
  // `Piece` (which asks whether the type moves) from asking it of AnyPiece.
  template <class P>
    requires(!std::same_as<std::decay_t<P>, AnyPiece> && Piece<P>)
  AnyPiece(P piece)  // NOLINT: any piece boxes implicitly
      : table_(&table_of<P>) {
    if constexpr (is_inline<P>) {
      // An empty piece has no state to keep: it lives in the box itself and
      // costs no allocation.
      ::new (static_cast<void*>(inline_)) P(std::move(piece));
      record_ = inline_;
    } else {
      void* memory = ::operator new(sizeof(P), std::align_val_t{alignof(P)});
      ::new (memory) P(std::move(piece));
      record_ = memory;
    }
  }

  AnyPiece(AnyPiece&& other) noexcept { take(other); }
  AnyPiece& operator=(AnyPiece&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  ~AnyPiece() { reset(); }

  // False once built, moved from or default-made.
  bool has_piece() const { return table_ != nullptr; }

  // Builds the piece under ctx.parent and frees its record; the box is empty
  // afterwards. Building an empty box is a programming error and faults.
  NodeId build(BuildCtx ctx) &&;

 private:
  struct Table {
    void (*drop)(void* record);              // destroys in place
    NodeId (*build)(void* record, BuildCtx);  // moves out, builds, destroys
    void (*relocate)(void* from, void* to);   // inline records only
    std::size_t size;                         // 0 for inline records
    std::size_t align;
  };

  template <class P>
  static constexpr bool is_inline =
      std::is_empty_v<P> && sizeof(P) <= 1 && alignof(P) <= alignof(std::max_align_t);

  template <class P>
  static constexpr Table table_of{
      [](void* record) { static_cast<P*>(record)->~P(); },
      [](void* record, BuildCtx ctx) {
        P& stored = *static_cast<P*>(record);
        P piece(std::move(stored));
        stored.~P();
        return std::move(piece).build(ctx);
      },
      [](void* from, void* to) {
        P& source = *static_cast<P*>(from);
        ::new (to) P(std::move(source));
        source.~P();
      },
      is_inline<P> ? 0 : sizeof(P),
      alignof(P),
  };

  void take(AnyPiece& other) noexcept;
  void reset() noexcept;
  void free_record() noexcept;

  void* record_ = nullptr;
  const Table* table_ = nullptr;
  alignas(std::max_align_t) unsigned char inline_[1]{};
};

}  // namespace orv_pieces

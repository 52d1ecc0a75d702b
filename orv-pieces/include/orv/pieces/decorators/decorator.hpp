#pragma once
// A decorator is a piece that holds the piece it encloses and one value, and
// adds one concern to it (insets, growth, a surface, accessibility, an
// interaction). Modifiers push a wrapper that captures only the value; the
// decorated build calls it with the piece built up so far and builds the
// decorator it answers.

#include <functional>
#include <utility>

#include "orv/pieces/piece.hpp"

namespace orv_pieces {

// A one-shot boxed callable, consumed by its call.
using PieceWrapper = std::move_only_function<AnyPiece(AnyPiece piece) &&>;

namespace decorators {

// The wrapper that encloses its piece in a Decorator{inner, value}.
template <class Decorator, class Value>
PieceWrapper wrapper_of(Value value) {
  return [value = std::move(value)](AnyPiece inner) mutable -> AnyPiece {
    return Decorator{std::move(inner), std::move(value)};
  };
}

}  // namespace decorators
}  // namespace orv_pieces

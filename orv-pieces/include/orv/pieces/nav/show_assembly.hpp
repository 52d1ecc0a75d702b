#pragma once
// Conditional screen content assembled from an application's captured
// state: each callable gets its own copy of what it needs, and the result is
// one boxed piece the screen places like any other.

#include <cstdint>
#include <utility>

#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces::nav {

// Shows view(state) while condition(state, a, b) holds, else fallback().
template <class State, class Condition, class View, class Fallback>
AnyPiece show_piece_assemble(State state, std::uint64_t a, std::uint64_t b, Condition condition, View view,
                             Fallback fallback) {
  return containers::ShowPiece::when(
             [state, a, b, condition = std::move(condition)] { return condition(state, a, b); },
             [state, view = std::move(view)]() -> AnyPiece { return view(state); })
      .otherwise([fallback = std::move(fallback)]() -> AnyPiece { return fallback(); });
}

// Shows view(state, flag) while condition(state, flag) holds, else
// fallback(state, flag).
template <class State, class Condition, class View, class Fallback>
AnyPiece show_piece_assemble_flag(State state, bool flag, Condition condition, View view, Fallback fallback) {
  return containers::ShowPiece::when(
             [state, flag, condition = std::move(condition)] { return condition(state, flag); },
             [state, flag, view = std::move(view)]() -> AnyPiece { return view(state, flag); })
      .otherwise([state, flag, fallback = std::move(fallback)]() -> AnyPiece { return fallback(state, flag); });
}

}  // namespace orv_pieces::nav

#pragma once
// A container's fixed sequence of children (builders, plain pieces, boxed
// pieces), built in declaration order under the container's node; each
// child appends its own outermost node there.

#include <tuple>
#include <utility>

#include "orv/pieces/piece.hpp"

namespace orv_pieces {

template <Piece... Children>
void build_children(std::tuple<Children...> children, BuildCtx ctx) {
  std::apply([&](Children&... child) { (static_cast<void>(std::move(child).build(ctx)), ...); },
             children);
}

}  // namespace orv_pieces

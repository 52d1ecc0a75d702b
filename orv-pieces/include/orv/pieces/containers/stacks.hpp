#pragma once
// Containers that place a fixed sequence of children: one below the other,
// side by side (wrapping, in equal cells, or scrolling sideways), or on top
// of each other. Each builds one "orv.container" whose layout does the
// placing, with one child node per position: an empty position (a box
// without a piece) builds an empty layout node, so positions stay stable.

#include <cstdint>
#include <utility>
#include <vector>

#include "orv/pieces/piece.hpp"

namespace orv_pieces::containers {

using Children = std::vector<AnyPiece>;

// Boxes any pieces, in order, as a container's children.
template <class... P>
Children children(P&&... pieces) {
  Children out;
  out.reserve(sizeof...(P));
  (out.push_back(AnyPiece(std::forward<P>(pieces))), ...);
  return out;
}

struct StackPiece {
  Children items;
  double spacing = 0;
  std::uint8_t alignment = 0;  // across: 0 leading, 1 centre, 2 trailing (3 as centre)
  NodeId build(BuildCtx ctx) &&;
};


struct RowPiece {
  Children items;
  std::uint64_t overflow = 0;  // 0 none, 1 wrap, 2 equal cells, anything else scrolls
  double line_spacing = 0;     // between wrapped lines
  double spacing = 0;
  std::uint8_t alignment = 0;  // across: 0 top, 1 centre, 2 bottom, 3 first baseline
  NodeId build(BuildCtx ctx) &&;
};

struct OverlayPiece {
  Children items;
  std::uint8_t alignment = 4;  // 3 x 3, row by row from the top; 4 centred
  NodeId build(BuildCtx ctx) &&;
};

// Builds each child under ctx.parent in order; an empty box builds an empty
// layout node in its place.
void build_positions(Children items, BuildCtx ctx);

}  // namespace orv_pieces::containers

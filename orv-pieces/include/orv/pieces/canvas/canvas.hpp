#pragma once
// A drawing surface: the draw function fills an empty list for the canvas's
// current size, and the list goes to the "orv.canvas" node only when it
// differs from the one sent last. The canvas draws again when it is resized
// and whenever something the draw function read changes.

#include <functional>

#include "orv/pieces/piece.hpp"
#include "orv/spec/drawing/draw_item.hpp"

namespace orv_pieces::canvas {

using orv_spec::DrawList;
using DrawFn = std::function<void(DrawList& list, double width, double height)>;

struct CanvasPiece {
  DrawFn draw;
  NodeId build(BuildCtx ctx) &&;
};

}  // namespace orv_pieces::canvas

#pragma once
// The painter holds coordinates in fixed point and loses any shape with a
// point more than about 8 million pixels away, which a tile drawn far past
// its own zoom, or the app's own shape at a deep zoom, reaches.

#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/view/projection.hpp"

namespace orv_piece_map::render {

// How far past the view a shape may reach before it is cut.
inline constexpr double kPaintReach = 1 << 20;

// Rings reaching farther past `view` than kPaintReach are cut to the view
// grown by it, which changes nothing nearer than that: a closed ring stays
// one ring, an open line may fall into several parts. `origin` and `size`
// follow the cut; rings within reach stay as they are.
void keep_within_reach(ScreenRings& rings, const view::ScreenRect& view, bool closed);

}  // namespace orv_piece_map::render

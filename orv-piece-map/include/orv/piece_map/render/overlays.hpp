#pragma once
// The application's own drawing over the map: shapes given in degrees and
// marker pins with their labels, projected anew every frame. Positions are
// turned by the bearing point by point, so pins and text stay upright.

#include <optional>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/state/map_state.hpp"
#include "orv/spec/drawing/draw_item.hpp"

namespace orv_piece_map::render {

// Shapes in list order; a later one is painted over an earlier one.
void draw_shapes(orv_spec::DrawList& list, const camera::Camera& camera, const std::vector<MapShape>& shapes);
// Pins of the markers within 40 px of the viewport, each with its label.
void draw_markers(orv_spec::DrawList& list, const camera::Camera& camera, const MarkerList& markers);

// How far the pin's head centre sits above its tip; taps hit the head.
inline constexpr double kPinHeadAbove = 18.0;

// The topmost (last) marker whose pin is under the screen point: within
// 15 px of the head centre, or within 9 px of the stem from head to tip.
std::optional<MarkerId> marker_at(const camera::Camera& camera, const MarkerList& markers, double x, double y);

}  // namespace orv_piece_map::render

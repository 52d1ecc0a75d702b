#pragma once
// Which drawn features lie under a tapped point, answered from what the
// last frame showed.

#include <vector>

#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/render/place_tiles.hpp"
#include "orv/piece_map/render/rendered_feature.hpp"
#include "orv/piece_map/style/style.hpp"

namespace orv_piece_map::render {

// Topmost layer first; within a layer and tile, the last drawn first. The
// point is in screen pixels and is turned back by the bearing first.
std::vector<RenderedFeature> query_features(const style::MapStyle& style, const camera::Camera& camera,
                                            const std::vector<PlacedTile>& tiles, double x, double y);

}  // namespace orv_piece_map::render

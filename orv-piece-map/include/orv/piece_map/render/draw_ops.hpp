#pragma once
// The small vocabulary every map painter shares: one-item appends to a
// drawing list, tile geometry projected and thinned into screen rings, rings
// as a path, and the weight and slant a style's font name asks for.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/spec/drawing/draw_item.hpp"

namespace orv_piece_map::render {

using camera::ScreenPoint;
using orv_spec::ColorRef;
using orv_spec::DrawList;
using orv_spec::Shape;
using orv_spec::StrokeStyle;
using Ring = std::vector<ScreenPoint>;

void fill(DrawList& list, Shape shape, ColorRef color);
void stroke(DrawList& list, Shape shape, ColorRef color, StrokeStyle style);
// A solid stroke of `width` in the canvas's default style.
void stroke_plain(DrawList& list, Shape shape, ColorRef color, double width);
void fill_at(DrawList& list, Shape shape, std::vector<ScreenPoint> positions, ColorRef color);
void stroke_at(DrawList& list, Shape shape, std::vector<ScreenPoint> positions, ColorRef color, StrokeStyle style);

struct ScreenRings {
  std::vector<Ring> rings;     // input order; rings left empty are dropped
  ScreenPoint origin;          // smallest x and y of the kept points
  ScreenPoint size;            // extent of the kept points
  bool empty() const { return rings.empty(); }
  // Sets `origin` and `size` from the rings' points, NaN coordinates left
  // out; both stay as they are when there are no rings.
  void measure();
};

// Maps tile units to pixels (p × scale + origin), drops points closer than
// 0.75 px on both axes to the last kept one, stores closed rings open, and
// simplifies rings of three or more points within 0.4 px.
ScreenRings project_rings(const std::vector<std::span<const mvt::TilePoint>>& rings, double origin_x,
                          double origin_y, double scale, bool closed);
ScreenRings project_feature(const mvt::TileFeature& feature, double origin_x, double origin_y, double scale,
                            bool closed);
Shape rings_to_path(const std::vector<Ring>& rings, bool close);

// The family stays absent (the backend's default); the name only selects
// weight and slant.
orv_spec::FontStyle font_from_name(std::optional<std::string_view> name);

}  // namespace orv_piece_map::render

/*
 * Turns map overlays into draw-list items and finds the marker under a screen point. Shapes are
 * projected to the screen, cut to the painter's reach and then filled or stroked. A marker is
 * anchored at its projected point, with its head kPinHeadAbove higher, and drawing and hit testing
 * both rely on that geometry. Markers are drawn front to back of the list and searched from the
 * back, so where two overlap the one drawn last is found.
 */
#include "orv/piece_map/render/overlays.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/render/paint_reach.hpp"
#include "orv/piece_map/view/projection.hpp"

namespace orv_piece_map::render {
namespace {

using orv_spec::Rgba;

// How far an anchor may lie past a view edge before its whole pin is skipped: x = -40 is still
// drawn, x = -41 is not.
constexpr double kMarkerMargin = 40.0;
constexpr double kTailHalfWidth = 6.3;
constexpr double kTailDrop = kPinHeadAbove * 0.3;
constexpr double kLabelOffset = 15.0;
constexpr double kLabelSize = 13.0;
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kLabelInk{0.1, 0.1, 0.1, 1.0};

Rgba rgba(const MapRgba& c) { return {c.r, c.g, c.b, c.a}; }
double stroke_width(double width) { return width > 0 ? width : 0.0; }  // NaN draws as 0

Shape polygon(const std::vector<ScreenPoint>& points) {
  Shape::Polygon shape;
  shape.points.reserve(points.size());
  for (const ScreenPoint& p : points) shape.points.push_back({p.x, p.y});
  return shape;
}

// A shape's screen points, cut to the painter's reach when one lies far off
// the view, as a deep zoom puts a point a few degrees away.
std::vector<Ring> within_reach(Ring points, const camera::Camera& camera, bool closed) {
  // The bounds must be measured before the cut, since keep_within_reach decides from them whether
  // there is anything to cut.
  ScreenRings rings{{std::move(points)}};
  rings.measure();
  keep_within_reach(rings, {0, 0, camera.width, camera.height}, closed);
  // The explicit move is needed because a member of a local is not moved on return by itself;
  // without it the points would be copied.
  return std::move(rings.rings);
}

// Cutting a closed ring gives one ring or none, so kept[0] is the whole result. The stroke follows
// the cut outline too, including the edges that run along the border of the reach, outside the
// view.
void fill_and_stroke(DrawList& list, Ring points, const camera::Camera& camera, const MapRgba& fill_color,
                     const MapRgba& stroke_color, double width) {
  std::vector<Ring> kept = within_reach(std::move(points), camera, true);
  if (kept.empty()) return;  // nothing of it comes near the view
  const Shape shape = polygon(kept[0]);
  fill(list, shape, rgba(fill_color));
  stroke_plain(list, shape, rgba(stroke_color), stroke_width(width));
}

Shape::Ellipse circle_about(double x, double y, double diameter) {
  return {x - diameter / 2, y - diameter / 2, diameter, diameter};
}

}  // namespace

void draw_shapes(DrawList& list, const camera::Camera& camera, const std::vector<MapShape>& shapes) {
  for (const MapShape& shape : shapes) {
    if (const auto* line = std::get_if<MapPolyline>(&shape)) {
      if (line->points.size() < 2) continue;
      // An open line can leave the reach and come back, so it may return as several parts. They go
      // into one path, unclosed, and no stroke joins them.
      const std::vector<Ring> parts = within_reach(view::lonlat_points_to_screen(line->points, camera), camera, false);
      if (parts.empty()) continue;  // nothing of it comes near the view
      stroke_plain(list, rings_to_path(parts, false), rgba(line->stroke), stroke_width(line->stroke_width));
    } else if (const auto* area = std::get_if<MapPolygon>(&shape)) {
      if (area->points.size() < 3) continue;
      fill_and_stroke(list, view::lonlat_points_to_screen(area->points, camera), camera, area->fill, area->stroke,
                      area->stroke_width);
    } else if (const auto* circle = std::get_if<MapCircle>(&shape)) {
      if (std::isnan(circle->radius_m)) continue;  // no size: every point would be NaN
      const LonLat centre = normalize_lonlat(circle->lon, circle->lat);
      constexpr double kRadians = std::numbers::pi / 180;
      // This call takes latitude first and in radians, the reverse of the lon, lat order in
      // degrees used elsewhere here.
      fill_and_stroke(list, view::ground_circle_points(centre.lat * kRadians, centre.lon * kRadians,
                                                       circle->radius_m, camera),
                      camera, circle->fill, circle->stroke, circle->stroke_width);
    }
  }
}

void draw_markers(DrawList& list, const camera::Camera& camera, const MarkerList& markers) {
  const orv_spec::FontStyle font = font_from_name("Noto Sans Bold");
  for (const auto& [id, marker] : markers) {
    const ScreenPoint a = view::project_lonlat(marker.lon, marker.lat, camera);
    // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison,
    // skips the marker too.
    if (!(a.x >= -kMarkerMargin && a.x <= camera.width + kMarkerMargin && a.y >= -kMarkerMargin &&
          a.y <= camera.height + kMarkerMargin))
      continue;
    // Screen y grows downwards, so subtracting puts the head above the anchor.
    const ScreenPoint head{a.x, a.y - kPinHeadAbove};
    const Shape tail = polygon({{head.x - kTailHalfWidth, head.y + kTailDrop},
                                {head.x + kTailHalfWidth, head.y + kTailDrop},
                                {a.x, a.y}});
    const Rgba color = rgba(marker.color);
    // The order builds the pin from the back: a white tail with a stroke 3 wide leaves a rim of
    // 1.5, the coloured tail goes over it, and the discs then cover the tail's top. Diameters 21
    // and 18 give the head the same 1.5 rim.
    fill(list, tail, kWhite);
    stroke_plain(list, tail, kWhite, 3.0);
    fill(list, tail, color);
    fill(list, circle_about(a.x, head.y, 21), kWhite);
    fill(list, circle_about(a.x, head.y, 18), color);
    fill(list, circle_about(a.x, head.y, 6), kWhite);
    const std::string text = marker.subtitle.empty() ? marker.title : marker.title + "\n" + marker.subtitle;
    if (text.empty()) continue;
    orv_spec::CanvasTextStyle style;
    style.italic = font.italic;
    style.weight = font.weight;
    style.size = kLabelSize;
    style.horizontal = orv_spec::HorizontalAlign::Start;
    style.vertical = orv_spec::VerticalAlign::Middle;
    style.color = kWhite;
    // Four white copies, each shifted one unit diagonally, form a halo that keeps the label
    // readable over the map. The dark copy must come last to lie on top.
    for (const auto& [dx, dy] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {-1.0, 1.0}, {1.0, 1.0}})
      list.text(text, a.x + kLabelOffset + dx, head.y + dy, style);
    style.color = kLabelInk;
    list.text(text, a.x + kLabelOffset, head.y, style);
  }
}

// Returns nullopt when no marker is hit. There is no margin test as in draw_markers, since a point
// far from the pin fails the distance tests anyway.
std::optional<MarkerId> marker_at(const camera::Camera& camera, const MarkerList& markers, double x, double y) {
  constexpr double kHeadRadius = 15.0, kStemHalfWidth = 9.0;
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    const ScreenPoint p = view::project_lonlat(it->second.lon, it->second.lat, camera);
    const double head_y = p.y - kPinHeadAbove;
    // The point of the stem nearest to y: the head centre when y is above it, the anchor when y is
    // below it, and y itself in between.
    const double stem_y = head_y + std::clamp((y - head_y) / kPinHeadAbove, 0.0, 1.0) * kPinHeadAbove;
    // The target is a disc of radius 15 about the head, wider than the 10.5 drawn, or a strip 18
    // wide that runs from 9 above the head centre to 9 below the anchor.
    if (std::hypot(x - p.x, y - head_y) <= kHeadRadius ||
        (std::abs(x - p.x) <= kStemHalfWidth && std::abs(y - stem_y) <= kStemHalfWidth))
      return it->first;
  }
  return std::nullopt;
}

}  // namespace orv_piece_map::render

/*
 * Finds the features under a screen point, topmost layer first and, within a layer, last drawn
 * first. The point is turned into the frame the tiles are placed in, then each layer that is
 * visible at the camera's zoom is tested against the tile whose clip holds the point. Candidates
 * come from the tile's cached filter results, and the hit test depends on the kind of layer. Fills
 * and lines are tested on rings projected with the same helper the drawing uses, circles and
 * symbols on the bare points.
 */
#include "orv/piece_map/render/feature_query.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "orv/piece_map/render/draw_ops.hpp"

namespace orv_piece_map::render {
namespace {

using expression::EvaluationContext;
using style::LayerType;

// The least distance in pixels at which a line still counts as hit, so thin lines can be picked.
constexpr double kMinLineTolerance = 6.0;
constexpr double kCircleTolerance = 6.0;
constexpr double kSymbolToleranceSquared = 144.0;  // 12 px

bool inside_clip(const ScreenRect& r, double x, double y) {
  return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

// When a and b are the same place t stays 0 and this is the distance to a point; line_hit relies
// on that for rings of one point.
double squared_distance(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = 0;
  if (length2 > std::numeric_limits<double>::epsilon())
    t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}

// A cheap test that spares the walk over the edges; grow must be at least the hit distance or near
// misses outside the box would be lost.
bool in_box(const ScreenRings& rings, ScreenPoint p, double grow) {
  return p.x >= rings.origin.x - grow && p.x <= rings.origin.x + rings.size.x + grow &&
         p.y >= rings.origin.y - grow && p.y <= rings.origin.y + rings.size.y + grow;
}

bool fill_hit(const ScreenRings& rings, ScreenPoint p) {
  if (rings.empty() || !in_box(rings, p, 0)) return false;
  // One flag runs through all rings, so a hole inside an outer ring flips it back to outside.
  bool inside = false;
  for (const Ring& ring : rings.rings) {
    if (ring.size() <= 2) continue;
    // j trails i and starts at the last point, which covers the closing edge without a repeated
    // point.
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const ScreenPoint a = ring[i], b = ring[j];
      // The first test is true only when the edge spans p.y, so a.y and b.y differ and the
      // division is defined. For the square (0,0) to (10,10) and the point (4,5), only the side at
      // x = 10 lies to the right, so there is one flip and the point is inside.
      if ((p.y < a.y) != (p.y < b.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

bool line_hit(const ScreenRings& rings, ScreenPoint p, double d, bool polygon) {
  if (rings.empty() || !in_box(rings, p, d)) return false;
  const double d2 = d * d;
  for (const Ring& ring : rings.rings) {
    if (ring.size() == 1) {
      if (squared_distance(p, ring[0], ring[0]) <= d2) return true;
      continue;
    }
    for (std::size_t i = 1; i < ring.size(); ++i)
      if (squared_distance(p, ring[i - 1], ring[i]) <= d2) return true;
    // Closed rings carry no repeated point, so the edge from last to first is tested apart.
    if (polygon && ring.size() > 2 && squared_distance(p, ring.back(), ring.front()) <= d2) return true;
  }
  return false;
}

bool near_a_point(const mvt::TileFeature& feature, const PlacedTile& placed, double scale, ScreenPoint p,
                  double limit2) {
  return std::ranges::any_of(feature.geometry.points(), [&](const mvt::TilePoint& q) {
    const double dx = q.x * scale + placed.origin_x - p.x, dy = q.y * scale + placed.origin_y - p.y;
    return dx * dx + dy * dy <= limit2;
  });
}

RenderedFeature describe(const style::StyleLayer& layer, const mvt::TileFeature& feature) {
  RenderedFeature out;
  out.layer = layer.id;
  // The layer must name a source layer; query_features skips those that do not.
  out.source_layer = *layer.source_layer;
  out.id = feature.id;
  for (const auto& [key, value] : feature.properties) out.properties.emplace(std::string(key), value);
  out.geometry_type = static_cast<std::uint8_t>(feature.type);
  return out;
}

}  // namespace

std::vector<RenderedFeature> query_features(const style::MapStyle& style, const camera::Camera& camera,
                                            const std::vector<PlacedTile>& tiles, double x, double y) {
  ScreenPoint p{x, y};
  // Tiles are placed without rotation, so the point is turned about the viewport centre instead.
  // In 800 by 600 with bearing 90, (500,300) becomes (400,400).
  if (camera.bearing != 0) {
    const double dx = x - camera.width / 2, dy = y - camera.height / 2;
    const double b = camera.bearing * std::numbers::pi / 180;
    p = {dx * std::cos(b) - dy * std::sin(b) + camera.width / 2, dx * std::sin(b) + dy * std::cos(b) + camera.height / 2};
  }
  std::vector<RenderedFeature> out;
  for (std::size_t index = style.layers.size(); index-- > 0;) {
    const style::StyleLayer& layer = style.layers[index];
    const LayerType::Kind kind = layer.kind.kind();
    // The zoom range includes minzoom and excludes maxzoom, as in drawing.
    if (!layer.visible || layer.minzoom > camera.zoom || !(layer.maxzoom > camera.zoom) || !layer.source ||
        !layer.source_layer || kind == LayerType::Kind::Background || kind == LayerType::Kind::Other)
      continue;
    for (const PlacedTile& placed : tiles) {
      if (!placed.tile || placed.source != *layer.source) continue;
      if (std::ranges::none_of(placed.clips, [&](const ScreenRect& r) { return inside_clip(r, p.x, p.y); }))
        continue;
      const mvt::TileLayer* tile_layer = placed.tile->layer(*layer.source_layer);
      // A tile without this layer does not end the search; another tile that covers the point may
      // still answer.
      if (!tile_layer) continue;
      // An extent of 0 counts as 1 to avoid dividing by zero. A 512 pixel tile with extent 4096
      // gives 0.125 pixels per unit.
      const double scale = placed.size / static_cast<double>(std::max(tile_layer->extent, std::uint32_t{1}));
      const FeatureIndices matching = placed.tile->matching_features(index, layer, *tile_layer);
      if (!matching) break;
      // Later features are painted over earlier ones, so walking backwards lists the uppermost
      // first.
      for (auto it = matching->rbegin(); it != matching->rend(); ++it) {
        const mvt::TileFeature& feature = tile_layer->features[*it];
        EvaluationContext ctx;
        ctx.zoom = camera.zoom;
        ctx.feature = &feature;
        const bool polygon = feature.type == mvt::GeometryType::Polygon;
        bool hit = false;
        if (kind == LayerType::Kind::Fill) {
          hit = polygon && fill_hit(project_feature(feature, placed.origin_x, placed.origin_y, scale, true), p);
        } else if (const auto* line = layer.kind.get<style::LineProperties>()) {
          // A width that is not a number counts as 0, as a negative one does.
          const double d = std::fmax(std::fmax(line->line_width.evaluate_number(ctx), 0.0) / 2, kMinLineTolerance);
          // The distance is half the width but at least the tolerance: a width of 20 gives 10, a
          // width of 4 gives 6.
          hit = line_hit(project_feature(feature, placed.origin_x, placed.origin_y, scale, polygon), p, d, polygon);
        } else if (const auto* circle = layer.kind.get<style::CircleProperties>()) {
          // A radius that is not a number counts as 0, as the drawing does.
          const double limit = std::fmax(circle->circle_radius.evaluate_number(ctx), 0.0) + kCircleTolerance;
          hit = near_a_point(feature, placed, scale, p, limit * limit);
        } else if (kind == LayerType::Kind::Symbol) {
          hit = feature.type == mvt::GeometryType::Point &&
                near_a_point(feature, placed, scale, p, kSymbolToleranceSquared);
        }
        if (hit) out.push_back(describe(layer, feature));
      }
      // A point on the edge shared by two tiles lies in both clips; the first
      // tile answers alone, so a feature cut at that edge is reported once.
      break;
    }
  }
  return out;
}

}  // namespace orv_piece_map::render

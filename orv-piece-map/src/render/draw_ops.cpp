/*
 * Projects tile geometry into screen rings and wraps shapes, colours and stroke styles into items
 * on a draw list. Projection runs in a fixed order: scale and shift, drop points that lie close
 * together, remove a repeated closing point, simplify, then measure the box around what is left.
 * rings_to_path turns such rings into a path for the fill and stroke helpers.
 */
#include "orv/piece_map/render/draw_ops.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "orv/base/ascii.hpp"

namespace orv_piece_map::render {
namespace {

using orv_spec::DrawItem;
using orv_spec::Paint;

// Counted in pixels on each axis separately; a point is dropped only when it is this close on
// both.
constexpr double kThinning = 0.75;
constexpr double kSimplifySquared = 0.16;  // 0.4 px

std::vector<orv_spec::Point> points_of(std::vector<ScreenPoint> positions) {
  std::vector<orv_spec::Point> out;
  out.reserve(positions.size());
  for (const ScreenPoint& p : positions) out.push_back({p.x, p.y});
  return out;
}

// A segment prepared once for the distances of many points to it.
struct Chord {
  ScreenPoint a;
  double dx, dy, length2;
  Chord(ScreenPoint a, ScreenPoint b) : a(a), dx(b.x - a.x), dy(b.y - a.y), length2(dx * dx + dy * dy) {}
  double squared_distance(ScreenPoint p) const {
    const double px = p.x - a.x, py = p.y - a.y;
    // With both ends in one place there is no direction to project on, and the division below
    // would be by zero, so the distance to that place is used.
    if (length2 <= std::numeric_limits<double>::epsilon()) return px * px + py * py;
    // Clamping measures to the segment and not to the endless line. From (0,0)-(10,0) to the point
    // (13,4), t is 1, the offset is (3,4) and the result 25.
    const double t = std::clamp((px * dx + py * dy) / length2, 0.0, 1.0);
    const double ex = px - t * dx, ey = py - t * dy;
    return ex * ex + ey * ey;
  }
};

// Douglas–Peucker with an explicit stack, so deep rings cannot overflow it;
// the marks and the stack are reused from ring to ring.
void simplify(Ring& ring) {
  thread_local std::vector<std::uint8_t> kept;
  thread_local std::vector<std::pair<std::size_t, std::size_t>> stack;
  kept.assign(ring.size(), 0);
  // Needs a ring that is not empty; project() calls this with three points or more.
  kept.front() = kept.back() = 1;
  stack.assign(1, {0, ring.size() - 1});
  // A ring whose farthest point keeps falling next to an end (a zigzag) is
  // split one point at a time, quadratic in its length: a tile of one such
  // line would stall the drawing for seconds. Past this many distance
  // tests, far more than a balanced split needs, the ranges still open
  // keep all their points.
  std::size_t budget = 64 * ring.size() + 4096;
  while (!stack.empty()) {
    const auto [s, e] = stack.back();
    stack.pop_back();
    if (e <= s + 1) continue;
    // The cost of a range is its number of inner points, checked before it is spent so that the
    // unsigned budget cannot wrap. A ring of 100 points starts with 10496. The fill stops short of
    // e because a range's ends are marked already.
    if (e - s - 1 > budget) {
      std::fill(kept.begin() + static_cast<std::ptrdiff_t>(s), kept.begin() + static_cast<std::ptrdiff_t>(e), 1);
      continue;
    }
    budget -= e - s - 1;
    const Chord chord(ring[s], ring[e]);
    double largest = 0;
    std::size_t chosen = 0;
    for (std::size_t i = s + 1; i < e; ++i) {
      const double d = chord.squared_distance(ring[i]);
      if (d > largest) largest = d, chosen = i;
    }
    // When no inner point is farther off than the tolerance, all of them stay unmarked and go.
    // Otherwise the farthest is kept and becomes an end of both halves.
    if (largest > kSimplifySquared) {
      kept[chosen] = 1;
      stack.emplace_back(s, chosen);
      stack.emplace_back(chosen, e);
    }
  }
  std::size_t out = 0;
  // Compacts in place; out is at most i, so no point is overwritten before it is read.
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (kept[i]) ring[out++] = ring[i];
  ring.resize(out);
}

// A template because the parts come either as a vector of spans or as the range a geometry yields.
// The count is passed apart and serves only to reserve.
template <class Parts>
ScreenRings project(const Parts& parts, std::size_t count, double origin_x, double origin_y, double scale,
                    bool closed) {
  ScreenRings out;
  out.rings.reserve(count);
  for (std::span<const mvt::TilePoint> part : parts) {
    Ring ring;
    ring.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
      const ScreenPoint p{part[i].x * scale + origin_x, part[i].y * scale + origin_y};
      // A NaN difference fails the test and keeps the point.
      const bool near = !ring.empty() && std::abs(p.x - ring.back().x) < kThinning &&
                        std::abs(p.y - ring.back().y) < kThinning;
      // Nearness is measured from the last kept point, so small steps add up: x at 0, 0.5 and 0.9
      // keeps 0 and 0.9. The final point stays even when near, which lets the closing test below
      // compare the true ends.
      if (i == 0 || i + 1 == part.size() || !near) ring.push_back(p);
    }
    // Closed rings are stored without the repeated point. Users of the rings add the closing edge
    // themselves, as rings_to_path does.
    if (closed && ring.size() >= 2 && ring.front() == ring.back()) ring.pop_back();
    if (ring.empty()) continue;
    if (ring.size() >= 3) simplify(ring);
    out.rings.push_back(std::move(ring));
  }
  out.measure();
  return out;
}

}  // namespace

void ScreenRings::measure() {
  if (rings.empty()) return;
  double min_x = DBL_MAX, min_y = DBL_MAX, max_x = -DBL_MAX, max_y = -DBL_MAX;
  for (const Ring& ring : rings)
    for (const ScreenPoint& p : ring) {
      // Each axis skips its own NaN values, so one bad coordinate does not spoil the box.
      if (!std::isnan(p.x)) min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      if (!std::isnan(p.y)) min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
  origin = {min_x, min_y};
  size = {max_x - min_x, max_y - min_y};
}

void fill(DrawList& list, Shape shape, ColorRef color) { list.push(DrawItem::Fill{std::move(shape), Paint(color)}); }

void stroke(DrawList& list, Shape shape, ColorRef color, StrokeStyle style) {
  list.push(DrawItem::Stroke{std::move(shape), std::move(style), Paint(color)});
}

void stroke_plain(DrawList& list, Shape shape, ColorRef color, double width) {
  StrokeStyle style;
  style.width = width;
  stroke(list, std::move(shape), color, std::move(style));
}

void fill_at(DrawList& list, Shape shape, std::vector<ScreenPoint> positions, ColorRef color) {
  // An empty stroke style marks the instances as filled; stroke_at puts a style there instead.
  list.push(DrawItem::Instanced{std::move(shape), points_of(std::move(positions)), std::nullopt, Paint(color)});
}

void stroke_at(DrawList& list, Shape shape, std::vector<ScreenPoint> positions, ColorRef color, StrokeStyle style) {
  list.push(DrawItem::Instanced{std::move(shape), points_of(std::move(positions)), std::move(style), Paint(color)});
}

ScreenRings project_rings(const std::vector<std::span<const mvt::TilePoint>>& rings, double origin_x,
                          double origin_y, double scale, bool closed) {
  return project(rings, rings.size(), origin_x, origin_y, scale, closed);
}

ScreenRings project_feature(const mvt::TileFeature& feature, double origin_x, double origin_y, double scale,
                            bool closed) {
  return project(feature.geometry.parts(), feature.geometry.part_count(), origin_x, origin_y, scale, closed);
}

Shape rings_to_path(const std::vector<Ring>& rings, bool close) {
  Shape::Path path;
  for (const Ring& ring : rings) {
    if (ring.empty()) continue;
    path.elements.push_back(orv_spec::PathElement::move_to(ring[0].x, ring[0].y));
    for (std::size_t i = 1; i < ring.size(); ++i)
      path.elements.push_back(orv_spec::PathElement::line_to(ring[i].x, ring[i].y));
    // Closing is an explicit line back to the start. Two points enclose nothing, so they stay an
    // open segment even when close is set.
    if (close && ring.size() >= 3) path.elements.push_back(orv_spec::PathElement::line_to(ring[0].x, ring[0].y));
  }
  return path;
}

orv_spec::FontStyle font_from_name(std::optional<std::string_view> name) {
  orv_spec::FontStyle font;
  if (!name) return font;
  const std::string lowered = orv::ascii::lowered(*name);
  const auto has = [&](std::string_view word) { return lowered.find(word) != std::string::npos; };
  // The tests run in order and the first match wins. The longer names must come before "bold",
  // which they contain: "Semibold Italic" gives weight 5 and italic, where testing "bold" first
  // would give 6.
  if (has("black") || has("heavy")) font.weight = 8;
  else if (has("extrabold") || has("extra bold")) font.weight = 7;
  else if (has("semibold") || has("semi bold")) font.weight = 5;
  else if (has("bold")) font.weight = 6;
  else if (has("medium")) font.weight = 4;
  else if (has("light")) font.weight = 2;
  else if (has("thin")) font.weight = 1;
  font.italic = has("italic") || has("oblique");
  return font;
}

}  // namespace orv_piece_map::render

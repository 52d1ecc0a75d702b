/*
 * Cuts screen rings to the view grown by kPaintReach on each side, so the painter gets no far-off
 * coordinates. Closed rings are cut against one side after another and stay one outline, while
 * open lines are cut segment by segment and may split. The caller must have measured the rings
 * first, and they are measured again after a cut.
 */
#include "orv/piece_map/render/paint_reach.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orv_piece_map::render {
namespace {

using view::ScreenRect;

// One side of the box at a time: the part of a closed ring on the inside.
template <class Inside, class Cross>
Ring clip_closed_side(const Ring& ring, Inside inside, Cross cross) {
  Ring out;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    // The point before b, wrapping so that the closing edge is cut as well. Adding the size first
    // keeps the unsigned index from going below zero: with 4 points, i = 0 gives 3.
    const ScreenPoint& a = ring[(i + ring.size() - 1) % ring.size()];
    const ScreenPoint& b = ring[i];
    if (inside(b)) {
      // The crossing must go in before b to keep the points in ring order.
      if (!inside(a)) out.push_back(cross(a, b));
      out.push_back(b);
    } else if (inside(a)) {
      out.push_back(cross(a, b));
    }
  }
  return out;
}

Ring clip_closed(Ring ring, const ScreenRect& box) {
  const double x0 = box.x, x1 = box.x + box.width, y0 = box.y, y1 = box.y + box.height;
  const auto at_x = [](double x) {
    return [x](const ScreenPoint& a, const ScreenPoint& b) {
      // Called only when a and b lie on different sides, so the divisor is not zero. For a = (0,
      // 0), b = (10, 20) and x = 5 the result is (5, 10).
      return ScreenPoint{x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)};
    };
  };
  const auto at_y = [](double y) {
    return [y](const ScreenPoint& a, const ScreenPoint& b) {
      return ScreenPoint{a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y};
    };
  };
  ring = clip_closed_side(ring, [&](const ScreenPoint& p) { return p.x >= x0; }, at_x(x0));
  ring = clip_closed_side(ring, [&](const ScreenPoint& p) { return p.x <= x1; }, at_x(x1));
  ring = clip_closed_side(ring, [&](const ScreenPoint& p) { return p.y >= y0; }, at_y(y0));
  return clip_closed_side(ring, [&](const ScreenPoint& p) { return p.y <= y1; }, at_y(y1));
}

// The parts of an open line inside the box, each segment cut on its own.
std::vector<Ring> clip_open(const Ring& line, const ScreenRect& box) {
  std::vector<Ring> parts;
  Ring part;
  const auto flush = [&] {
    // A single point, left when a line only touches the box, draws no line and is dropped.
    if (part.size() >= 2) parts.push_back(std::move(part));
    part.clear();
  };
  for (std::size_t i = 1; i < line.size(); ++i) {
    const ScreenPoint a = line[i - 1], b = line[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    // A point a + t * (dx, dy) is inside while p * t <= q for all four sides; negative p raises
    // the entry t0, positive p lowers the exit t1. In a box from 0 to 10, the segment (-5, 5) to
    // (15, 5) gets t0 = 5/20 and t1 = 15/20, so it runs from (0, 5) to (10, 5).
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x - box.x, box.x + box.width - a.x, a.y - box.y, box.y + box.height - a.y};
    double t0 = 0, t1 = 1;
    bool outside = false;
    for (int k = 0; k < 4 && !outside; ++k) {
      if (p[k] == 0) {
        // The segment runs parallel to this side, so it is wholly in or wholly out.
        outside = q[k] < 0;
      } else if (p[k] < 0) {
        t0 = std::max(t0, q[k] / p[k]);
      } else {
        t1 = std::min(t1, q[k] / p[k]);
      }
    }
    if (outside || t0 > t1) {
      flush();
      continue;
    }
    if (t0 > 0) flush();
    // Within a part the start equals the end of the segment before, so it is added only once.
    if (part.empty()) part.push_back({a.x + t0 * dx, a.y + t0 * dy});
    part.push_back({a.x + t1 * dx, a.y + t1 * dy});
    if (t1 < 1) flush();
  }
  flush();
  return parts;
}

}  // namespace

void keep_within_reach(ScreenRings& rings, const ScreenRect& view, bool closed) {
  const ScreenRect reach{view.x - kPaintReach, view.y - kPaintReach, view.width + 2 * kPaintReach,
                         view.height + 2 * kPaintReach};
  if (rings.empty() || (rings.origin.x >= reach.x && rings.origin.y >= reach.y &&
                        rings.origin.x + rings.size.x <= reach.x + reach.width &&
                        rings.origin.y + rings.size.y <= reach.y + reach.height))
    return;
  std::vector<Ring> kept;
  for (Ring& ring : rings.rings) {
    if (closed) {
      // Fewer than three points enclose no area, so such a ring is dropped.
      if (Ring cut = clip_closed(std::move(ring), reach); cut.size() >= 3) kept.push_back(std::move(cut));
    } else {
      std::ranges::move(clip_open(ring, reach), std::back_inserter(kept));
    }
  }
  rings.rings = std::move(kept);
  rings.measure();
}

}  // namespace orv_piece_map::render

#pragma once
// The label boxes placed so far in one drawing, kept in a uniform grid so a
// new box is tested only against the boxes near it.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "orv/piece_map/view/projection.hpp"

namespace orv_piece_map::symbol {

using view::ScreenRect;

class CollisionGrid {
 public:
  explicit CollisionGrid(ScreenRect bounds, double cell_size = 64.0) : bounds_(bounds), cell_size_(cell_size) {}

  void insert(const ScreenRect& box);
  // True when the box overlaps a recorded one; boxes that only touch along
  // an edge or at a corner do not overlap. Where more boxes crowd one cell
  // than it lists, meeting the rectangle that covers the rest counts too.
  bool collides(const ScreenRect& box) const;

  const ScreenRect& bounds() const { return bounds_; }
  const std::vector<ScreenRect>& boxes() const { return boxes_; }
  // How many box overlap tests the queries so far have made.
  std::uint64_t box_tests() const { return box_tests_; }

 private:
  struct CellRange {
    std::int32_t x0, x1, y0, y1;
    std::uint64_t count() const;
  };
  CellRange cells_of(const ScreenRect& box) const;
  // The boxes touching one cell. Past a bound, further boxes only widen the
  // cell's crowd, the rectangle covering them all: a pile of labels allowed
  // to overlap then costs a query beside it a bounded number of tests, and
  // a query that meets the crowd counts as colliding.
  struct Cell {
    std::vector<std::size_t> boxes;
    bool crowded = false;
    double left = 0, top = 0, right = 0, bottom = 0;
  };

  std::vector<ScreenRect> boxes_;
  std::unordered_map<std::uint64_t, Cell> cells_;
  // Boxes covering too many cells to list in each, outside the view; every
  // query tests them.
  std::vector<std::size_t> wide_;
  // Boxes as large that meet the view: they are listed in the view's cells
  // only, so the queries outside the view test them here.
  std::vector<std::size_t> wide_in_view_;
  // The extent of the occupied cells, so no query scans empty space.
  std::int32_t min_x_ = INT32_MAX, max_x_ = INT32_MIN, min_y_ = INT32_MAX, max_y_ = INT32_MIN;
  ScreenRect bounds_;
  double cell_size_;
  mutable std::uint64_t box_tests_ = 0;
};

// Strict overlap of two rectangles: a shared edge or corner is no overlap.
bool rects_overlap(const ScreenRect& a, const ScreenRect& b);

}  // namespace orv_piece_map::symbol

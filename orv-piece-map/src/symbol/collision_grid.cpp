#include "orv/piece_map/symbol/collision_grid.hpp"

#include <algorithm>
#include <cmath>

namespace orv_piece_map::symbol {
namespace {

// A box listed in more cells than this goes to the list every query tests.
constexpr std::uint64_t kMaxCellsPerBox = 1024;
// A view of more cells than this keeps its large boxes in that list too.
constexpr std::uint64_t kMaxViewCells = 1 << 16;
// More boxes than this touching one cell are only covered by its crowd.
constexpr std::size_t kMaxBoxesPerCell = 128;

std::int32_t cell_index(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (f >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(f);
}

// Neither edge before the other, nor a bound that is not a number.
bool ordered(const ScreenRect& box) { return box.x <= box.x + box.width && box.y <= box.y + box.height; }

// Ordered boxes that both meet the view and overlap do so at a point of the
// view's cells: the view's cells then hold all that matters of a box.
bool meets_view(const ScreenRect& box, const ScreenRect& view) { return ordered(box) && rects_overlap(box, view); }

std::uint64_t cell_key(std::int32_t x, std::int32_t y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

}  // namespace

bool rects_overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::uint64_t CollisionGrid::CellRange::count() const {
  if (x1 < x0 || y1 < y0) return 0;
  const std::uint64_t columns = static_cast<std::uint64_t>(std::int64_t{x1} - x0) + 1;
  const std::uint64_t rows = static_cast<std::uint64_t>(std::int64_t{y1} - y0) + 1;
  return columns > UINT64_MAX / rows ? UINT64_MAX : columns * rows;
}

CollisionGrid::CellRange CollisionGrid::cells_of(const ScreenRect& box) const {
  return {cell_index(box.x / cell_size_), cell_index((box.x + box.width) / cell_size_),
          cell_index(box.y / cell_size_), cell_index((box.y + box.height) / cell_size_)};
}

void CollisionGrid::insert(const ScreenRect& box) {
  const std::size_t index = boxes_.size();
  boxes_.push_back(box);
  CellRange range = cells_of(box);
  if (range.count() > kMaxCellsPerBox) {
    const CellRange view = cells_of(bounds_);
    if (!meets_view(box, bounds_) || view.count() > kMaxViewCells) {
      wide_.push_back(index);
      return;
    }
    wide_in_view_.push_back(index);
    range = {std::max(range.x0, view.x0), std::min(range.x1, view.x1), std::max(range.y0, view.y0),
             std::min(range.y1, view.y1)};
  }
  const double left = box.x, right = box.x + box.width, top = box.y, bottom = box.y + box.height;
  // A box with a bound that is not a number overlaps nothing.
  const bool comparable = !std::isnan(left) && !std::isnan(right) && !std::isnan(top) && !std::isnan(bottom);
  view::scan_grid_cells(range.x0, range.x1, range.y0, range.y1, [&](std::int32_t x, std::int32_t y) {
    Cell& cell = cells_[cell_key(x, y)];
    if (cell.boxes.size() < kMaxBoxesPerCell) {
      cell.boxes.push_back(index);
    } else if (comparable && !cell.crowded) {
      cell = {std::move(cell.boxes), true, left, top, right, bottom};
    } else if (comparable) {
      cell.left = std::min(cell.left, left), cell.top = std::min(cell.top, top);
      cell.right = std::max(cell.right, right), cell.bottom = std::max(cell.bottom, bottom);
    }
    return false;
  });
  min_x_ = std::min(min_x_, range.x0), max_x_ = std::max(max_x_, range.x1);
  min_y_ = std::min(min_y_, range.y0), max_y_ = std::max(max_y_, range.y1);
}

bool CollisionGrid::collides(const ScreenRect& box) const {
  const auto any_in = [&](const std::vector<std::size_t>& indices) {
    return std::ranges::any_of(indices, [&](std::size_t i) { return ++box_tests_, rects_overlap(box, boxes_[i]); });
  };
  if (any_in(wide_)) return true;
  if (!wide_in_view_.empty() && !meets_view(box, bounds_) && any_in(wide_in_view_)) return true;
  const auto hits = [&](const Cell& cell) {
    // Compared edge by edge, as each box of the crowd would be.
    if (cell.crowded && (++box_tests_, box.x < cell.right && cell.left < box.x + box.width && box.y < cell.bottom &&
                                           cell.top < box.y + box.height))
      return true;
    return any_in(cell.boxes);
  };
  CellRange range = cells_of(box);
  // Cells outside the occupied extent are empty: the answer stays the same.
  range = {std::max(range.x0, min_x_), std::min(range.x1, max_x_), std::max(range.y0, min_y_),
           std::min(range.y1, max_y_)};
  const std::uint64_t cells = range.count();
  if (cells == 0) return false;
  if (cells > cells_.size()) {
    // A query wider than the occupied map walks the occupied cells instead.
    for (const auto& [key, cell] : cells_) {
      const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32));
      const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
      if (x >= range.x0 && x <= range.x1 && y >= range.y0 && y <= range.y1 && hits(cell)) return true;
    }
    return false;
  }
  return view::scan_grid_cells(range.x0, range.x1, range.y0, range.y1, [&](std::int32_t x, std::int32_t y) {
    const auto it = cells_.find(cell_key(x, y));
    return it != cells_.end() && hits(it->second);
  });
}

}  // namespace orv_piece_map::symbol

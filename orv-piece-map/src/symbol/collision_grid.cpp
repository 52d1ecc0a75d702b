#include "orv/piece_map/symbol/collision_grid.hpp"

#include <algorithm>
#include <cmath>

namespace orv_piece_map::symbol {
namespace {

// A box listed in more cells than this goes to the list every query tests.
constexpr std::uint64_t kMaxCellsPerBox = 1024;

std::int32_t cell_index(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  if (f >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(f);
}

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
  const CellRange range = cells_of(box);
  if (range.count() > kMaxCellsPerBox) {
    wide_.push_back(index);
    return;
  }
  view::scan_grid_cells(range.x0, range.x1, range.y0, range.y1, [&](std::int32_t x, std::int32_t y) {
    cells_[cell_key(x, y)].push_back(index);
    return false;
  });
  min_x_ = std::min(min_x_, range.x0), max_x_ = std::max(max_x_, range.x1);
  min_y_ = std::min(min_y_, range.y0), max_y_ = std::max(max_y_, range.y1);
}

bool CollisionGrid::collides(const ScreenRect& box) const {
  for (std::size_t index : wide_)
    if (rects_overlap(box, boxes_[index])) return true;
  const auto any_in = [&](const std::vector<std::size_t>& indices) {
    return std::ranges::any_of(indices, [&](std::size_t i) { return rects_overlap(box, boxes_[i]); });
  };
  CellRange range = cells_of(box);
  // Cells outside the occupied extent are empty: the answer stays the same.
  range = {std::max(range.x0, min_x_), std::min(range.x1, max_x_), std::max(range.y0, min_y_),
           std::min(range.y1, max_y_)};
  const std::uint64_t cells = range.count();
  if (cells == 0) return false;
  if (cells > cells_.size()) {
    // A query wider than the occupied map walks the occupied cells instead.
    for (const auto& [key, indices] : cells_) {
      const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32));
      const auto y = static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
      if (x >= range.x0 && x <= range.x1 && y >= range.y0 && y <= range.y1 && any_in(indices)) return true;
    }
    return false;
  }
  return view::scan_grid_cells(range.x0, range.x1, range.y0, range.y1, [&](std::int32_t x, std::int32_t y) {
    const auto it = cells_.find(cell_key(x, y));
    return it != cells_.end() && any_in(it->second);
  });
}

}  // namespace orv_piece_map::symbol

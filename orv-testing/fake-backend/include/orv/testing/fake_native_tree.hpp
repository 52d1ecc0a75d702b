#pragma once
// A native tree view without a display: it walks a TreeDriver's rows as a
// native tree does and realises one cell per shown row, recycling the cells
// of rows it stops showing.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "orv/core/list/tree_config.hpp"

namespace orv::testing {

class FakeNativeTree {
 public:
  // New cells get their handles from `new_cell_view` (a view the test's
  // backend knows, so content can attach to it), else 1, 2, 3…
  explicit FakeNativeTree(orv_core::list::TreeDriver driver,
                          std::function<std::uint64_t()> new_cell_view = {})
      : driver_(std::move(driver)), new_cell_view_(std::move(new_cell_view)) {}

  // The keys of the rows under `parent`, or of the top level without one.
  std::vector<std::uint64_t> children(std::optional<std::uint64_t> parent = std::nullopt) const;

  // Shows row `key` in a cell (a recycled one first, else a new handle),
  // then offers it `width`, as a fixed size with `fixed_height`. A row
  // already shown keeps its cell and is only offered the size again.
  // Answers the cell's handle.
  std::uint64_t show(std::uint64_t key, double width,
                     std::optional<double> fixed_height = std::nullopt);
  // Stops showing the row: its cell is cleaned up and kept for reuse.
  void hide(std::uint64_t key);

  std::optional<std::uint64_t> cell_of(std::uint64_t key) const;
  // The height the driver reports for the row's cell.
  std::optional<double> height_of(std::uint64_t key) const;
  std::size_t cell_count() const { return cells_.size(); }

  orv_core::list::TreeDriver& driver() { return driver_; }

 private:
  orv_core::list::TreeDriver driver_;
  std::function<std::uint64_t()> new_cell_view_;
  std::map<std::uint64_t, std::optional<std::uint64_t>> cells_;  // handle → shown key
  std::uint64_t next_cell_ = 1;
};

}  // namespace orv::testing

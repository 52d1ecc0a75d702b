/*
 * Plays the native list control for a ListDriver, so tests can check that row changes and cell
 * calls agree with the data. It holds the displayed keys, filled by reload and changed by apply,
 * and a set of cells that realise binds to rows and unbind_all frees for reuse. Driver functions
 * that are tested before use are optional; display_key and make_cell must be set once there are
 * rows to show.
 */
#include "orv/testing/fake_native_list.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace orv::testing {

using orv_core::list::RowOp;

FakeNativeList::FakeNativeList(orv_core::list::ListDriver driver) : driver_(std::move(driver)) {
  reload();
}

// Reads the rows afresh, so each one counts as a survivor. Cells and their bindings are left
// alone.
void FakeNativeList::reload() {
  ++reloads_;
  keys_.clear();
  survivors_.clear();
  auto count = driver_.count ? driver_.count() : 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    keys_.push_back(driver_.display_key(i));
    survivors_.emplace_back(keys_.back());
  }
}

// Each position refers to the list as the previous operations left it. Kept rows carry their old
// key and inserted ones stay empty until the end: 10, 20, 30 with remove at 0 and insert at 2
// gives 20, 30, empty, and the driver is asked for key 2. It must therefore already hold the new
// rows. A bad operation returns before keys_ or survivors_ change.
void FakeNativeList::apply(const std::vector<RowOp>& ops) {
  std::vector<std::optional<std::uint64_t>> slots(keys_.begin(), keys_.end());
  for (const auto& op : ops) {
    auto at = static_cast<std::ptrdiff_t>(op.position);
    switch (op.kind) {
      case RowOp::Insert:
        if (op.position > slots.size()) {
          ADD_FAILURE() << "insert at " << op.position << " past " << slots.size() << " entries";
          return;
        }
        slots.insert(slots.begin() + at, std::nullopt);
        break;
      case RowOp::Remove:
        if (op.position >= slots.size()) {
          ADD_FAILURE() << "remove at " << op.position << " of " << slots.size() << " entries";
          return;
        }
        slots.erase(slots.begin() + at);
        break;
      case RowOp::Move: {
        if (op.position >= slots.size() || op.destination >= slots.size()) {
          ADD_FAILURE() << "move " << op.position << " -> " << op.destination << " of "
                        << slots.size() << " entries";
          return;
        }
        auto entry = slots[op.position];
        slots.erase(slots.begin() + at);
        // The destination counts after the removal: moving 0 to 2 in a, b, c, d gives b, c, a, d.
        slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(op.destination), entry);
        break;
      }
      default: ADD_FAILURE() << "unknown row change kind " << op.kind; return;
    }
  }
  survivors_ = slots;
  keys_.clear();
  for (std::uint64_t i = 0; i < slots.size(); ++i)
    keys_.push_back(slots[i] ? *slots[i] : driver_.display_key(i));
}

void FakeNativeList::apply(const orv_core::list::ListUpdate& update) {
  if (std::holds_alternative<orv_core::list::ListReload>(update)) reload();
  if (auto* changes = std::get_if<orv_core::list::ListRowChanges>(&update)) apply(changes->ops);
  if (auto* height = std::get_if<orv_core::list::ListCellHeight>(&update)) {
    auto cell = cells_.find(height->cell);
    if (cell == cells_.end()) {
      ADD_FAILURE() << "height for unknown cell " << height->cell;
      return;
    }
    cell->second.height = height->height;
    ++height_updates_;
  }
}

// Both ends are included and the range is cut at the row count: with 3 rows, 1 to 5 covers 1 and
// 2. Rows that already have a cell are skipped.
void FakeNativeList::realise(std::uint64_t first, std::uint64_t last, double width) {
  for (auto i = first; i <= last && i < keys_.size(); ++i) {
    if (cell_at(i)) continue;
    std::uint64_t handle = 0;
    // A free cell is reused before a new one is made; 0 means none was found.
    for (auto& [h, cell] : cells_)
      if (!cell.bound_index) { handle = h; break; }
    if (handle == 0) handle = next_cell_++;
    cells_[handle].bound_index = i;
    // The cell is filled before it gets a width, and its height is read last, as it may depend on
    // both.
    driver_.make_cell(i, handle);
    if (driver_.set_cell_width) driver_.set_cell_width(handle, width);
    cells_[handle].height = driver_.cell_height ? driver_.cell_height(handle) : std::nullopt;
  }
}

void FakeNativeList::unbind_all() {
  for (auto& [handle, cell] : cells_) {
    if (!cell.bound_index) continue;
    cell.bound_index.reset();
    if (driver_.unbind_cell) driver_.unbind_cell(handle);
  }
}

void FakeNativeList::release_all() {
  // Taken out first, so a driver that calls back during release finds no cells.
  auto cells = std::move(cells_);
  cells_.clear();
  for (auto& [handle, cell] : cells)
    if (driver_.release_cell) driver_.release_cell(handle);
}

// Only bound cells are measured again. Without a cell_height function the old height stays.
void FakeNativeList::offer_width(double width) {
  for (auto& [handle, cell] : cells_) {
    if (!cell.bound_index) continue;
    if (driver_.set_cell_width) driver_.set_cell_width(handle, width);
    if (driver_.cell_height) cell.height = driver_.cell_height(handle);
  }
}

void FakeNativeList::show_first(std::uint64_t display_index) {
  if (driver_.visible_first) driver_.visible_first(display_index);
}

void FakeNativeList::show_range(std::uint64_t first, std::uint64_t last, double value) {
  if (driver_.visible_range) driver_.visible_range({first, last, value});
}

void FakeNativeList::reset_visible() {
  if (driver_.reset) driver_.reset();
}

std::optional<std::uint64_t> FakeNativeList::cell_at(std::uint64_t display_index) const {
  for (const auto& [handle, cell] : cells_)
    if (cell.bound_index == display_index) return handle;
  return std::nullopt;
}

std::optional<double> FakeNativeList::height_at(std::uint64_t display_index) const {
  auto handle = cell_at(display_index);
  return handle ? cells_.at(*handle).height : std::nullopt;
}

}  // namespace orv::testing

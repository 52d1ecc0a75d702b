#pragma once
// A virtualised native list without a display: it reads a ListDriver the
// way a native list does (count, display keys, cells made for the entries
// it shows, widths offered, heights read back) and applies row changes to
// its own copy of the display keys.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orv/core/list/list_driver.hpp"
#include "orv/core/list/row_op.hpp"

namespace orv::testing {

class FakeNativeList {
 public:
  explicit FakeNativeList(orv_core::list::ListDriver driver);

  // Re-reads the count and every display key.
  void reload();
  // Applies the changes in order. Inserted entries are empty slots until
  // the batch ends; then their keys are read from the driver, as a native
  // list reads the new entries after a batch. Fails the running test on a
  // position out of range.
  void apply(const std::vector<orv_core::list::RowOp>& ops);
  // Reloads, row changes and cell heights (ListUpdate 0, 1 and 2); the
  // other updates need no model here.
  void apply(const orv_core::list::ListUpdate& update);

  // The entries' keys as this list believes them to be.
  const std::vector<std::uint64_t>& keys() const { return keys_; }
  // Keys of the entries that survived the last batch, at their positions;
  // inserted slots read none.
  const std::vector<std::optional<std::uint64_t>>& survivors() const { return survivors_; }

  // Realises a cell for each display index in [first, last] (reusing
  // unbound cells first), offers `width` and reads back the heights.
  void realise(std::uint64_t first, std::uint64_t last, double width);
  // Unbinds every bound cell (they stay for reuse) or releases them.
  void unbind_all();
  void release_all();
  // Offers every bound cell a new width and reads its height back.
  void offer_width(double width);
  // What scrolling reports: the first shown entry, or the shown range.
  void show_first(std::uint64_t display_index);
  void show_range(std::uint64_t first, std::uint64_t last, double value);
  void reset_visible();

  std::optional<double> height_at(std::uint64_t display_index) const;
  std::optional<std::uint64_t> cell_at(std::uint64_t display_index) const;
  std::size_t cell_count() const { return cells_.size(); }
  std::uint64_t reloads() const { return reloads_; }
  // How many cell heights ListUpdate 2 changed.
  std::uint64_t height_updates() const { return height_updates_; }

  orv_core::list::ListDriver& driver() { return driver_; }

 private:
  struct Cell {
    std::optional<std::uint64_t> bound_index;
    std::optional<double> height;
  };
  orv_core::list::ListDriver driver_;
  std::vector<std::uint64_t> keys_;
  std::vector<std::optional<std::uint64_t>> survivors_;
  std::map<std::uint64_t, Cell> cells_;  // by cell handle
  std::uint64_t next_cell_ = 1;
  std::uint64_t reloads_ = 0;
  std::uint64_t height_updates_ = 0;
};

}  // namespace orv::testing

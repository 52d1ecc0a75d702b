/*
 * Plays the cell side of a native tree view against a driver, which supplies the rows and sizes
 * the cells. show and hide share the map cells_, from cell handle to the key on display. A cell
 * emptied by hide stays in the map, and a later show reuses it before it makes a new one.
 */
#include "orv/testing/fake_native_tree.hpp"

namespace orv::testing {

std::vector<std::uint64_t> FakeNativeTree::children(std::optional<std::uint64_t> parent) const {
  std::vector<std::uint64_t> keys;
  const bool has_parent = parent.has_value();
  // The flag, not the 0 passed for a missing parent, tells the root level from a parent whose key
  // is 0.
  const std::uint64_t count = driver_.child_count(has_parent, parent.value_or(0));
  for (std::uint64_t i = 0; i < count; ++i)
    keys.push_back(driver_.child_key(has_parent, parent.value_or(0), i));
  return keys;
}

std::uint64_t FakeNativeTree::show(std::uint64_t key, double width,
                                   std::optional<double> fixed_height) {
  std::optional<std::uint64_t> handle = cell_of(key);
  if (!handle) {
    for (const auto& [h, shown] : cells_)
      if (!shown) {
        handle = h;
        break;
      }
    if (!handle) handle = new_cell_view_ ? new_cell_view_() : next_cell_++;
    // Bound before make_cell, so a cell_of call made during it already finds the key.
    cells_[*handle] = key;
    driver_.make_cell(key, *handle);
  }
  if (fixed_height)
    driver_.set_cell_size(*handle, width, *fixed_height);
  else
    driver_.set_cell_width(*handle, width);
  return *handle;
}

void FakeNativeTree::hide(std::uint64_t key) {
  std::optional<std::uint64_t> handle = cell_of(key);
  if (!handle) return;
  cells_[*handle].reset();
  driver_.cell_cleanup(*handle);
}

std::optional<std::uint64_t> FakeNativeTree::cell_of(std::uint64_t key) const {
  // An emptied cell equals no key, not even 0.
  for (const auto& [handle, shown] : cells_)
    if (shown == key) return handle;
  return std::nullopt;
}

std::optional<double> FakeNativeTree::height_of(std::uint64_t key) const {
  std::optional<std::uint64_t> handle = cell_of(key);
  return handle ? driver_.cell_height(*handle) : std::nullopt;
}

}  // namespace orv::testing

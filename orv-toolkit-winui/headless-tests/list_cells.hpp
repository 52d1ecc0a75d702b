// Reading a list's realised row cells back through the shim, for model
// tests that press and check rows where the window shows them.
#pragma once

#include <memory>
#include <vector>

#include "list_records.hpp"
#include "orv/ui/element.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {

// The bound row cells the window shows whole.
inline std::vector<std::shared_ptr<orv_toolkit_xaml_sys::shim::WinuiListCell>> shown_cells(
    const orv_toolkit_xaml_sys::shim::WinuiList& list) {
  std::vector<std::shared_ptr<orv_toolkit_xaml_sys::shim::WinuiListCell>> shown;
  for (const auto& cell : list.cells) {
    if (cell->row < 0 || cell->header_kind) continue;
    const orv_ui::Element& root = cell->root();
    const orv_ui::Point top = root.transform_to_window().apply({0, 0});
    if (top.y >= 0 && top.y + root.actual_size().height <= PiecePipeline::kHeight && root.actual_size().height > 0)
      shown.push_back(cell);
  }
  return shown;
}

// The middle of a cell, in window coordinates.
inline orv_ui::Point centre_of(const orv_toolkit_xaml_sys::shim::WinuiListCell& cell) {
  const orv_ui::Element& root = cell.root();
  const orv_ui::Size size = root.actual_size();
  return root.transform_to_window().apply({size.width / 2, size.height / 2});
}

}  // namespace orv_toolkit_winui::headless

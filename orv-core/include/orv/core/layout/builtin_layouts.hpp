#pragma once
// The built-in behaviours pieces give their nodes (besides the stack and
// flow layouts): leaves, single-child wrappers, cells, overlays, scrolling
// and split panes. Each is a small immutable state plus measure, place and
// baseline; `first_child_layout` and `native_leaf_layout` are declared with
// the behaviour interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/backend/backend_values.hpp"
#include "orv/core/layout/node_layout.hpp"

namespace orv_core::layout {

using Insets = EdgeInsets;

// The 3 x 3 alignments, bytes 0 to 8: leading/centre/trailing by a mod 3,
// top/centre/bottom by a div 3 (0 top-leading, 4 centred, 8 bottom-trailing).
double horizontal_factor(std::uint8_t alignment);
double vertical_factor(std::uint8_t alignment);

// The first child fills the node; the background decorator uses it.
SharedLayout fill_layout();
// Like fill, and further children get an empty frame.
SharedLayout wrapper_layout();
// A tree-piece cell: the content centred vertically.
SharedLayout tree_cell_layout();
// A list cell: the content inset and centred, at least `min_height` high,
// unless the content sits flush with the row.
SharedLayout list_cell_layout(Insets insets, double min_height);
SharedLayout align_layout(std::uint8_t alignment);
SharedLayout padding_layout(Insets insets);
SharedLayout expand_layout(bool horizontal, bool vertical);
SharedLayout fixed_size_layout(std::optional<double> width, std::optional<double> height);
// Children stacked on each other (transparent groups flattened), sized by the
// first child or by the largest.
SharedLayout overlay_layout(bool size_by_first, std::uint8_t alignment);
// `ratio` is width divided by height.
SharedLayout aspect_layout(double ratio);

// The size its piece gives the cover's children; empty until known.
using CoverCell = std::shared_ptr<orv::BorrowCell<std::optional<Size>>>;
SharedLayout cover_layout(CoverCell size);

// Content insets, and the scrolling axis.
SharedLayout scroll_layout(Insets insets, bool horizontal);

// Cells shared between a split container's behaviour and its navigation
// piece, which changes them and then invalidates the node.
struct SplitLayoutState {
  using SizeOverrides = std::unordered_map<NodeId, Size>;
  std::optional<double> collapse_width;
  std::shared_ptr<orv::BorrowCell<SizeOverrides>> size_overrides;
  std::shared_ptr<orv::BorrowCell<std::uint8_t>> style;
  std::shared_ptr<orv::BorrowCell<NodeId>> sidebar;    // version 0: none
  std::shared_ptr<orv::BorrowCell<NodeId>> inspector;  // version 0: none
  std::shared_ptr<orv::BorrowCell<std::uint8_t>> inspector_shown;
  double inspector_width = 300;
};

inline constexpr double kSidebarWidth = 240;
inline constexpr double kSidebarReserve = 241;  // the sidebar and its divider

// No collapse width, style 1, no sidebar or inspector, inspector shown, 300 wide.
SplitLayoutState split_layout_state_new(
    std::shared_ptr<orv::BorrowCell<SplitLayoutState::SizeOverrides>> size_overrides);
SharedLayout split_layout(SplitLayoutState state);

}  // namespace orv_core::layout

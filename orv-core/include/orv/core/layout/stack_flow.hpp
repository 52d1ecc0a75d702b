#pragma once
// The container layouts: stacks line children up along one axis, sharing
// free space among flexible children; flows break them into rows, wrapping
// at the available width or as a grid of equal-width columns. Both flatten
// transparent groups first, and derive their sizes anew on every call
// (the children's measure caches make repeats cheap).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "orv/core/layout/layout_cx.hpp"

namespace orv_core::layout {

enum class StackAlignment : std::uint8_t { Start = 0, Center = 1, End = 2, Baseline = 3 };

struct StackState {
  double spacing = 0;
  StackAlignment alignment = StackAlignment::Start;  // across the axis
  bool horizontal = false;                           // true for a row
};

struct FlowState {
  double spacing = 0;      // within a row (between grid columns)
  double row_spacing = 0;  // between rows
  std::uint8_t alignment = 0;  // within a row: 0 top, 1 centre, 2 bottom, 3 as centre
  bool grid = false;           // equal-width columns instead of wrapping rows
};

SharedLayout stack_layout(StackState state);
SharedLayout flow_layout(FlowState state);

// A weight that is not greater than 0 (or not a number) counts as 1.
double effective_weight(const LayoutTraits& traits);

// One size per (already flattened) child, in order, for the proposal.
std::vector<Size> stack_sizes(LayoutCx& cx, double spacing, bool horizontal, Proposal proposal,
                              std::span<const NodeId> children);

struct FlowRow {
  std::size_t begin = 0;  // children [begin, end)
  std::size_t end = 0;
  double height = 0;
};

struct FlowRows {
  std::vector<Size> sizes;
  std::vector<FlowRow> rows;
};

FlowRows flow_rows(LayoutCx& cx, double spacing, bool grid, std::optional<double> width,
                   std::span<const NodeId> children);

}  // namespace orv_core::layout

#pragma once
// The two layouts of a grouped section: rows inset by the default row
// metrics, each at least the minimum row height, with separators between
// rows (children that take no height get neither room nor separator); and
// a section holding one child that takes the section's width.

#include <cstdint>
#include <span>
#include <vector>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/pieces/piece.hpp"

namespace orv_pieces::containers {

namespace layout = orv_core::layout;

// Where the rows go in a section `width` wide, for children of the given
// measured sizes; `expands` says which children take the full content width.
struct SectionRowsPlan {
  std::vector<layout::Rect> frames;
  std::vector<double> separators;  // row tops, below the first row
  double height = 0;
};
// The room a child of measured height `h` takes: nothing for 0 or less,
// else the inset height but at least the minimum (a NaN on one side yields
// to the other).
double section_row_height(double h, const layout::RowMetrics& metrics);
SectionRowsPlan plan_section_rows(const layout::RowMetrics& metrics, double width,
                                  std::span<const layout::Size> measured,
                                  std::span<const std::uint8_t> expands);

class SectionRowsLayout final : public layout::NodeLayout {
 public:
  layout::Size measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                       layout::Proposal proposal) const override;
  void place(layout::LayoutCx& cx, std::span<const NodeId> children,
             layout::Rect bounds) const override;
};

class SingleChildLayout final : public layout::NodeLayout {
 public:
  layout::Size measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                       layout::Proposal proposal) const override;
  void place(layout::LayoutCx& cx, std::span<const NodeId> children,
             layout::Rect bounds) const override;
};

}  // namespace orv_pieces::containers

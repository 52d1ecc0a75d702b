/*
 * Measures and places the rows of a section, plus a container that holds one child. For a section,
 * both passes flatten the children, offer each the width between the leading and trailing insets,
 * and take row heights from section_row_height, so the height reported matches the rows placed
 * when both passes get the same width. Placement first gathers sizes and then lets
 * plan_section_rows work out all frames, without touching the tree. NaN stands for an unknown
 * length throughout, and the code keeps it from spoiling maxima.
 */
#include "orv/pieces/containers/section_layouts.hpp"

#include <cmath>

namespace orv_pieces::containers {
namespace {

// The larger of a and b, a NaN operand ignored in favour of the other.
double larger(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a > b ? a : b;
}

double content_width(double width, const layout::RowMetrics& m) {
  // A width of 20 with insets of 16 on both sides gives -12, which becomes 0.
  const double cw = width - m.leading - m.trailing;
  return cw < 0 ? 0 : cw;  // a NaN stays NaN
}

std::vector<NodeId> flattened(const layout::LayoutCx& cx, std::span<const NodeId> children) {
  std::vector<NodeId> flat;
  layout::layout_flatten_children(cx, children, flat);
  return flat;
}

}  // namespace

double section_row_height(double h, const layout::RowMetrics& m) {
  // A child of zero or negative height takes no row at all, not even the insets. The negated test
  // lets NaN through, and that row then falls back to min_height.
  if (!(h > 0 || std::isnan(h))) return 0;
  return larger(m.top + h + m.bottom, m.min_height);
}

// Needs an entry in expands for each measured size. The frames come out in the same order, one per
// size, even for collapsed rows.
SectionRowsPlan plan_section_rows(const layout::RowMetrics& m, double width,
                                  std::span<const layout::Size> measured,
                                  std::span<const std::uint8_t> expands) {
  SectionRowsPlan plan;
  const double cw = content_width(width, m);
  double y = 0;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    const auto [w, h] = measured[i];
    const double row = section_row_height(h, m);
    // A separator belongs above a row only if something precedes it and the row takes space. Rows
    // of 44, 0 and 52 give one separator, at 44.
    if (y > 0 && row > 0) plan.separators.push_back(y);
    double placed_width = cw;
    if (!expands[i]) placed_width = std::isnan(cw) ? w : std::isnan(w) ? cw : std::fmin(w, cw);
    // Centres a child in a row stretched to min_height. With insets of 11, a minimum of 44 and a
    // child of 20, the row is 44 and the shift is 1. A collapsed row or a NaN height shifts by 0.
    const double centring = larger(0, (row - m.top - m.bottom - h) / 2);
    plan.frames.push_back({m.leading, m.top + y + centring, placed_width, h});
    y += row;
  }
  plan.height = y;
  return plan;
}

layout::Size SectionRowsLayout::measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                                        layout::Proposal p) const {
  const layout::RowMetrics m = cx.row_metrics();
  const double cw = content_width(p.width.value_or(0), m);
  double height = 0;
  double widest = 0;
  for (NodeId child : flattened(cx, children)) {
    const layout::Size s =
        cx.measure_child(child, {p.width ? std::optional(cw) : std::nullopt, std::nullopt});
    height += section_row_height(s.height, m);
    const double w = s.width + m.leading + m.trailing;
    // The child's own width counts uncapped: 290 plus two insets of 16 makes the section 322 wide,
    // even when 300 was proposed.
    if (!std::isnan(w) && w > widest) widest = w;
  }
  return {p.width ? larger(*p.width, widest) : widest, height};
}

void SectionRowsLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children,
                              layout::Rect b) const {
  const layout::RowMetrics m = cx.row_metrics();
  const std::vector<NodeId> flat = flattened(cx, children);
  const double cw = content_width(b.width, m);
  std::vector<layout::Size> measured;
  std::vector<std::uint8_t> expands;
  for (NodeId child : flat) {
    measured.push_back(cx.measure_child(child, {cw, std::nullopt}));
    expands.push_back(cx.child_traits(child).expand_width);
  }
  const SectionRowsPlan plan = plan_section_rows(m, b.width, measured, expands);
  for (std::size_t i = 0; i < flat.size(); ++i) cx.place_child(flat[i], plan.frames[i]);
  // The element tree draws no separators of its own; the plan keeps them
  // for backends that do.
}

layout::Size SingleChildLayout::measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                                        layout::Proposal p) const {
  layout::Size s;
  if (!children.empty()) s = cx.measure_child(children.front(), {p.width, std::nullopt});
  if (!p.width) return s;
  if (std::isnan(s.width)) return {*p.width, s.height};
  return {larger(*p.width, s.width), s.height};
}

void SingleChildLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children,
                              layout::Rect b) const {
  if (children.empty()) return;
  // The height comes from measuring again at the final width; the height in b is not used.
  const layout::Size s = cx.measure_child(children.front(), {b.width, std::nullopt});
  cx.place_child(children.front(), {0, 0, b.width, s.height});
}

}  // namespace orv_pieces::containers

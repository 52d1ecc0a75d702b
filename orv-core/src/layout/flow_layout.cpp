// Flows: children at their natural sizes broken into rows at the available
// width (spare row width going to expanding children), or a grid of equal
// columns as wide as the widest child.

#include <cmath>

#include "orv/base/quotient.hpp"
#include "orv/core/layout/stack_flow.hpp"

namespace orv_core::layout {
namespace {

using Children = std::span<const NodeId>;

// Rows may overshoot the width by half a unit before a child wraps, so
// rounding in measured widths does not break a row that fits.
constexpr double kWrapTolerance = 0.5;

// floor(value) as a column count: negative or not a number gives 0, too
// large saturates.
std::uint64_t column_count(double value) {
  const double q = std::floor(value);
  if (!(q > 0)) return 0;
  if (q >= 18446744073709551616.0) return ~std::uint64_t{0};
  return static_cast<std::uint64_t>(q);
}

double row_height(const std::vector<Size>& sizes, const FlowRow& row) {
  double h = 0;
  for (std::size_t i = row.begin; i < row.end; ++i) h = std::fmax(h, sizes[i].height);
  return h;
}

void wrap_rows(LayoutCx& cx, double spacing, std::optional<double> width, Children children,
               FlowRows& out) {
  std::vector<Size>& sizes = out.sizes;
  double line = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const double candidate = line + spacing + sizes[i].width;
    if (i == 0 || (width && candidate > *width + kWrapTolerance)) {
      if (i > 0) out.rows.back().end = i;
      out.rows.push_back({i, i, 0});
      line = sizes[i].width;
    } else {
      line = candidate;
    }
  }
  out.rows.back().end = children.size();
  for (FlowRow& row : out.rows) row.height = row_height(sizes, row);
  if (!width) return;

  for (FlowRow& row : out.rows) {
    double total_weight = 0;
    double used = spacing * static_cast<double>(row.end - row.begin - 1);
    std::vector<double> weights;
    for (std::size_t i = row.begin; i < row.end; ++i) {
      LayoutTraits t = cx.child_traits(children[i]);
      weights.push_back(t.expand_width && !t.spacer ? effective_weight(t) : 0);
      total_weight += weights.back();
      used += sizes[i].width;
    }
    if (!(total_weight > 0)) continue;
    const double extra = std::fmax(0.0, *width - used);
    if (!(extra > 0)) continue;
    for (std::size_t i = row.begin; i < row.end; ++i) {
      const double wt = weights[i - row.begin];
      if (!(wt > 0)) continue;
      const double widened = sizes[i].width + wt * extra / total_weight;
      sizes[i] = {widened, cx.measure_child(children[i], {widened, std::nullopt}).height};
    }
    row.height = row_height(sizes, row);
  }
}

void grid_rows(LayoutCx& cx, double spacing, std::optional<double> width, Children children,
               FlowRows& out) {
  const std::size_t n = children.size();
  double cell = 0;
  for (const Size& s : out.sizes) cell = std::fmax(cell, s.width);
  std::uint64_t columns = n;
  if (width) {
    // k cells of the widest width and k - 1 gaps fit in the width. A
    // negative spacing may cancel the cell width: no room is taken per
    // column then, and the count saturates.
    if (cell > 0)
      columns = std::max<std::uint64_t>(
          1, column_count(orv::number::quotient(spacing + *width, cell + spacing)));
    bool expands = false;
    for (NodeId child : children) expands = expands || cx.child_traits(child).expand_width;
    const double k = static_cast<double>(columns);
    if (expands) cell = std::fmax(cell, (*width - spacing * (k - 1)) / k);
    cell = std::fmin(cell, *width);
  }
  for (std::size_t i = 0; i < n; ++i)
    out.sizes[i] = {cell, cx.measure_child(children[i], {cell, std::nullopt}).height};
  for (std::size_t begin = 0; begin < n;) {
    const std::size_t end = n - begin <= columns ? n : begin + static_cast<std::size_t>(columns);
    FlowRow row{begin, end, 0};
    row.height = row_height(out.sizes, row);
    out.rows.push_back(row);
    begin = end;
  }
}

class FlowLayout final : public NodeLayout {
 public:
  explicit FlowLayout(FlowState state) : s_(state) {}

  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    std::vector<NodeId> flat;
    layout_flatten_children(cx, children, flat);
    if (flat.empty()) return {};
    FlowRows rows = flow_rows(cx, s_.spacing, s_.grid, p.width, flat);
    double height = s_.row_spacing * static_cast<double>(rows.rows.size() - 1);
    for (const FlowRow& row : rows.rows) height += row.height;
    if (p.width) return {*p.width, height};
    double width = s_.spacing * static_cast<double>(flat.size() - 1);
    for (const Size& s : rows.sizes) width += s.width;
    return {width, height};
  }

  void place(LayoutCx& cx, Children children, Rect bounds) const override {
    std::vector<NodeId> flat;
    layout_flatten_children(cx, children, flat);
    if (flat.empty()) return;
    FlowRows rows = flow_rows(cx, s_.spacing, s_.grid, bounds.width, flat);
    // Rows that wrap align no baselines: first-baseline alignment (3), as a
    // row piece passes it on, places as centre.
    const double f = s_.alignment == 1 || s_.alignment == 3 ? 0.5 : s_.alignment == 2 ? 1 : 0;
    // Rows that do not fit the height extend below the bounds.
    double y0 = 0;
    for (const FlowRow& row : rows.rows) {
      double x = 0;
      for (std::size_t i = row.begin; i < row.end; ++i) {
        const Size s = rows.sizes[i];
        cx.place_child(flat[i], {x, y0 + std::fmax(0.0, (row.height - s.height) * f), s.width,
                                 s.height});
        x += s.width + s_.spacing;
      }
      y0 += row.height + s_.row_spacing;
    }
  }

 private:
  FlowState s_;
};

}  // namespace

FlowRows flow_rows(LayoutCx& cx, double spacing, bool grid, std::optional<double> width,
                   Children children) {
  FlowRows out;
  if (children.empty()) return out;
  out.sizes.reserve(children.size());
  for (NodeId child : children) out.sizes.push_back(cx.measure_child(child, {}));
  if (grid) grid_rows(cx, spacing, width, children, out);
  else wrap_rows(cx, spacing, width, children, out);
  return out;
}

SharedLayout flow_layout(FlowState state) { return std::make_shared<FlowLayout>(state); }

}  // namespace orv_core::layout

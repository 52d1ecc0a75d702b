// List cells: the row content inset and centred, at least the row's minimum
// height, except content that sits flush with the row.

#include <cmath>

#include "layout/layout_util.hpp"
#include "orv/core/layout/builtin_layouts.hpp"

namespace orv_core::layout {
namespace {

using Children = std::span<const NodeId>;

// How deep below the cell a flush marking is looked for, through
// single-child decorators.
constexpr int kFlushLookupDepth = 8;

class ListCellLayout final : public NodeLayout {
 public:
  ListCellLayout(Insets insets, double min_height) : insets_(insets), min_height_(min_height) {}

  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    auto first = detail::first_of(children);
    if (!first) return {};
    auto [in, min_height] = effective(cx, *first);
    const double h = in.leading + in.trailing;
    const double v = in.top + in.bottom;
    Size s = cx.measure_child(*first, {detail::less(p.width, h), detail::less(p.height, v)});
    return {s.width + h, std::fmax(s.height + v, min_height)};
  }

  void place(LayoutCx& cx, Children children, Rect b) const override {
    auto first = detail::first_of(children);
    if (!first) return;
    Insets in = effective(cx, *first).first;
    const double f = std::fmax(0.0, b.width - in.leading - in.trailing);
    const double a = std::fmax(0.0, b.height - in.top - in.bottom);
    Size s = cx.measure_child(*first, {f, std::nullopt});
    double y = 0;
    double height = 0;
    if (s.height <= a) {
      y = in.top + (a - s.height) * 0.5;
      height = s.height;
    } else {
      // Too tall for the insets: centre it in the whole cell instead.
      height = std::fmin(s.height, b.height);
      y = std::fmax(0.0, (b.height - height) * 0.5);
    }
    cx.place_child(*first, {in.leading, y, f, height});
  }

  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    return detail::baseline_at_measured(cx, children, w, h);
  }

 private:
  std::pair<Insets, double> effective(const LayoutCx& cx, NodeId first) const {
    NodeId examined = first;
    for (int i = 0; i < kFlushLookupDepth; ++i) {
      if (cx.child_traits(examined).flush_row)
        return {{0, insets_.leading, 0, insets_.trailing}, 0};
      std::vector<NodeId> below = cx.child_children(examined);
      if (below.size() != 1) break;
      examined = below.front();
    }
    return {insets_, min_height_};
  }

  Insets insets_;
  double min_height_;
};

}  // namespace

SharedLayout list_cell_layout(Insets insets, double min_height) {
  return std::make_shared<ListCellLayout>(insets, min_height);
}

}  // namespace orv_core::layout

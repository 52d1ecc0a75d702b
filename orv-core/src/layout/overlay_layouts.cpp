// Overlays, aspect ratios and covers: every child in the same box.

#include <cmath>

#include "layout/layout_util.hpp"
#include "orv/base/quotient.hpp"
#include "orv/core/layout/builtin_layouts.hpp"

namespace orv_core::layout {
namespace {

using Children = std::span<const NodeId>;
using orv::number::quotient;

// Sizes a node and gives its children frames that share one box: aligned at their own sizes,
// stretched over a box kept to a ratio, or set to a size read from a cell. Measuring answers a
// proposal with a size, while placing works from the final bounds and keeps nothing from the
// measuring, so children are measured again where their size matters. The classes are private to
// this file and are reached through the factories at its end.
class OverlayLayout final : public NodeLayout {
 public:
  OverlayLayout(bool size_by_first, std::uint8_t alignment)
      : size_by_first_(size_by_first), alignment_(alignment) {}

  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    std::vector<NodeId> flat;
    layout_flatten_children(cx, children, flat);
    // First means first in the flattened list. The other children add nothing to the size, so they
    // may overhang the box when placed.
    if (size_by_first_) return detail::measure_first(cx, flat, p);
    Size largest;
    for (NodeId child : flat) {
      Size s = cx.measure_child(child, p);
      largest = {std::fmax(largest.width, s.width), std::fmax(largest.height, s.height)};
    }
    return largest;
  }

  void place(LayoutCx& cx, Children children, Rect b) const override {
    std::vector<NodeId> flat;
    layout_flatten_children(cx, children, flat);
    // With bounds 100 x 40, alignment 4 (both factors 0.5) and a child of 120 x 20, the frame
    // starts at x = -10, y = 10.
    for (NodeId child : flat) {
      Size s = cx.measure_child(child, {b.width, b.height});
      // Not clamped: a child larger than the overlay overhangs it evenly.
      cx.place_child(child, {(b.width - s.width) * horizontal_factor(alignment_),
                             (b.height - s.height) * vertical_factor(alignment_), s.width,
                             s.height});
    }
  }

 private:
  bool size_by_first_;
  std::uint8_t alignment_;
};

// The size comes from the proposal and the ratio (width over height); children are never measured.
class AspectLayout final : public NodeLayout {
 public:
  explicit AspectLayout(double ratio) : ratio_(ratio) {}

  Size measure(LayoutCx& cx, Children, Proposal p) const override {
    // Divided as IEEE divides, a zero height or ratio included.
    if (p.width && p.height) {
      // Fits the largest box of this ratio inside the proposal. With ratio 2, 300 x 100 is too
      // wide and gives 200 x 100, while 150 x 100 keeps its width and gives 150 x 75.
      if (quotient(*p.width, *p.height) > ratio_) return {ratio_ * *p.height, *p.height};
      return {*p.width, quotient(*p.width, ratio_)};
    }
    if (p.width) return {*p.width, quotient(*p.width, ratio_)};
    if (p.height) return {ratio_ * *p.height, *p.height};
    return cx.native_size(p);
  }

  void place(LayoutCx& cx, Children children, Rect b) const override {
    // The bounds are taken as they come, without applying the ratio again.
    for (NodeId child : children) cx.place_child(child, {0, 0, b.width, b.height});
  }

  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    return detail::baseline_of_first(cx, children, w, h);
  }

 private:
  double ratio_;
};

// Takes no room in its parent: it measures as 0 x 0 and ignores its bounds when placing.
class CoverLayout final : public NodeLayout {
 public:
  explicit CoverLayout(CoverCell size) : size_(std::move(size)) {}

  Size measure(LayoutCx&, Children, Proposal) const override { return {}; }

  void place(LayoutCx& cx, Children children, Rect) const override {
    // Read afresh at each placing and copied out, so the borrow has ended before any child is
    // placed. While the cell holds no size, the children get no frame.
    std::optional<Size> s = *size_->borrow("already mutably borrowed: cover size");
    if (!s) return;
    for (NodeId child : children) cx.place_child_unmirrored(child, {0, 0, s->width, s->height});
  }

 private:
  CoverCell size_;
};

}  // namespace

SharedLayout overlay_layout(bool size_by_first, std::uint8_t alignment) {
  return std::make_shared<OverlayLayout>(size_by_first, alignment);
}
SharedLayout aspect_layout(double ratio) { return std::make_shared<AspectLayout>(ratio); }
SharedLayout cover_layout(CoverCell size) { return std::make_shared<CoverLayout>(std::move(size)); }

}  // namespace orv_core::layout

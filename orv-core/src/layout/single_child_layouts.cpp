// Leaves and the single-child wrappers: they look at the first child only
// (the wrapper excepted) and never flatten transparent children.

#include <cmath>

#include "layout/layout_util.hpp"
#include "orv/core/layout/builtin_layouts.hpp"

namespace orv_core::layout {
namespace {

using detail::baseline_at_measured;
using detail::baseline_of_first;
using detail::first_of;
using detail::less;
using detail::measure_first;
using Children = std::span<const NodeId>;

// Leaves and wrappers that take their size from the native view or from their first child,
// adjusted by alignment, insets, expansion or fixed dimensions. Two small bases carry the common
// parts: one measures as the first child does, the other also stretches that child over the bounds
// and takes its baseline there. Placing and baseline each start from the bounds and measure the
// child again where needed, so no layout holds state between calls. Where a layout shifts or
// resizes its child, its baseline has to follow the same arithmetic as its place.
class NativeLeafLayout final : public NodeLayout {
 public:
  Size measure(LayoutCx& cx, Children, Proposal p) const override { return cx.native_size(p); }
  void place(LayoutCx&, Children, Rect) const override {}
};

// Sizes itself as its first child does (0 x 0 without one).
class MeasuresFirstChild : public NodeLayout {
 public:
  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    return measure_first(cx, children, p);
  }
};

// Puts the child at the origin at the size it asks for within the bounds. That size is not
// clamped, so a child may stop short of the bounds or run past them.
class FirstChildLayout final : public MeasuresFirstChild {
 public:
  void place(LayoutCx& cx, Children children, Rect b) const override {
    auto first = first_of(children);
    if (!first) return;
    Size s = cx.measure_child(*first, {b.width, b.height});
    cx.place_child(*first, {0, 0, s.width, s.height});
  }
};

// The child gets the whole bounds without being measured, so the baseline can be asked for at (w,
// h) directly.
class FillLayout : public MeasuresFirstChild {
 public:
  void place(LayoutCx& cx, Children children, Rect b) const override {
    if (auto first = first_of(children)) cx.place_child(*first, {0, 0, b.width, b.height});
  }
  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    return baseline_of_first(cx, children, w, h);
  }
};

class WrapperLayout final : public FillLayout {
 public:
  void place(LayoutCx& cx, Children children, Rect b) const override {
    FillLayout::place(cx, children, b);
    // Children after the first get a default frame rather than none. They count neither in the
    // size nor in the baseline, which come from the first child.
    for (std::size_t i = 1; i < children.size(); ++i) cx.place_child(children[i], {});
  }
};

class TreeCellLayout final : public MeasuresFirstChild {
 public:
  void place(LayoutCx& cx, Children children, Rect b) const override {
    auto first = first_of(children);
    if (!first) return;
    Size s = cx.measure_child(*first, {b.width, b.height});
    // Centres the child vertically, but never above the top edge. In a height of 40, a child of 20
    // sits at y = 10; one of 60 sits at y = 0 and is cut to 40. The width is left as measured.
    double y = std::fmax(0.0, (b.height - s.height) * 0.5);
    cx.place_child(*first, {0, y, s.width, std::fmin(s.height, b.height)});
  }
  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    return baseline_at_measured(cx, children, w, h);
  }
};

// Keeps the child at its own size and shares out the free room by the alignment factors. With
// alignment 5 (factors 1 and 0.5), a 60 x 20 child in a 100 x 50 box lands at x = 40, y = 15.
class AlignLayout final : public MeasuresFirstChild {
 public:
  explicit AlignLayout(std::uint8_t alignment) : alignment_(alignment) {}
  void place(LayoutCx& cx, Children children, Rect b) const override {
    auto first = first_of(children);
    if (!first) return;
    Size s = cx.measure_child(*first, {b.width, b.height});
    cx.place_child(*first, {offset_x(b.width, s), offset_y(b.height, s), s.width, s.height});
  }
  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    auto first = first_of(children);
    if (!first) return std::nullopt;
    Size s = cx.measure_child(*first, {w, h});
    auto b = cx.child_baseline(*first, s.width, s.height);
    if (!b) return std::nullopt;
    // The child's baseline counts from its own top, so the offset that place gives it is added. A
    // baseline of 15 in a child placed at y = 15 becomes 30. The child must be measured with the
    // same box as in place, or the two offsets differ.
    return *b + offset_y(h, s);
  }

 private:
  // Never negative: a child larger than the box starts at its edge.
  double offset_x(double w, Size s) const {
    return std::fmax(0.0, w - s.width) * horizontal_factor(alignment_);
  }
  double offset_y(double h, Size s) const {
    return std::fmax(0.0, h - s.height) * vertical_factor(alignment_);
  }
  std::uint8_t alignment_;
};

class PaddingLayout final : public NodeLayout {
 public:
  explicit PaddingLayout(Insets insets) : in_(insets) {}
  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    // Offers the child what the insets leave, then adds them back. With 8 on both sides, a width
    // of 100 offers 84, and a child of 50 gives 66. A proposal smaller than the insets offers 0,
    // so the answer can exceed the proposal; an absent dimension stays absent.
    Size s = measure_first(cx, children,
                           {less(p.width, in_.leading + in_.trailing),
                            less(p.height, in_.top + in_.bottom)});
    return {s.width + in_.leading + in_.trailing, s.height + in_.top + in_.bottom};
  }
  void place(LayoutCx& cx, Children children, Rect b) const override {
    auto first = first_of(children);
    if (!first) return;
    Size s = cx.measure_child(*first, inner(b.width, b.height));
    // The child keeps its measured size and is not stretched to the padded room.
    cx.place_child(*first, {in_.leading, in_.top, s.width, s.height});
  }
  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    auto first = first_of(children);
    if (!first) return std::nullopt;
    Proposal room = inner(w, h);
    // Both dimensions can be read unchecked because inner always fills them.
    auto b = cx.child_baseline(*first, *room.width, *room.height);
    if (!b) return std::nullopt;
    return *b + in_.top;
  }

 private:
  Proposal inner(double w, double h) const {
    return {std::fmax(0.0, w - in_.leading - in_.trailing),
            std::fmax(0.0, h - in_.top - in_.bottom)};
  }
  Insets in_;
};

// Grows to the room on offer along the chosen axes and follows the child on the others.
class ExpandLayout final : public NodeLayout {
 public:
  ExpandLayout(bool horizontal, bool vertical) : horizontal_(horizontal), vertical_(vertical) {}
  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    Size s = measure_first(cx, children, p);
    // Expanding never makes the answer smaller than the child: offered 200, a child of 80 gives
    // 200 and a child of 250 stays 250. Without a proposal there is nothing to grow to, and the
    // child's size stands.
    if (horizontal_ && p.width) s.width = std::fmax(s.width, *p.width);
    if (vertical_ && p.height) s.height = std::fmax(s.height, *p.height);
    return s;
  }
  void place(LayoutCx& cx, Children children, Rect b) const override {
    auto first = first_of(children);
    if (!first) return;
    Size s = stretched(cx, *first, b.width, b.height);
    cx.place_child(*first, {0, 0, s.width, s.height});
  }
  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    auto first = first_of(children);
    if (!first) return std::nullopt;
    Size s = stretched(cx, *first, w, h);
    return cx.child_baseline(*first, s.width, s.height);
  }

 private:
  // Shared by place and baseline so that both work from the same frame. Unlike measure, an
  // expanding axis takes the bounds exactly, even where the child asked for more.
  Size stretched(LayoutCx& cx, NodeId child, double w, double h) const {
    Size s = cx.measure_child(child, {w, h});
    return {horizontal_ ? w : s.width, vertical_ ? h : s.height};
  }
  bool horizontal_;
  bool vertical_;
};

// Placing and baseline are inherited, so the child fills whatever bounds arrive, even if they
// differ from the fixed size.
class FixedSizeLayout final : public FillLayout {
 public:
  FixedSizeLayout(std::optional<double> w, std::optional<double> h) : width_(w), height_(h) {}
  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    // A fixed dimension replaces the proposed one before the child is measured, so the free
    // dimension fits it. With width 120 and no fixed height, text offered 300 wraps at 120 and its
    // height there is the answer.
    Proposal inner{width_ ? width_ : p.width, height_ ? height_ : p.height};
    Size s = measure_first(cx, children, inner);
    return {width_.value_or(s.width), height_.value_or(s.height)};
  }

 private:
  std::optional<double> width_;
  std::optional<double> height_;
};

}  // namespace

// Alignments 0 to 8 number a 3 x 3 grid row by row: the remainder picks the column and the
// quotient the row, each as 0, 0.5 or 1 of the free room. 5 gives 1 across and 0.5 down; 4 is the
// centre. Larger values wrap round, so 9 acts as 0.
double horizontal_factor(std::uint8_t alignment) { return (alignment % 3) * 0.5; }
double vertical_factor(std::uint8_t alignment) { return (alignment / 3 % 3) * 0.5; }

// Stateless behaviours are shared by every node that uses them.
template <class Layout>
SharedLayout shared_instance() {
  // One instance for each Layout type, built on first use; the language makes that first call safe
  // across threads. It suits just types without fields, as a field would be common to all their
  // nodes. Layouts with parameters are allocated on each factory call instead.
  static const SharedLayout layout = std::make_shared<Layout>();
  return layout;
}

SharedLayout native_leaf_layout() { return shared_instance<NativeLeafLayout>(); }
SharedLayout first_child_layout() { return shared_instance<FirstChildLayout>(); }
SharedLayout fill_layout() { return shared_instance<FillLayout>(); }
SharedLayout wrapper_layout() { return shared_instance<WrapperLayout>(); }
SharedLayout tree_cell_layout() { return shared_instance<TreeCellLayout>(); }
SharedLayout align_layout(std::uint8_t alignment) {
  return std::make_shared<AlignLayout>(alignment);
}
SharedLayout padding_layout(Insets insets) { return std::make_shared<PaddingLayout>(insets); }
SharedLayout expand_layout(bool horizontal, bool vertical) {
  return std::make_shared<ExpandLayout>(horizontal, vertical);
}
SharedLayout fixed_size_layout(std::optional<double> width, std::optional<double> height) {
  return std::make_shared<FixedSizeLayout>(width, height);
}

}  // namespace orv_core::layout

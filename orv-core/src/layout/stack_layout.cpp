// Stacks: fixed children at their measured sizes (shrunk in order when the
// main length runs out), then the remaining-height children, then flexible
// children sharing what is left by weight.

#include <cmath>

#include "orv/core/layout/stack_flow.hpp"
#include "scratch.hpp"

namespace orv_core::layout {
namespace {

using Children = std::span<const NodeId>;
using detail::Scratch;

// Maps width and height onto the stack's main and cross axes, so the code below is written once
// for both directions. With horizontal set, main is width and cross is height.
struct Axis {
  bool horizontal;
  double main(Size s) const { return horizontal ? s.width : s.height; }
  double cross(Size s) const { return horizontal ? s.height : s.width; }
  std::optional<double> main(Proposal p) const { return horizontal ? p.width : p.height; }
  std::optional<double> cross(Proposal p) const { return horizontal ? p.height : p.width; }
  Proposal proposal(std::optional<double> main, std::optional<double> cross) const {
    return horizontal ? Proposal{main, cross} : Proposal{cross, main};
  }
  Size size(double main, double cross) const {
    return horizontal ? Size{main, cross} : Size{cross, main};
  }
  bool flexible(const LayoutTraits& t) const {
    return t.spacer || (horizontal ? t.expand_width : t.expand_height);
  }
  bool stretches_across(const LayoutTraits& t) const {
    return horizontal ? t.expand_height : t.expand_width;
  }
};

// Gaps lie between children, so 3 children at spacing 8 need 16. Zero is handled apart because n -
// 1 would wrap around on an unsigned count.
double total_spacing(double spacing, std::size_t n) {
  return n == 0 ? 0 : spacing * static_cast<double>(n - 1);
}

// The flattened children with their traits, read once per child.
struct Flat {
  // ids and traits run in parallel: entry i of both belongs to the same flattened child.
  Scratch<NodeId> ids;
  Scratch<LayoutTraits> traits;
};

void flatten_into(const LayoutCx& cx, Children children, Flat& out) {
  out.ids->reserve(children.size());
  out.traits->reserve(children.size());
  for_each_flattened_child(cx, children, [&out](NodeId child, const LayoutTraits& traits) {
    out.ids->push_back(child);
    out.traits->push_back(traits);
  });
}

void sizes_into(LayoutCx& cx, double spacing, bool horizontal, Proposal p, const Flat& flat,
                std::vector<Size>& sizes);

// Appends one entry per child, absent baselines included, so that entry i matches children[i]. out
// is not cleared here, so it must come in empty.
void baselines_into(LayoutCx& cx, Children children, const std::vector<Size>& sizes,
                    std::vector<std::optional<double>>& out) {
  out.reserve(children.size());
  for (std::size_t i = 0; i < children.size(); ++i)
    out.push_back(cx.child_baseline(children[i], sizes[i].width, sizes[i].height));
}

std::optional<double> largest(const std::vector<std::optional<double>>& values) {
  std::optional<double> best;
  for (const auto& v : values)
    if (v) best = best ? std::fmax(*best, *v) : *v;
  return best;
}

class StackLayout final : public NodeLayout {
 public:
  explicit StackLayout(StackState state) : s_(state), axis_{state.horizontal} {}

  Size measure(LayoutCx& cx, Children children, Proposal p) const override {
    Flat f;
    flatten_into(cx, children, f);
    const std::vector<NodeId>& flat = *f.ids;
    if (flat.empty()) return {};
    const Scratch<Size> scratch_sizes;
    std::vector<Size>& sizes = *scratch_sizes;
    sizes_into(cx, s_.spacing, s_.horizontal, p, f, sizes);
    double length = total_spacing(s_.spacing, flat.size());
    double cross = 0;
    bool any_flexible = false;
    bool any_stretch = false;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      length += axis_.main(sizes[i]);
      cross = std::fmax(cross, axis_.cross(sizes[i]));
      any_flexible = any_flexible || axis_.flexible((*f.traits)[i]);
      any_stretch = any_stretch || axis_.stretches_across((*f.traits)[i]);
    }
    const std::optional<double> m = axis_.main(p);
    const std::optional<double> x = axis_.cross(p);
    // A flexible child makes the stack claim the whole offered main length, but longer content
    // still counts: 120 of content in an offered 100 gives 120.
    double main = any_flexible && m ? std::fmax(length, *m) : length;
    if (aligns_baselines()) {
      // Aligned baselines can reach lower than the tallest child.
      const Scratch<std::optional<double>> scratch_baselines;
      std::vector<std::optional<double>>& b = *scratch_baselines;
      baselines_into(cx, flat, sizes, b);
      // Example: heights 20 and 30 with baselines 15 and 10 give top 15 and depth 20, so the row
      // needs 35, more than the taller child's 30.
      if (auto top = largest(b)) {
        double depth = 0;
        for (std::size_t i = 0; i < flat.size(); ++i)
          if (b[i]) depth = std::fmax(depth, sizes[i].height - *b[i]);
        cross = std::fmax(*top + depth, cross);
      }
    }
    return axis_.size(main, any_stretch && x ? *x : cross);
  }

  // Sizes are worked out anew for the final bounds, since these may differ from what measure was
  // offered. Child rectangles start from 0, so they are relative to the stack's own corner, and
  // bounds contributes just its width and height.
  void place(LayoutCx& cx, Children children, Rect bounds) const override {
    Flat f;
    flatten_into(cx, children, f);
    const std::vector<NodeId>& flat = *f.ids;
    if (flat.empty()) return;
    const Scratch<Size> scratch_sizes;
    std::vector<Size>& sizes = *scratch_sizes;
    sizes_into(cx, s_.spacing, s_.horizontal, {bounds.width, bounds.height}, f, sizes);
    const double bound = s_.horizontal ? bounds.width : bounds.height;
    double content = total_spacing(s_.spacing, flat.size());
    for (const Size& s : sizes) content += axis_.main(s);
    // Half a unit of slack keeps small rounding differences from being reported: 100.4 in 100
    // passes, 100.6 does not. Bounds of 0.5 or less are not reported at all.
    if (bound > 0.5 && content > bound + 0.5) cx.report_overflow(content, bound);

    const Scratch<std::optional<double>> scratch_baselines;
    std::vector<std::optional<double>>& b = *scratch_baselines;
    std::optional<double> top;
    if (aligns_baselines()) {
      baselines_into(cx, flat, sizes, b);
      top = largest(b);
    }
    const double k = s_.horizontal ? bounds.height : bounds.width;
    double pos = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      const double c = axis_.cross(sizes[i]);
      double v = 0;
      switch (s_.alignment) {
        case StackAlignment::Start: break;
        case StackAlignment::End: v = std::fmax(0.0, k - c); break;
        case StackAlignment::Baseline:
          // top must be tested first: when baselines are not aligned, b is empty and b[i] would
          // read past its end. Under this alignment a child without a baseline, or any child of a
          // vertical stack, is centred instead.
          if (top && b[i]) {
            v = *top - *b[i];
            break;
          }
          [[fallthrough]];
        case StackAlignment::Center: v = std::fmax(0.0, (k - c) * 0.5); break;
      }
      Rect r = s_.horizontal ? Rect{pos, v, sizes[i].width, sizes[i].height}
                             : Rect{v, pos, sizes[i].width, sizes[i].height};
      cx.place_child(flat[i], r);
      pos += axis_.main(sizes[i]) + s_.spacing;
    }
  }

  // Must agree with place: it sizes the children the same way and adds the offset place would give
  // them. A vertical stack answers with the first child that has a baseline, plus the heights and
  // gaps above it.
  std::optional<double> baseline(LayoutCx& cx, Children children, double w,
                                 double h) const override {
    Flat f;
    flatten_into(cx, children, f);
    const std::vector<NodeId>& flat = *f.ids;
    if (flat.empty()) return std::nullopt;
    const Scratch<Size> scratch_sizes;
    std::vector<Size>& sizes = *scratch_sizes;
    sizes_into(cx, s_.spacing, s_.horizontal, {w, h}, f, sizes);
    if (!s_.horizontal) {
      double pos = 0;
      for (std::size_t i = 0; i < flat.size(); ++i) {
        if (auto b = cx.child_baseline(flat[i], sizes[i].width, sizes[i].height)) return pos + *b;
        pos += sizes[i].height + s_.spacing;
      }
      return std::nullopt;
    }
    const Scratch<std::optional<double>> scratch_baselines;
    std::vector<std::optional<double>>& b = *scratch_baselines;
    baselines_into(cx, flat, sizes, b);
    if (aligns_baselines()) return largest(b);
    for (std::size_t i = 0; i < flat.size(); ++i) {
      if (!b[i]) continue;
      const double room = h - sizes[i].height;
      // In a row of height 40, a centred child of height 20 with baseline 15 answers 15 + 10 = 25.
      switch (s_.alignment) {
        case StackAlignment::Center: return *b[i] + std::fmax(0.0, room * 0.5);
        case StackAlignment::End: return *b[i] + std::fmax(0.0, room);
        default: return *b[i];
      }
    }
    return std::nullopt;
  }

 private:
  bool aligns_baselines() const {
    return s_.horizontal && s_.alignment == StackAlignment::Baseline;
  }

  StackState s_;
  Axis axis_;
};

}  // namespace

// Zero and negative weights count as 1, so the sum of weights over one or more children is
// positive and can be divided by.
double effective_weight(const LayoutTraits& traits) {
  return traits.weight > 0 ? traits.weight : 1;
}

namespace {

// Which of the three rounds below sizes a child.
enum class Round : std::uint8_t { Fixed, Remaining, Flexible };

// Fills sizes with one entry per child, in child order. The order of the rounds matters: used must
// hold the lengths taken by earlier rounds before a later one divides the rest. Without an offered
// main length nothing is shrunk or shared out.
void sizes_into(LayoutCx& cx, double spacing, bool horizontal, Proposal p, const Flat& flat,
                std::vector<Size>& sizes) {
  const Axis axis{horizontal};
  const std::vector<NodeId>& children = *flat.ids;
  const std::vector<LayoutTraits>& traits = *flat.traits;
  const std::size_t n = children.size();
  const double total_gap = total_spacing(spacing, n);
  const std::optional<double> m = axis.main(p);
  const std::optional<double> x = axis.cross(p);
  const auto round = [&](std::size_t i) {
    // Flexible is tested first, so in a vertical stack a child that both expands in height and
    // fills the remaining height is sized by weight.
    if (axis.flexible(traits[i])) return Round::Flexible;
    if (!horizontal && traits[i].fill_remaining_height) return Round::Remaining;
    return Round::Fixed;
  };
  sizes.assign(n, Size{});
  double used = 0;

  for (std::size_t i = 0; i < n; ++i) {
    if (round(i) != Round::Fixed) continue;
    sizes[i] = cx.measure_child(children[i], axis.proposal(std::nullopt, x));
    used += axis.main(sizes[i]);
  }

  if (m) {
    // Fixed children that fit keep their sizes; the first that does not is
    // measured again with what is left, and those after it share the rest.
    double left = std::fmax(0.0, *m - total_gap);
    // Example: 80 is left for fixed children of 50, 50 and 10. The first keeps 50 and the second
    // is offered the remaining 30; if it takes them, the third is offered 0.
    if (used > left) {
      used = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (round(i) != Round::Fixed) continue;
        double main = axis.main(sizes[i]);
        if (main > left) {
          sizes[i] = cx.measure_child(children[i], axis.proposal(left, x));
          main = axis.main(sizes[i]);
        }
        used += main;
        left = std::fmax(0.0, left - main);
      }
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    if (round(i) != Round::Remaining) continue;
    std::optional<double> r;
    // used grows with each child of this round, so the first is offered the whole rest and the
    // next what remains after it. With no offered height r stays empty and the child chooses.
    if (m) r = std::fmax(0.0, *m - used - total_gap);
    sizes[i] = cx.measure_child(children[i], {p.width, r});
    used += sizes[i].height;
  }

  if (m) {
    const double r = std::fmax(0.0, *m - used - total_gap);
    double total_weight = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (round(i) == Round::Flexible) total_weight += effective_weight(traits[i]);
    for (std::size_t i = 0; i < n; ++i) {
      if (round(i) != Round::Flexible) continue;
      // With 90 left and weights 1 and 2 the shares are 30 and 60. total_weight cannot be zero
      // here, as this child's own positive weight is in it.
      const double share = effective_weight(traits[i]) * r / total_weight;
      sizes[i] = traits[i].spacer ? axis.size(share, 0)
                                  : cx.measure_child(children[i], axis.proposal(share, x));
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      if (round(i) != Round::Flexible) continue;
      // With no length to share out, spacers collapse to zero and other flexible children are
      // measured with an open main length.
      sizes[i] = traits[i].spacer ? Size{}
                                  : cx.measure_child(children[i], axis.proposal(std::nullopt, x));
    }
  }
}

}  // namespace

// Sizes the children exactly as given, without flattening, so the result has one entry for each
// element of children.
std::vector<Size> stack_sizes(LayoutCx& cx, double spacing, bool horizontal, Proposal p,
                              Children children) {
  Flat flat;
  flat.ids->assign(children.begin(), children.end());
  for (NodeId child : children) flat.traits->push_back(cx.child_traits(child));
  std::vector<Size> sizes;
  sizes_into(cx, spacing, horizontal, p, flat, sizes);
  return sizes;
}

SharedLayout stack_layout(StackState state) { return std::make_shared<StackLayout>(state); }

}  // namespace orv_core::layout

// Random nests of stacks, rows, wrapping rows, grids, overlays, scrolls and
// the padding, size, align, expand and overlay decorators around labels,
// spacers and conditional content, built as the application builds them,
// through the tree and this backend onto the real shim, kept in step with a
// plain model of the layout rules: texts change length, sizes and insets
// change, content is hidden and shown, and the window is resized, down to
// nothing. After every settled turn each node's frame is the model's, no
// frame is negative or not a number, no layout is left due, and each native
// control sits in the shim where its frame says, to the whole unit. Labels
// are the only thing the model does not compute: their sizes are the
// backend's, asked with the proposal the model makes.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/layout/size_key.hpp"
#include "orv/pieces/containers/scroll.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace containers = orv_pieces::containers;
namespace decorators = orv_pieces::decorators;
using orv_core::EdgeInsets;
using orv_core::layout::LayoutTraits;
using orv_core::layout::Proposal;
using orv_core::layout::Rect;
using orv_core::layout::Size;
using orv_core::tree::NodeId;
using orv_pieces::AnyPiece;
using orv_reactive::Signal;

enum class What { label, spacer, fixed, padding, align, expand, overlay_deco, show, stack, row, flow, grid, overlay, scroll };

// One piece of the nest: what it is, its settings, and the node it became.
struct Box {
  What what = What::label;
  std::vector<Box> kids;
  double spacing = 0, line_spacing = 0;
  std::uint8_t alignment = 0;
  std::size_t value = 0;  // the text, the flag or the length signal it follows
  bool width_given = false, height_given = false;  // a size decorator's axes
  EdgeInsets insets;                                // padding (from its signal) and scroll
  bool horizontal = false, vertical = false;        // an expand decorator's axes
  double weight = 0;
  std::optional<double> constant;  // a size decorator's length that never changes
  NodeId node;
  std::optional<orv_core::NativeHandle> view;
};

bool native(What w) {
  return w == What::label || w == What::overlay_deco || w == What::stack || w == What::row ||
         w == What::flow || w == What::grid || w == What::overlay || w == What::scroll;
}

double hfactor(std::uint8_t a) { return (a % 3) * 0.5; }
double vfactor(std::uint8_t a) { return (a / 3 % 3) * 0.5; }
std::optional<double> less(std::optional<double> v, double by) {
  return v ? std::optional<double>(std::max(0.0, *v - by)) : std::nullopt;
}

const std::vector<std::string> kWords{"a", "Lisbon", "to", "Porto", "by", "night", "trains", "é", "harbour", "ok"};

class LayoutModel {
 public:
  explicit LayoutModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    SCOPED_TRACE(fmt::format("seed {}", seed_));
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    root_ = random_box(0);
    // The children the root hands the window are a stack, so that every
    // kind of box ends up in a container.
    if (root_.what != What::stack) root_ = Box{What::stack, {std::move(root_)}, 4};
    pipeline.build(piece_of(root_));
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  // Quarters, so that sums and differences of lengths are exact.
  double length() { return double(pick(7)) * 17.5 + (pick(4) == 0 ? 0.25 : 0); }
  std::string text() {
    std::string out;
    for (std::size_t n = pick(9); n > 0; --n) out += (out.empty() ? "" : " ") + kWords[pick(kWords.size())];
    return out;
  }
  std::size_t new_text() {
    texts_.push_back(Signal<std::string>::create(text()));
    return texts_.size() - 1;
  }
  std::size_t new_flag() {
    flags_.push_back(Signal<bool>::create(pick(3) != 0));
    return flags_.size() - 1;
  }
  std::size_t new_length() {
    lengths_.push_back(Signal<double>::create(length()));
    return lengths_.size() - 1;
  }

  Box random_box(int depth) {
    Box b;
    const std::size_t choice = depth >= 3 ? pick(3) : pick(14);
    switch (choice) {
      case 0: case 1: b.what = What::label; b.value = new_text(); return b;
      case 2: b.what = pick(2) ? What::spacer : What::fixed; break;
      case 3: b.what = What::padding; break;
      case 4: b.what = What::align; break;
      case 5: b.what = What::expand; break;
      case 6: b.what = What::overlay_deco; break;
      case 7: b.what = What::show; break;
      case 8: b.what = What::stack; break;
      case 9: b.what = What::row; break;
      case 10: b.what = What::flow; break;
      case 11: b.what = What::grid; break;
      case 12: b.what = What::overlay; break;
      default: b.what = What::scroll; break;
    }
    b.spacing = double(pick(4)) * 4;
    b.line_spacing = double(pick(3)) * 3;
    switch (b.what) {
      case What::spacer: return b;
      case What::fixed:
        b.width_given = pick(3) != 0;
        b.height_given = pick(3) != 0;
        b.value = new_length();
        b.kids.push_back(random_box(depth + 1));
        return b;
      case What::padding:
        b.value = new_length();
        b.kids.push_back(random_box(depth + 1));
        return b;
      case What::align: b.alignment = std::uint8_t(pick(9)); break;
      case What::expand:
        b.horizontal = pick(3) != 0;
        b.vertical = pick(3) != 0;
        b.weight = double(int(pick(5)) - 1);
        break;
      case What::overlay_deco:
        b.alignment = std::uint8_t(pick(9));
        b.kids.push_back(random_box(depth + 1));
        break;
      case What::show: b.value = new_flag(); break;
      case What::stack: b.alignment = std::uint8_t(pick(4)); break;
      case What::row: b.alignment = std::uint8_t(pick(3)); break;  // baselines are not modelled
      case What::flow: case What::grid: b.alignment = std::uint8_t(pick(4)); break;
      case What::overlay: b.alignment = std::uint8_t(pick(9)); break;
      case What::scroll: {
        // A scroll is a layout boundary: what changes inside it is not
        // measured again above it, though it sizes itself by its content
        // where it is offered no length. Its content keeps one size here.
        b.insets = {double(pick(3)) * 5, double(pick(3)) * 5, double(pick(3)) * 5, double(pick(3)) * 5};
        Box content{What::fixed};
        content.width_given = content.height_given = true;
        content.constant = length();
        content.kids.push_back(random_box(depth + 1));
        b.kids.push_back(std::move(content));
        return b;
      }
      default: break;
    }
    const bool several = b.what == What::stack || b.what == What::row || b.what == What::flow ||
                         b.what == What::grid || b.what == What::overlay;
    for (std::size_t n = several ? pick(5) : 1; n > 0; --n) b.kids.push_back(random_box(depth + 1));
    return b;
  }

  AnyPiece piece_of(const Box& b) {
    const auto kids = [&] {
      containers::Children out;
      for (const Box& k : b.kids) out.push_back(piece_of(k));
      return out;
    };
    switch (b.what) {
      case What::label:
        return orv_pieces::leaves::LabelPiece(
            orv_pieces::sources::TextSource::computed([s = texts_[b.value]] { return s.get(); }));
      case What::spacer: return orv_pieces::leaves::SpacerPiece{};
      case What::fixed: {
        const auto length = [s = b.constant ? std::nullopt : std::optional(lengths_[b.value]), c = b.constant] {
          return s ? s->get() : *c;
        };
        return decorators::SizeDecorator{
            piece_of(b.kids[0]),
            {b.width_given ? decorators::Dimension(orv_pieces::sources::NumberSource::computed(length)) : std::nullopt,
             b.height_given ? decorators::Dimension(orv_pieces::sources::NumberSource::computed([length] { return length() * 0.5; }))
                            : std::nullopt}};
      }
      case What::padding:
        return decorators::PaddingDecorator{
            piece_of(b.kids[0]), decorators::InsetsSource::computed([s = lengths_[b.value]] { return insets_of(s.get()); })};
      case What::align: return decorators::AlignDecorator{piece_of(b.kids[0]), b.alignment};
      case What::expand: return decorators::ExpandDecorator{piece_of(b.kids[0]), {b.weight, b.horizontal, b.vertical}};
      case What::overlay_deco: return decorators::OverlayDecorator{piece_of(b.kids[0]), {piece_of(b.kids[1]), b.alignment}};
      case What::show: {
        const Box* inner = &b.kids[0];
        return containers::ShowPiece::when([s = flags_[b.value]] { return s.get(); },
                                           [this, inner] { return piece_of(*inner); });
      }
      case What::stack: return containers::StackPiece{kids(), b.spacing, b.alignment};
      case What::row: return containers::RowPiece{kids(), 0, b.line_spacing, b.spacing, b.alignment};
      case What::flow: return containers::RowPiece{kids(), 1, b.line_spacing, b.spacing, b.alignment};
      case What::grid: return containers::RowPiece{kids(), 2, b.line_spacing, b.spacing, b.alignment};
      case What::overlay: return containers::OverlayPiece{kids(), b.alignment};
      case What::scroll: {
        containers::ScrollPiece scroll;
        scroll.content = piece_of(b.kids[0]);
        scroll.insets = b.insets;
        return scroll;
      }
    }
    return {};
  }

  // Padding follows a length signal: a quarter of it on top, all of it leading.
  static EdgeInsets insets_of(double l) { return {l * 0.25, l, 0, l * 0.5}; }

  // --- turns -------------------------------------------------------------

  void step() {
    switch (pick(6)) {
      case 0: case 1:
        if (!texts_.empty()) texts_[pick(texts_.size())].set(text());
        return;
      case 2:
        if (!flags_.empty()) {
          const std::size_t i = pick(flags_.size());
          flags_[i].set(!flags_[i].get_untracked());
        }
        return;
      case 3:
        if (!lengths_.empty()) lengths_[pick(lengths_.size())].set(length());
        return;
      default: {
        const double sizes[] = {0, 1, 7, 64, 199.6, 320, 1000};
        width_ = pick(3) ? sizes[pick(7)] : double(pick(1200));
        height_ = pick(3) ? sizes[pick(7)] : double(pick(900));
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { t.resize_root(width_, height_); });
        orv_core::shell::tree_layout_if_dirty();
        return;
      }
    }
  }

  // --- the model ----------------------------------------------------------

  LayoutTraits traits(const Box& b) const {
    LayoutTraits t;
    if (b.what == What::spacer) t.spacer = 1;
    if (b.what == What::expand) {
      t.weight = b.weight;
      t.expand_width = b.horizontal;
      t.expand_height = b.vertical;
    }
    if (b.what == What::scroll) t.expand_width = t.expand_height = 1;
    return t;
  }
  double weight(const Box& b) const { return traits(b).weight > 0 ? traits(b).weight : 1; }

  // The children in the tree: a hidden branch has none.
  std::vector<const Box*> shown(const Box& b) const {
    std::vector<const Box*> out;
    if (b.what == What::show && !flags_[b.value].get_untracked()) return out;
    for (const Box& k : b.kids) out.push_back(&k);
    return out;
  }

  // Whether `b` lays out several children, seeing through conditional
  // content to what it shows.
  static bool flattens(const Box& b) {
    switch (b.what) {
      case What::stack: case What::row: case What::flow: case What::grid: case What::overlay: case What::overlay_deco:
        return true;
      default: return false;
    }
  }

  // The children that take part in `b`'s layout: in a parent of several,
  // conditional content stands for what it shows, which may be nothing.
  std::vector<const Box*> parts(const Box& b) const {
    if (!flattens(b)) return shown(b);
    std::vector<const Box*> out;
    std::vector<const Box*> pending = shown(b);
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
      const Box* k = pending.back();
      pending.pop_back();
      if (k->what != What::show) {
        out.push_back(k);
        continue;
      }
      const std::vector<const Box*> inner = shown(*k);
      pending.insert(pending.end(), inner.rbegin(), inner.rend());
    }
    return out;
  }

  // The layout keeps one measurement per proposal to a tenth of a unit, so a
  // label asked within a tenth of an earlier proposal answers as it did
  // then, though its size may jump within a tenth: nothing at no width, a
  // letter's at any, a unit more just past a whole width (a label narrower
  // than its text takes the proposal rounded up). The model asks a label at
  // its proposal's tenth, as a pass first asks it at a box's own length;
  // where the exact proposal answers otherwise, which answer the layout
  // kept depends on which it asked first, so that turn's frames are not
  // compared.
  Size label_size(const Box& b, Proposal p) const {
    const auto kept = [](std::optional<double> v) {
      const std::uint64_t key = orv_core::layout::size_key(v);
      return key == orv_core::layout::kAbsentKey ? v : std::optional<double>(double(key) / 10);
    };
    const Size at_tenth = pipeline_->backend().native_size(*b.view, "orv.label", {kept(p.width), kept(p.height)});
    const Size exact = pipeline_->backend().native_size(*b.view, "orv.label", p);
    if (exact.width != at_tenth.width || exact.height != at_tenth.height) either_way_ = true;
    return at_tenth;
  }

  Size measure(const Box& b, Proposal p) const {
    const std::vector<const Box*> kids = parts(b);
    const auto first = [&](Proposal q) { return kids.empty() ? Size{} : measure(*kids[0], q); };
    switch (b.what) {
      case What::label: return label_size(b, p);
      case What::spacer: return {};
      case What::fixed: {
        const auto [w, h] = fixed_lengths(b);
        const Size s = first({w ? w : p.width, h ? h : p.height});
        return {w.value_or(s.width), h.value_or(s.height)};
      }
      case What::padding: {
        const EdgeInsets in = insets_of(lengths_[b.value].get_untracked());
        const Size s = first({less(p.width, in.leading + in.trailing), less(p.height, in.top + in.bottom)});
        return {s.width + in.leading + in.trailing, s.height + in.top + in.bottom};
      }
      case What::align: case What::show: case What::overlay_deco: return first(p);
      case What::expand: {
        Size s = first(p);
        if (b.horizontal && p.width) s.width = std::max(s.width, *p.width);
        if (b.vertical && p.height) s.height = std::max(s.height, *p.height);
        return s;
      }
      case What::stack: case What::row: return stack_measure(b, kids, p);
      case What::flow: case What::grid: return flow_measure(b, kids, p);
      case What::overlay: {
        Size out;
        for (const Box* k : kids) {
          const Size s = measure(*k, p);
          out = {std::max(out.width, s.width), std::max(out.height, s.height)};
        }
        return out;
      }
      case What::scroll: {
        const double hi = b.insets.leading + b.insets.trailing, vi = b.insets.top + b.insets.bottom;
        const Size s = first({less(p.width, hi), std::nullopt});
        return {p.width.value_or(s.width + hi), p.height.value_or(s.height + vi)};
      }
    }
    return {};
  }

  std::pair<std::optional<double>, std::optional<double>> fixed_lengths(const Box& b) const {
    const double l = b.constant ? *b.constant : lengths_[b.value].get_untracked();
    const auto sane = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    return {b.width_given ? std::optional<double>(sane(l)) : std::nullopt,
            b.height_given ? std::optional<double>(sane(l * 0.5)) : std::nullopt};
  }

  // Stacks: fixed children first, shrunk in order when they do not fit,
  // then flexible children share what is left by weight.
  std::vector<Size> stack_sizes(const Box& b, const std::vector<const Box*>& kids, Proposal p) const {
    const bool hz = b.what == What::row;
    const std::optional<double> m = hz ? p.width : p.height, x = hz ? p.height : p.width;
    const auto prop = [&](std::optional<double> main) { return hz ? Proposal{main, x} : Proposal{x, main}; };
    const auto main_of = [&](Size s) { return hz ? s.width : s.height; };
    const double gaps = kids.empty() ? 0 : b.spacing * double(kids.size() - 1);
    std::vector<Size> sizes(kids.size());
    double used = 0;
    const auto flexible = [&](const Box& k) { return traits(k).spacer || (hz ? traits(k).expand_width : traits(k).expand_height); };
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (!flexible(*kids[i])) {
        sizes[i] = measure(*kids[i], prop(std::nullopt));
        used += main_of(sizes[i]);
      }
    if (m && used > std::max(0.0, *m - gaps)) {
      double left = std::max(0.0, *m - gaps);
      used = 0;
      for (std::size_t i = 0; i < kids.size(); ++i) {
        if (flexible(*kids[i])) continue;
        if (main_of(sizes[i]) > left) sizes[i] = measure(*kids[i], prop(left));
        used += main_of(sizes[i]);
        left = std::max(0.0, left - main_of(sizes[i]));
      }
    }
    double total = 0;
    for (const Box* k : kids)
      if (flexible(*k)) total += weight(*k);
    const double room = m ? std::max(0.0, *m - used - gaps) : 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      if (!flexible(*kids[i])) continue;
      if (!m) {
        sizes[i] = traits(*kids[i]).spacer ? Size{} : measure(*kids[i], prop(std::nullopt));
        continue;
      }
      const double share = weight(*kids[i]) * room / total;
      if (traits(*kids[i]).spacer) sizes[i] = hz ? Size{share, 0} : Size{0, share};
      else sizes[i] = measure(*kids[i], prop(share));
    }
    return sizes;
  }

  Size stack_measure(const Box& b, const std::vector<const Box*>& kids, Proposal p) const {
    if (kids.empty()) return {};
    const bool hz = b.what == What::row;
    const std::vector<Size> sizes = stack_sizes(b, kids, p);
    double length = b.spacing * double(kids.size() - 1), cross = 0;
    bool flexible = false, stretch = false;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      length += hz ? sizes[i].width : sizes[i].height;
      cross = std::max(cross, hz ? sizes[i].height : sizes[i].width);
      const LayoutTraits t = traits(*kids[i]);
      flexible = flexible || t.spacer || (hz ? t.expand_width : t.expand_height);
      stretch = stretch || (hz ? t.expand_height : t.expand_width);
    }
    const std::optional<double> m = hz ? p.width : p.height, x = hz ? p.height : p.width;
    const double main = flexible && m ? std::max(length, *m) : length;
    const double across = stretch && x ? *x : cross;
    return hz ? Size{main, across} : Size{across, main};
  }

  struct Rows {
    std::vector<Size> sizes;
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    std::vector<double> heights;
  };

  Rows flow_rows(const Box& b, const std::vector<const Box*>& kids, std::optional<double> width) const {
    Rows out;
    for (const Box* k : kids) out.sizes.push_back(measure(*k, {}));
    const std::size_t n = kids.size();
    const auto height_of = [&](std::size_t from, std::size_t to) {
      double h = 0;
      for (std::size_t i = from; i < to; ++i) h = std::max(h, out.sizes[i].height);
      return h;
    };
    if (b.what == What::flow) {
      double line = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double candidate = line + b.spacing + out.sizes[i].width;
        if (i == 0 || (width && candidate > *width + 0.5)) {
          out.rows.push_back({i, i + 1});
          line = out.sizes[i].width;
        } else {
          out.rows.back().second = i + 1;
          line = candidate;
        }
      }
      for (auto [from, to] : out.rows) {
        if (width) {
          double total = 0, used = b.spacing * double(to - from - 1);
          for (std::size_t i = from; i < to; ++i) {
            const LayoutTraits t = traits(*kids[i]);
            total += t.expand_width && !t.spacer ? weight(*kids[i]) : 0;
            used += out.sizes[i].width;
          }
          const double extra = std::max(0.0, *width - used);
          if (total > 0 && extra > 0)
            for (std::size_t i = from; i < to; ++i) {
              const LayoutTraits t = traits(*kids[i]);
              if (!(t.expand_width && !t.spacer)) continue;
              const double w = out.sizes[i].width + weight(*kids[i]) * extra / total;
              out.sizes[i] = {w, measure(*kids[i], {w, std::nullopt}).height};
            }
        }
        out.heights.push_back(height_of(from, to));
      }
      return out;
    }
    double cell = 0;
    for (const Size& s : out.sizes) cell = std::max(cell, s.width);
    std::size_t columns = n;
    if (width) {
      if (cell > 0) columns = std::max<std::size_t>(1, std::size_t(std::max(0.0, std::floor((b.spacing + *width) / (cell + b.spacing)))));
      bool expands = false;
      for (const Box* k : kids) expands = expands || traits(*k).expand_width;
      if (expands) cell = std::max(cell, (*width - b.spacing * double(columns - 1)) / double(columns));
      cell = std::min(cell, *width);
    }
    for (std::size_t i = 0; i < n; ++i) out.sizes[i] = {cell, measure(*kids[i], {cell, std::nullopt}).height};
    for (std::size_t from = 0; from < n; from += columns) {
      out.rows.push_back({from, std::min(n, from + columns)});
      out.heights.push_back(height_of(from, std::min(n, from + columns)));
    }
    return out;
  }

  Size flow_measure(const Box& b, const std::vector<const Box*>& kids, Proposal p) const {
    if (kids.empty()) return {};
    const Rows rows = flow_rows(b, kids, p.width);
    double height = b.line_spacing * double(rows.rows.size() - 1);
    for (double h : rows.heights) height += h;
    if (p.width) return {*p.width, height};
    double width = b.spacing * double(kids.size() - 1);
    for (const Size& s : rows.sizes) width += s.width;
    return {width, height};
  }

  // Places `b` at `r` within its parent, whose children's origin is (ox, oy)
  // in the nearest native view's space: what its frame should be.
  void place(const Box& b, Rect r, double ox, double oy) {
    const Rect frame{ox + r.x, oy + r.y, r.width, r.height};
    expected_.push_back({&b, frame});
    const double cx = native(b.what) ? 0 : frame.x, cy = native(b.what) ? 0 : frame.y;
    const double w = r.width, h = r.height;
    const std::vector<const Box*> kids = parts(b);
    if (kids.empty()) return;
    const auto put = [&](const Box& k, double x, double y, Size s) { place(k, {x, y, s.width, s.height}, cx, cy); };
    switch (b.what) {
      case What::label: case What::spacer: return;
      case What::fixed: put(*kids[0], 0, 0, {w, h}); return;
      case What::show: put(*kids[0], 0, 0, measure(*kids[0], {w, h})); return;
      case What::padding: {
        const EdgeInsets in = insets_of(lengths_[b.value].get_untracked());
        put(*kids[0], in.leading, in.top,
            measure(*kids[0], {std::max(0.0, w - in.leading - in.trailing), std::max(0.0, h - in.top - in.bottom)}));
        return;
      }
      case What::align: {
        const Size s = measure(*kids[0], {w, h});
        put(*kids[0], std::max(0.0, w - s.width) * hfactor(b.alignment), std::max(0.0, h - s.height) * vfactor(b.alignment), s);
        return;
      }
      case What::expand: {
        const Size s = measure(*kids[0], {w, h});
        put(*kids[0], 0, 0, {b.horizontal ? w : s.width, b.vertical ? h : s.height});
        return;
      }
      case What::overlay: case What::overlay_deco:
        for (const Box* k : kids) {
          const Size s = measure(*k, {w, h});
          put(*k, (w - s.width) * hfactor(b.alignment), (h - s.height) * vfactor(b.alignment), s);
        }
        return;
      case What::stack: case What::row: {
        const bool hz = b.what == What::row;
        const std::vector<Size> sizes = stack_sizes(b, kids, {w, h});
        const double across = hz ? h : w;
        double pos = 0;
        for (std::size_t i = 0; i < kids.size(); ++i) {
          const double c = hz ? sizes[i].height : sizes[i].width;
          const double f = b.alignment == 0 ? 0 : b.alignment == 2 ? 1 : 0.5;
          const double v = std::max(0.0, (across - c) * f);
          if (hz) put(*kids[i], pos, v, sizes[i]);
          else put(*kids[i], v, pos, sizes[i]);
          pos += (hz ? sizes[i].width : sizes[i].height) + b.spacing;
        }
        return;
      }
      case What::flow: case What::grid: {
        const Rows rows = flow_rows(b, kids, w);
        // A wrapping row's first-baseline alignment places as centre.
        const double f = b.alignment == 0 ? 0 : b.alignment == 2 ? 1 : 0.5;
        double y = 0;
        for (std::size_t row = 0; row < rows.rows.size(); ++row) {
          double x = 0;
          for (std::size_t i = rows.rows[row].first; i < rows.rows[row].second; ++i) {
            const Size s = rows.sizes[i];
            put(*kids[i], x, y + std::max(0.0, (rows.heights[row] - s.height) * f), s);
            x += s.width + b.spacing;
          }
          y += rows.heights[row] + b.line_spacing;
        }
        return;
      }
      case What::scroll: {
        const double hi = b.insets.leading + b.insets.trailing, vi = b.insets.top + b.insets.bottom;
        const Size s = measure(*kids[0], {std::max(0.0, w - hi), std::nullopt});
        const double content = std::max(s.height + vi, h);
        put(*kids[0], b.insets.leading, b.insets.top, {std::max(0.0, w - hi), content - vi});
        return;
      }
    }
  }

  // --- checks -------------------------------------------------------------

  // Binds each shown box to its node, walking the tree beside the model.
  void bind(Box& b, NodeId node, orv_core::tree::Tree& tree) {
    b.node = node;
    b.view = tree.native_view(node);
    const std::vector<const Box*> kids = shown(b);
    const std::vector<NodeId> children = tree.node(node)->children;
    EXPECT_EQ(children.size(), kids.size()) << describe(b);
    for (std::size_t i = 0; i < std::min(children.size(), kids.size()); ++i)
      bind(const_cast<Box&>(*kids[i]), children[i], tree);
  }

  // The boxes with frames of their own, in the order the model places them:
  // conditional content that a parent of several sees through has none.
  void collect(const Box& b, std::vector<const Box*>& out) const {
    out.push_back(&b);
    for (const Box* k : parts(b)) collect(*k, out);
  }

  // The nest as text, for a failure's message.
  std::string outline(const Box& b, int depth = 0) const {
    std::string out = fmt::format("\n{:{}}{} a{} s{} ls{} w{}h{} {}{} wt{} v{}", "", depth * 2, describe(b), int(b.alignment), b.spacing,
                                  b.line_spacing, b.width_given, b.height_given, b.horizontal, b.vertical, b.weight, b.value);
    if (b.what == What::show) out += flags_[b.value].get_untracked() ? " shown" : " hidden";
    if (b.what == What::fixed || b.what == What::padding)
      out += fmt::format(" length {}", b.constant ? *b.constant : lengths_[b.value].get_untracked());
    if (b.what == What::label) out += fmt::format(" '{}'", texts_[b.value].get_untracked());
    for (const Box& k : b.kids) out += outline(k, depth + 1);
    return out;
  }

  static std::string describe(const Box& b) {
    static const char* names[] = {"label", "spacer", "fixed", "padding", "align", "expand", "overlay decorator",
                                  "show", "stack", "row", "flow", "grid", "overlay", "scroll"};
    return names[int(b.what)];
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}, window {} x {}", when, width_, height_));
    orv_core::shell::with_tree([&](orv_core::tree::NodeOps& ops) {
      auto& tree = dynamic_cast<orv_core::tree::Tree&>(ops);
      EXPECT_FALSE(tree.layout_dirty()) << "a layout pass is still due";
      const std::vector<NodeId> top = tree.node(pipeline_->root())->children;
      ASSERT_EQ(top.size(), 1u);
      bind(root_, top[0], tree);
    });
    if (::testing::Test::HasFailure()) return;
    // What the window shows after its next pass, read before the model asks
    // the backend for label sizes: measuring a control may lay the window out
    // with that control at its natural size until the pass after.
    pipeline_->window().update_layout();
    std::vector<const Box*> boxes;
    collect(root_, boxes);
    std::vector<Rect> shown;
    for (const Box* box : boxes) {
      const std::optional<Rect> got =
          orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.frame(box->node); });
      ASSERT_TRUE(got) << describe(*box) << " has no frame";
      const orv_ui::Element* e = box->view && box->what != What::scroll ? pipeline_->element(box->node) : nullptr;
      shown.push_back(*got);
      if (e) {
        // The shim places the control where the backend put it, in whole
        // units. (How far that is from the frame is not checked: a frame
        // that moves by a quarter unit or less is stored but not sent, so
        // small moves in a row add up.)
        const orv_ui::Rect slot = e->layout().slot;
        const orv_ui::Rect set{e->get_double(orv_ui::Prop::canvas_left), e->get_double(orv_ui::Prop::canvas_top),
                               e->get_double(orv_ui::Prop::width), e->get_double(orv_ui::Prop::height)};
        EXPECT_TRUE(slot.x == set.x && slot.y == set.y && slot.width == set.width && slot.height == set.height &&
                    set.x == std::round(set.x) && set.width == std::round(set.width))
            << describe(*box) << " shows at " << fmt::format("({}, {}, {} x {})", slot.x, slot.y, slot.width, slot.height)
            << " when put at " << fmt::format("({}, {}, {} x {})", set.x, set.y, set.width, set.height);
      }
    }
    expected_.clear();
    either_way_ = false;
    const Size s = measure(root_, {width_, height_});
    place(root_, {0, 0, s.width, s.height}, 0, 0);
    ASSERT_EQ(expected_.size(), shown.size());
    for (std::size_t i = 0; i < expected_.size(); ++i) {
      const auto& [box, want] = expected_[i];
      ASSERT_EQ(box, boxes[i]);
      const Rect& got = shown[i];
      EXPECT_TRUE(got.width >= 0 && got.height >= 0 && std::isfinite(got.x) && std::isfinite(got.y))
          << describe(*box) << " has a frame no control can take";
      if (either_way_) continue;
      // Measurements are kept per proposal to a tenth of a unit, so a frame
      // may differ from a fresh computation by that much.
      const auto near = [](double a, double b) { return std::abs(a - b) <= 0.25; };
      EXPECT_TRUE(near(got.x, want.x) && near(got.y, want.y) && near(got.width, want.width) &&
                  near(got.height, want.height))
          << describe(*box) << " at " << fmt::format("({}, {}, {} x {})", got.x, got.y, got.width, got.height)
          << ", the rules say " << fmt::format("({}, {}, {} x {})", want.x, want.y, want.width, want.height)
          << outline(root_);
      if (::testing::Test::HasFailure()) return;
    }
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  Box root_;
  std::vector<Signal<std::string>> texts_;
  std::vector<Signal<bool>> flags_;
  std::vector<Signal<double>> lengths_;
  std::vector<std::pair<const Box*, Rect>> expected_;
  mutable bool either_way_ = false;  // a label's size depends on which proposal was asked first
  double width_ = PiecePipeline::kWidth, height_ = PiecePipeline::kHeight;
};

TEST(LayoutModel, RandomNestsKeepTheFramesTheRulesGive) {
  for_each_model_seed(300, [&](std::uint64_t seed) { LayoutModel(seed).run(25); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless

#include "orv/pieces/forms/form_row_layout.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace orv_pieces::forms {

namespace {

using layout::Proposal;
using layout::Rect;
using layout::Size;

// Maxima and minima that let a NaN operand yield to the other one.
double larger(double a, double b) { return std::fmax(a, b); }
double smaller(double a, double b) { return std::fmin(a, b); }
double half_slack(double room, double used) { return larger((room - used) / 2, 0); }

}  // namespace

// One measure, place or baseline query over a row's two children.
struct FormRowLayout::Pass {
  const FormRowLayout& row;
  layout::LayoutCx& cx;
  std::optional<NodeId> label;
  std::optional<NodeId> control;
  bool control_expands = false;

  Pass(const FormRowLayout& row, layout::LayoutCx& cx, std::span<const NodeId> children)
      : row(row), cx(cx) {
    const auto child = [&](std::size_t i) -> std::optional<NodeId> {
      if (i < children.size()) return children[i];
      return std::nullopt;
    };
    switch (*row.state_) {
      case FormRowState::LabelFirst:
        if (children.size() >= 2) label = child(0), control = child(1);
        break;
      case FormRowState::ControlFirst:
        if (children.size() >= 2) control = child(0), label = child(1);
        break;
      case FormRowState::ControlOnly:
        control = child(0);
        break;
    }
    if (control) control_expands = cx.child_traits(*control).expand_width != 0;
  }

  bool usable() const { return control && (label || *row.state_ == FormRowState::ControlOnly); }

  Size label_size(std::optional<double> width = std::nullopt) {
    return cx.measure_child(*label, {width, std::nullopt});
  }
  Size control_size(std::optional<double> width) {
    return cx.measure_child(*control, {width, std::nullopt});
  }
  std::optional<double> label_baseline(Size at) { return cx.child_baseline(*label, at.width, at.height); }
  std::optional<double> control_baseline(Size at) {
    return cx.child_baseline(*control, at.width, at.height);
  }

  // The label column: the row's own label width, or the form's column once
  // the row has offered its label to it.
  double column(double label_width) {
    if (!row.form_) return label_width;
    FormContext& form = *row.form_;
    if (label_width > form.label_width) {
      form.label_width = label_width;
      ++form.widenings;
      // Rows the pass leaves alone would keep the narrower column, and a
      // control that fitted beside it may no longer fit. Only the rows laid
      // out since the column last widened are marked: the others are still
      // marked from then, so each row is marked once per time it is laid
      // out, however many rows widen the column after it.
      for (const FormColumnRow& other : std::exchange(form.rows, {}))
        if (other.node != cx.node) cx.measure_again(other.node);
    }
    if (!row.in_form_rows()) {
      row.slot_ = form.rows.size();
      row.joined_at_ = form.widenings;
      form.rows.push_back({cx.node, &row});
    }
    return form.label_width;
  }

  // A trailing control that does not expand, with the label narrowed to the
  // room beside it when that room is still a fair share of the row; none
  // when the label would have to shrink further (the general rule applies).
  struct TrailingFit {
    Size label;
    Size control;
  };
  std::optional<TrailingFit> trailing_fit(double width) {
    if (!row.trailing_ || control_expands) return std::nullopt;
    TrailingFit fit{{}, control_size(width)};
    fit.label = label_size();
    const double room = width - fit.control.width - kGap;
    if (fit.label.width > room) {
      if (!(room >= kNarrowShare * width)) return std::nullopt;
      fit.label = label_size(room);
    }
    return fit;
  }

  // Whether the control goes under its label in a row `width` wide: beside
  // it, the control would start at the form's column, which a longer label
  // of another row may have widened past this one.
  bool stacks(double width, Size label) {
    if (row.trailing_ && row.stacking_ && control_expands) return true;
    const double column = row.form_ ? larger(label.width, row.form_->label_width) : label.width;
    const double room = larger(width - column - kGap, 0);
    return control_size(room).width > room + kFitSlack;
  }
};

bool FormRowLayout::in_form_rows() const {
  return form_ && slot_ && joined_at_ == form_->widenings;
}

FormRowLayout::~FormRowLayout() {
  if (!in_form_rows()) return;
  std::vector<FormColumnRow>& rows = form_->rows;
  rows[*slot_] = rows.back();
  rows[*slot_].layout->slot_ = *slot_;
  rows.pop_back();
}

layout::Size FormRowLayout::measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                                    layout::Proposal proposal) const {
  Pass pass(*this, cx, children);
  if (!pass.usable()) return {0, 0};
  const std::optional<double> width = proposal.width;
  if (!pass.label) {
    const Size control = cx.measure_child(*pass.control, proposal);
    return {width ? larger(*width, control.width) : control.width, control.height};
  }
  if (width) {
    if (auto fit = pass.trailing_fit(*width))
      return {*width, larger(larger(fit->label.height, fit->control.height), minimum_height_)};
  }
  const Size label = pass.label_size();
  if (width && pass.stacks(*width, label)) {
    const Size control = pass.control_size(*width);
    return {*width, label.height + kStackedGap + control.height};
  }
  const double column = pass.column(label.width);
  const Size control =
      pass.control_size(width ? std::optional(larger(*width - column - kGap, 0)) : std::nullopt);
  double height = larger(label.height, control.height);
  const auto label_base = pass.label_baseline(label);
  const auto control_base = pass.control_baseline(control);
  if (label_base && control_base) {
    const double ascent = larger(*label_base, *control_base);
    height = larger(ascent + larger(label.height - *label_base, control.height - *control_base), height);
  }
  const double row_width = column + kGap + control.width;
  return {width ? larger(row_width, *width) : row_width, height};
}

void FormRowLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children,
                          layout::Rect bounds) const {
  Pass pass(*this, cx, children);
  if (!pass.usable()) return;
  const double width = bounds.width;
  const double height = bounds.height;
  const auto control_width = [&](double measured, double room) {
    return pass.control_expands ? room : smaller(measured, room);
  };
  if (!pass.label) {
    const Size control = pass.control_size(width);
    cx.place_child(*pass.control, {0, 0, control_width(control.width, width), control.height});
    return;
  }
  if (auto fit = pass.trailing_fit(width)) {
    cx.place_child(*pass.label, {0, half_slack(height, fit->label.height), fit->label.width,
                                 fit->label.height});
    cx.place_child(*pass.control, {larger(width - fit->control.width, 0),
                                   half_slack(height, fit->control.height), fit->control.width,
                                   fit->control.height});
    return;
  }
  const Size label = pass.label_size();
  if (pass.stacks(width, label)) {
    const Size control = pass.control_size(width);
    cx.place_child(*pass.label, {0, 0, smaller(label.width, width), label.height});
    cx.place_child(*pass.control, {0, label.height + kStackedGap,
                                   control_width(control.width, width), control.height});
    return;
  }
  const double column = pass.column(label.width);
  const double room = larger(width - column - kGap, 0);
  const Size control = pass.control_size(room);
  double label_y = half_slack(height, label.height);
  double control_y = half_slack(height, control.height);
  const auto label_base = pass.label_baseline(label);
  const auto control_base = pass.control_baseline(control);
  if (label_base && control_base) {
    const double ascent = larger(*label_base, *control_base);
    const double total = ascent + larger(label.height - *label_base, control.height - *control_base);
    const double top = half_slack(height, total);
    label_y = top + ascent - *label_base;
    control_y = top + ascent - *control_base;
  }
  // Labels end at the column's edge, unless the platform puts controls at
  // the trailing edge.
  const double label_x = !trailing_ && column > label.width ? column - label.width : 0;
  cx.place_child(*pass.label, {label_x, label_y, label.width, label.height});
  cx.place_child(*pass.control,
                 {column + kGap, control_y, control_width(control.width, room), control.height});
}

std::optional<double> FormRowLayout::baseline(layout::LayoutCx& cx, std::span<const NodeId> children,
                                              double width, double /*height*/) const {
  Pass pass(*this, cx, children);
  if (!pass.usable()) return std::nullopt;
  if (!pass.label) return pass.control_baseline(pass.control_size(width));
  if (auto fit = pass.trailing_fit(width)) {
    const auto label_base = pass.label_baseline(fit->label);
    if (!label_base) return std::nullopt;
    const double row_height =
        larger(larger(fit->label.height, fit->control.height), minimum_height_);
    return *label_base + half_slack(row_height, fit->label.height);
  }
  const Size label = pass.label_size();
  if (pass.stacks(width, label)) return pass.label_baseline(label);
  const double column = pass.column(label.width);
  const Size control = pass.control_size(larger(width - column - kGap, 0));
  const auto label_base = pass.label_baseline(label);
  const auto control_base = pass.control_baseline(control);
  if (!label_base || !control_base) return std::nullopt;
  return larger(*label_base, *control_base);
}

}  // namespace orv_pieces::forms

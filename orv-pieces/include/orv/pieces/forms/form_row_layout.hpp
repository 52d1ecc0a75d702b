#pragma once
// How a form row places its label and its control: side by side with the
// label in a column the whole form shares, the label above the control when
// the control does not fit beside it, or the control at the trailing edge on
// platforms whose forms put it there. The column only ever widens, so rows
// laid out later in a pass line up with the widest label seen so far and
// every row lines up from the next pass on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/node_layout.hpp"

namespace orv_pieces::forms {

namespace layout = orv_core::layout;
using orv_core::tree::NodeId;

class FormRowLayout;

// One row laid out beside a form's column: its node, and its layout, which
// keeps where in the form's rows the entry stands.
struct FormColumnRow {
  NodeId node;
  const FormRowLayout* layout;
};

// Shared by every row of one form: the label column's width, how often it
// widened, and the rows laid out beside it since it last did, which move
// when it widens again. Their order means nothing: a row that goes hands
// its place to the last one, so that it leaves at the same cost however
// many rows the form has.
struct FormContext {
  double label_width = 0;
  std::uint64_t widenings = 0;
  std::vector<FormColumnRow> rows;
};

// Which child is which: the label then the control, the control then the
// label, or the control alone (it shows the label itself).
enum class FormRowState : std::uint8_t { LabelFirst = 0, ControlFirst = 1, ControlOnly = 2 };

class FormRowLayout final : public layout::NodeLayout {
 public:
  static constexpr double kGap = 12;          // between the label and the control
  static constexpr double kStackedGap = 6;    // between a stacked label and its control
  static constexpr double kNarrowShare = 0.4; // least share of the row a trailing label keeps
  static constexpr double kFitSlack = 0.5;    // how much wider than offered still fits

  FormRowLayout(bool trailing, bool stacking, double minimum_height,
                std::shared_ptr<const FormRowState> state, std::shared_ptr<FormContext> form)
      : trailing_(trailing), stacking_(stacking), minimum_height_(minimum_height),
        state_(std::move(state)), form_(std::move(form)) {}
  // The form's rows point at the layout that stands for the row.
  FormRowLayout(const FormRowLayout&) = delete;
  FormRowLayout& operator=(const FormRowLayout&) = delete;
  // The row leaves its form's rows with its node.
  ~FormRowLayout() override;

  layout::Size measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                       layout::Proposal proposal) const override;
  void place(layout::LayoutCx& cx, std::span<const NodeId> children,
             layout::Rect bounds) const override;
  std::optional<double> baseline(layout::LayoutCx& cx, std::span<const NodeId> children,
                                 double width, double height) const override;

 private:
  struct Pass;

  bool in_form_rows() const;

  bool trailing_;
  bool stacking_;
  double minimum_height_;
  std::shared_ptr<const FormRowState> state_;
  std::shared_ptr<FormContext> form_;
  // Where the row stands in the form's rows, once it joined them, and the
  // form's widenings then: it is still among them while those have not
  // changed.
  mutable std::optional<std::size_t> slot_;
  mutable std::uint64_t joined_at_ = 0;
};

}  // namespace orv_pieces::forms

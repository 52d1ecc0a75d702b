// A form of labelled rows in a section on a card over a dimmed backdrop,
// built as the application builds one, through the tree and this backend
// onto the real shim, kept in step with a plain model of the layout rules
// while labels change their text, controls change their width, the window
// is resized, and the user taps on and around the card. After every settled
// turn the card sits centred within its margins and limits; each row puts
// its control beside the label column when it fits there and under its label
// when it does not; the rows side by side share that column, which ends every
// label, holds the widest of them and never narrows; each row is as tall as
// what it holds; and a tap dismisses the card once when it lands on the
// backdrop, never when on the card.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/core/shell/tree_access.hpp"
#include "orv/pieces/containers/card_overlay.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/forms/forms.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace form_layout {
namespace {

namespace decorators = orv_pieces::decorators;
namespace forms = orv_pieces::forms;
using orv_core::layout::Rect;
using orv_core::tree::NodeId;
using orv_pieces::AnyPiece;
using orv_pieces::sources::NumberSource;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

// Builds the piece it wraps and keeps the node it became.
struct Recorded {
  AnyPiece inner;
  std::shared_ptr<NodeId> node;
  NodeId build(orv_pieces::BuildCtx ctx) && { return *node = std::move(inner).build(ctx); }
};

constexpr double kControlHeight = 24;
const std::vector<std::string> kWords{"", "a", "Name", "Departure", "Seat preference", "Passport number", "é",
                                      "Notes for the crew on this long trip"};

struct Row {
  Signal<std::string> label;
  Signal<double> width;  // the control's
  bool expands = false;
  std::shared_ptr<NodeId> row = std::make_shared<NodeId>(), control = std::make_shared<NodeId>();
};

std::optional<Rect> frame_of(NodeId node) {
  return orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.frame(node); });
}

class FormLayoutModel {
 public:
  explicit FormLayoutModel(std::uint64_t seed) : random_(seed), seed_(seed), large_(seed % 2 == 0) {}

  void run(int turns) {
    PiecePipeline pipeline;
    orv_pieces::containers::Children items;
    for (std::size_t i = 0, n = 2 + pick(4); i < n; ++i) {
      Row row{Signal<std::string>::create(kWords[pick(kWords.size())]), Signal<double>::create(width()), pick(3) == 0};
      AnyPiece control = decorators::SizeDecorator{
          orv_pieces::leaves::SpacerPiece{},
          {NumberSource::computed([w = row.width] { return w.get(); }), NumberSource(kControlHeight)}};
      if (row.expands) control = decorators::ExpandDecorator{std::move(control), {1, true, false}};
      items.emplace_back(Recorded{
          forms::FormRow{Recorded{std::move(control), row.control},
                         TextSource::computed([l = row.label] { return l.get(); })},
          row.row});
      rows_.push_back(std::move(row));
    }
    pipeline_ = &pipeline;
    pipeline.build(orv_pieces::containers::CardOverlayPiece{
        Recorded{forms::FormPiece{forms::SectionPiece{std::move(items)}}, section_}, [this] { ++dismissed_; },
        large_});
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  void note(const std::string& what) { done_ += what + "; "; }
  double width() {
    const double widths[] = {0, 1, 40, 120, 199.5, 260, 1000};
    return pick(2) ? widths[pick(7)] : double(pick(400));
  }

  void step() {
    switch (pick(5)) {
      case 0: {
        const std::size_t i = pick(rows_.size());
        const std::string& text = kWords[pick(kWords.size())];
        note(fmt::format("label {} '{}'", i, text));
        rows_[i].label.set(text);
        break;
      }
      case 1: {
        const std::size_t i = pick(rows_.size());
        const double w = width();
        note(fmt::format("control {} {}", i, w));
        rows_[i].width.set(w);
        break;
      }
      case 2: {  // a tap on the card does nothing, on the backdrop around it dismisses
        const double w = std::min(window_.first, PiecePipeline::kWidth), h = std::min(window_.second, PiecePipeline::kHeight);
        if (w < 2 || h < 2) break;
        const orv_ui::Point at{1 + double(pick(std::size_t(w) - 1)), 1 + double(pick(std::size_t(h) - 1))};
        const Rect c = card();
        const bool on_card = at.x >= c.x && at.x < c.x + c.width && at.y >= c.y && at.y < c.y + c.height;
        const bool on_edge = std::abs(at.x - c.x) < 1 || std::abs(at.x - c.x - c.width) < 1 ||
                             std::abs(at.y - c.y) < 1 || std::abs(at.y - c.y - c.height) < 1;
        if (on_edge) break;
        note(fmt::format("tap at {},{}", at.x, at.y));
        pipeline_->pass_time();
        orv_ui::test_control::click_at(pipeline_->window(), at);
        if (!on_card) ++expected_dismissed_;
        break;
      }
      default: {
        const double sizes[] = {0, 100, 300, 361, 480, 700, 1100, 1920};
        window_ = {sizes[pick(8)], sizes[pick(8)]};
        note(fmt::format("window {} by {}", window_.first, window_.second));
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { t.resize_root(window_.first, window_.second); });
        orv_core::shell::tree_layout_if_dirty();
        break;
      }
    }
  }

  // The card: the window less its margins, within the limits, never larger
  // than the window, centred to the whole unit below.
  Rect card() const {
    const auto side = [](double window, double margin, double minimum, double maximum) {
      return std::min(std::min(std::max(minimum, window - margin), maximum), window);
    };
    const double w = side(window_.first, 40, 320, large_ ? 1040 : 640);
    const double h = side(window_.second, 80, 300, large_ ? 880 : 620);
    return {std::floor((window_.first - w) / 2), std::floor((window_.second - h) / 2), w, h};
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}: {}", seed_, when, done_));
    const std::optional<NodeId> card_node =
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.parent(*section_); });
    ASSERT_TRUE(card_node);
    const std::optional<Rect> card_frame = frame_of(*card_node);
    ASSERT_TRUE(card_frame);
    EXPECT_EQ(*card_frame, card()) << "the card";
    // The form's column: where the labels of the rows side by side end
    // (their controls start past it, a stacked control at the row's start),
    // and never narrower than it was.
    double form_column = widest_column_;
    for (const Row& row : rows_) {
      const std::optional<NodeId> label_node =
          orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.first_child(*row.row); });
      const auto r = frame_of(*row.row), c = frame_of(*row.control);
      const auto l = label_node ? frame_of(*label_node) : std::nullopt;
      if (r && l && c && c->x > r->x) form_column = std::max(form_column, l->x - r->x + l->width);
    }
    std::optional<double> column;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      SCOPED_TRACE(fmt::format("row {} '{}', control {}{}", i, rows_[i].label.get_untracked(),
                               rows_[i].width.get_untracked(), rows_[i].expands ? " expanding" : ""));
      const Row& row = rows_[i];
      const std::optional<NodeId> label_node =
          orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.first_child(*row.row); });
      ASSERT_TRUE(label_node);
      const auto r = frame_of(*row.row), l = frame_of(*label_node), c = frame_of(*row.control);
      ASSERT_TRUE(r && l && c);
      // A control wider than the room the column leaves it widens its row.
      EXPECT_GE(r->width, std::max(card().width - 28, 0.0)) << "the row spans the inset section";
      // Frames of the row's children are in the space the row's are.
      const Rect label{l->x - r->x, l->y - r->y, l->width, l->height};
      const Rect control{c->x - r->x, c->y - r->y, c->width, c->height};
      // Beside its label the control would start past the form's column.
      const double w = std::max(row.width.get_untracked(), 0.0),
                   room_beside = std::max(r->width - std::max(label.width, form_column) - 12, 0.0);
      if (w > room_beside + 0.5) {  // under its label
        EXPECT_EQ(label.x, 0);
        EXPECT_EQ(label.y, 0);
        EXPECT_EQ(control.x, 0);
        EXPECT_EQ(control.y, label.height + 6);
        EXPECT_EQ(control.width, row.expands ? r->width : std::min(w, r->width));
        EXPECT_EQ(r->height, label.height + 6 + kControlHeight) << "a stacked row's height";
        continue;
      }
      const double edge = label.x + label.width;  // where the column ends
      if (column) { EXPECT_EQ(edge, *column) << "the rows side by side share one column; control at " << control.x; }
      column = edge;
      EXPECT_GE(label.x, 0) << "the label ends at the column";
      const double room = std::max(r->width - edge - 12, 0.0);
      EXPECT_EQ(control.x, edge + 12) << "the control starts after the column";
      EXPECT_EQ(control.width, row.expands ? room : std::min(w, room));
      EXPECT_EQ(r->height, std::max(label.height, kControlHeight)) << "a row side by side is as tall as its parts";
      EXPECT_EQ(label.y, std::max((r->height - label.height) / 2, 0.0));
      EXPECT_EQ(control.y, std::max((r->height - kControlHeight) / 2, 0.0));
    }
    EXPECT_EQ(dismissed_, expected_dismissed_) << "dismissals: one per tap on the backdrop";
    if (column) {
      EXPECT_GE(*column, widest_column_) << "the label column never narrows";
      widest_column_ = *column;
    }
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  bool large_;
  std::vector<Row> rows_;
  std::shared_ptr<NodeId> section_ = std::make_shared<NodeId>();
  std::pair<double, double> window_{PiecePipeline::kWidth, PiecePipeline::kHeight};
  double widest_column_ = 0;
  PiecePipeline* pipeline_ = nullptr;
  int dismissed_ = 0, expected_dismissed_ = 0;
  std::string done_;
};

TEST(FormLayoutModel, RowsShareTheirColumnOnACardThatFollowsTheWindow) {
  for_each_model_seed(30, [&](std::uint64_t seed) { FormLayoutModel(seed).run(80); });
}

}  // namespace
}  // namespace form_layout
}  // namespace orv_toolkit_winui::headless

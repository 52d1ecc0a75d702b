// A scroll view that keeps its place in a scroll state, built as the
// application builds one, through the tree and this backend onto the real
// shim, kept in step with a plain model while its content grows and
// shrinks, the window (its viewport) is resized, the user scrolls, and the
// view is taken away and built again, in the same turn as its content
// changes or not. After every settled turn the view shows the offset the
// model keeps (clamped to what can be scrolled), the state holds that
// offset, and its start and end flags say where it is; while the view is
// away the state keeps the last offset it showed.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "orv/core/shell/tree_access.hpp"
#include "orv/pieces/containers/scroll.hpp"
#include "orv/pieces/containers/scroll_state.hpp"
#include "orv/pieces/containers/show.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace scroll_state {
namespace {

namespace containers = orv_pieces::containers;
using orv_pieces::sources::NumberSource;
using orv_reactive::Signal;

orv_ui::Element* find_scroll_viewer(orv_ui::Element& at) {
  if (at.kind() == orv_ui::Kind::scroll_viewer) return &at;
  for (const auto& child : at.children())
    if (orv_ui::Element* found = find_scroll_viewer(*child)) return found;
  return nullptr;
}

class ScrollStateModel {
 public:
  static constexpr double kStart = 10, kEnd = 20;  // the content insets along the axis

  ScrollStateModel(std::uint64_t seed, bool horizontal) : random_(seed), seed_(seed), horizontal_(horizontal) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    state_ = containers::ScrollState::create();
    shown_ = Signal<bool>::create(true);
    content_ = Signal<double>::create(1200);
    pipeline.build(containers::ShowPiece::when([s = shown_] { return s.get(); }, [this] {
      const orv_pieces::decorators::Dimension length = NumberSource::computed([c = content_] { return c.get(); });
      containers::ScrollPiece scroll{orv_pieces::decorators::SizeDecorator{
          orv_pieces::leaves::SpacerPiece{},
          {horizontal_ ? length : std::nullopt, horizontal_ ? std::nullopt : length}}};
      scroll.insets = horizontal_ ? orv_core::EdgeInsets{0, kStart, 0, kEnd} : orv_core::EdgeInsets{kStart, 0, kEnd, 0};
      scroll.axis = horizontal_ ? 1 : 0;
      scroll.state = state_;
      return orv_pieces::AnyPiece(std::move(scroll));
    }));
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  void note(const std::string& what) { done_ += what + "; "; }
  double maximum() const {
    return std::max(content_.get_untracked() + kStart + kEnd - (horizontal_ ? width_ : height_), 0.0);
  }
  orv_ui::Element* viewer() { return find_scroll_viewer(*pipeline_->window().content()); }
  // A layout of the view shows the offset kept, within what can be scrolled.
  void laid_out() {
    if (shown_model_) offset_ = std::clamp(offset_, 0.0, maximum());
  }

  void change_content() {
    const double lengths[] = {0, 100, 449, 450, 451, 600, 1200, 3000, 333.5};
    const double length = pick(3) ? lengths[pick(9)] : double(pick(4000));
    note(fmt::format("content {}", length));
    content_.set(length);
  }
  void toggle() {
    shown_model_ = !shown_model_;
    note(shown_model_ ? "show" : "hide");
    shown_.set(shown_model_);
  }

  void step() {
    switch (pick(6)) {
      case 0: change_content(); break;
      case 1: {  // the window, and so the viewport, changes size
        const double lengths[] = {1, 100, 300, 480, 700};
        (horizontal_ ? width_ : height_) = lengths[pick(5)];
        note(fmt::format("window {} by {}", width_, height_));
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { t.resize_root(width_, height_); });
        orv_core::shell::tree_layout_if_dirty();
        break;
      }
      case 2:
      case 3:  // the user scrolls somewhere, past either end too
        if (orv_ui::Element* v = viewer(); v && shown_model_) {
          const double to = pick(4) ? double(pick(std::size_t(maximum()) + 1)) : (pick(2) ? -50.0 : maximum() + 80);
          note(fmt::format("scroll to {}", to));
          if (horizontal_) orv_ui::change_view(*v, to, std::nullopt, std::nullopt, true);
          else orv_ui::change_view(*v, std::nullopt, to, std::nullopt, true);
          offset_ = std::clamp(to, 0.0, maximum());
        }
        break;
      case 4: toggle(); break;
      default:  // the view goes or comes back in the turn its content changes
        change_content();
        toggle();
        break;
    }
    laid_out();
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}: {}", seed_, when, done_));
    const containers::ScrollPosition position = state_.position.get_untracked();
    ASSERT_TRUE(position.offset.has_value()) << "the state holds an offset";
    EXPECT_EQ(horizontal_ ? position.offset->x : position.offset->y, offset_) << "the state's offset";
    EXPECT_EQ(horizontal_ ? position.offset->y : position.offset->x, 0) << "across the axis";
    orv_ui::Element* v = viewer();
    ASSERT_EQ(v != nullptr, shown_model_) << "the view is there while shown";
    if (!shown_model_) return;
    // The view lays its content out to whole pixels.
    EXPECT_NEAR(horizontal_ ? v->scroll().horizontal_offset : v->scroll().vertical_offset, offset_, 1)
        << "the offset the view shows";
    EXPECT_EQ(state_.at_start.get_untracked(), offset_ <= 0.5) << "at start";
    EXPECT_EQ(state_.at_end.get_untracked(), offset_ >= maximum() - 0.5) << "at end";
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  bool horizontal_;
  PiecePipeline* pipeline_ = nullptr;
  containers::ScrollState state_;
  Signal<bool> shown_;
  Signal<double> content_;
  bool shown_model_ = true;
  double width_ = PiecePipeline::kWidth, height_ = PiecePipeline::kHeight;
  double offset_ = 0;
  std::string done_;
};

TEST(ScrollStateModel, TheViewKeepsItsPlaceAsContentViewportAndViewChange) {
  for (const bool horizontal : {false, true}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    for_each_model_seed(20, [&](std::uint64_t seed) { ScrollStateModel(seed, horizontal).run(80); });
  }
}

}  // namespace
}  // namespace scroll_state
}  // namespace orv_toolkit_winui::headless

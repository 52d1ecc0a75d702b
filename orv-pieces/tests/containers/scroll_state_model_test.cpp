// A vertical scroll view's state under random use, kept in step with a
// plain model: the user scrolls (past both ends, by a hair, to NaN), rows
// above and below the visible one grow, shrink, come and go, the viewport
// resizes, the application writes or clears the offset, and now and then
// the view reports sizes that are not finite. After every layout the state
// holds the offset the model keeps the visible row anchored at, within the
// range, with the rows' offsets as the new anchors, and asks the view to
// scroll only when it is not there already; after every step the start,
// end and direction flags say where the offset is and where it went.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/pieces/containers/scroll_state.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::containers {
namespace {

struct ScrollRowModel {
  std::string key;
  double height;
};

class ScrollStateModel {
 public:
  explicit ScrollStateModel(std::uint64_t seed) : random_(seed) {
    for (int i = 0; i < 6; ++i) rows_.push_back({fmt::format("r{}", next_++), height()});
  }

  void run(int steps) {
    orv_pieces::testing::run_model_steps(steps, [&] { step(); history_ += log_ + "; "; }, [&] { check(); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  double height() { return 20.0 * double(1 + pick(6)); }

  RowAnchors offsets() const {
    RowAnchors out;
    double at = 0;
    for (const auto& row : rows_) {
      out.emplace_back(row.key, at);
      at += row.height;
    }
    return out;
  }
  double content() const {
    double sum = 0;
    for (const auto& row : rows_) sum += row.height;
    return sum;
  }
  static double clamp(double y, double maximum) { return std::isnan(y) || y < 0 ? 0 : std::min(y, maximum); }

  void layout(bool finite) {
    SCOPED_TRACE(fmt::format("at {}, after {}", log_, history_));
    ScrollMeasure measure;
    measure.viewport = {320, viewport_};
    measure.content = {320, finite ? content() : std::numeric_limits<double>::quiet_NaN()};
    measure.rows = offsets();
    const auto asked = sync_scroll_state(state_, extent_, measure);
    if (!finite) {
      EXPECT_EQ(asked, std::nullopt) << "a view that is not measured is left alone";
      return;
    }
    const bool first = !measured_;
    measured_ = true;
    maximum_ = std::max(content() - viewport_, 0.0);
    const double stored = offset_.value_or(0);
    // The last row that began at or above the offset stays where it was on screen.
    double y = stored;
    if (stored > 0) {
      std::optional<std::pair<std::string, double>> anchor;
      for (const auto& candidate : anchors_)
        if (candidate.second <= stored && (!anchor || candidate.second >= anchor->second)) anchor = candidate;
      if (anchor)
        for (const auto& [key, at] : measure.rows)
          if (key == anchor->first) {
            y = at - anchor->second + stored;
            break;
          }
    }
    anchors_ = measure.rows;
    const double target = clamp(y, maximum_);
    offset_ = target;
    const double reference = first ? 0 : stored;
    EXPECT_EQ(asked, target == reference ? std::nullopt : std::optional(ScrollOffsetXY{0, target}))
        << "the scroll the view is asked for";
  }

  void step() {
    switch (pick(7)) {
      case 0: {
        const double choices[] = {0, 0.3, 45, 130, 1e9, -20, std::numeric_limits<double>::quiet_NaN(),
                                  maximum_ - 0.3, maximum_ + 10};
        const double y = choices[pick(std::size(choices))];
        log_ = fmt::format("scroll to {}", y);
        // Offsets are taken only once the view has been measured.
        if (!measured_) return;
        const double o = clamp(y, maximum_);
        if (offset_ && std::fabs(o - *offset_) > 0x1p-52) moving_back_ = *offset_ > o;
        offset_ = o;
        apply_offset(state_, 0, y, extent_, true);
        return;
      }
      case 1: {
        if (rows_.empty()) return;
        const std::size_t at = pick(rows_.size());
        rows_[at].height = height();
        log_ = fmt::format("{} is {} high", rows_[at].key, rows_[at].height);
        layout(true);
        return;
      }
      case 2: {
        const std::size_t at = pick(rows_.size() + 1);
        rows_.insert(rows_.begin() + std::ptrdiff_t(at), {fmt::format("r{}", next_++), height()});
        log_ = fmt::format("{} comes at {}", rows_[at].key, at);
        layout(true);
        return;
      }
      case 3: {
        if (rows_.empty()) return;
        const std::size_t at = pick(rows_.size());
        log_ = fmt::format("{} goes", rows_[at].key);
        rows_.erase(rows_.begin() + std::ptrdiff_t(at));
        layout(true);
        return;
      }
      case 4: {
        const double sizes[] = {100, 240, 400};
        viewport_ = sizes[pick(3)];
        log_ = fmt::format("viewport {}", viewport_);
        layout(pick(5) != 0);
        return;
      }
      case 5: {
        if (pick(3) == 0) {
          log_ = "the application clears the offset";
          offset_.reset();
          state_.position.set(ScrollPosition{});
        } else {
          const double y = double(pick(30)) * 10;
          log_ = fmt::format("the application writes {}", y);
          offset_ = y;
          state_.position.set(ScrollPosition{ScrollOffsetXY{0, y}, std::nullopt});
        }
        layout(true);
        return;
      }
      default:
        log_ = "layout";
        layout(true);
        return;
    }
  }

  void check() {
    SCOPED_TRACE(fmt::format("after {}", history_));
    if (!measured_) return;
    const ScrollPosition position = state_.position.get_untracked();
    ASSERT_TRUE(position.offset);
    EXPECT_EQ(position.offset->y, *offset_);
    EXPECT_EQ(position.offset->x, 0);
    EXPECT_EQ(state_.anchors.get_untracked(), anchors_);
    EXPECT_EQ(state_.at_start.get_untracked(), *offset_ <= 0.5);
    EXPECT_EQ(state_.at_end.get_untracked(), *offset_ >= maximum_ - 0.5);
    EXPECT_EQ(state_.moving_back.get_untracked(), moving_back_);
  }

  std::mt19937_64 random_;
  ScrollState state_ = ScrollState::create();
  ScrollExtent extent_{};
  std::vector<ScrollRowModel> rows_;
  RowAnchors anchors_;
  std::optional<double> offset_;
  double viewport_ = 240;
  double maximum_ = 0;
  bool measured_ = false;
  bool moving_back_ = false;
  int next_ = 0;
  std::string log_;
  std::string history_;
};

TEST(ScrollStateModel, TheOffsetStaysAnchoredAndInRange) {
  orv_pieces::testing::for_each_model_seed(300, [](std::uint64_t seed) { ScrollStateModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_pieces::containers

// Scroll views driven through the C interface and by the user against a
// small model: the backend configures them again and again (paging by
// viewport or interval, zoom limits, reports on or off, page sizes and
// limits that are zero, negative or no number), resizes the content and the
// view, reveals rectangles, zooms and scrolls to fractions with any numbers,
// animated or not, and destroys a view while it travels; the user turns the
// wheel and flings by touch, and calls arrive in the middle of animations.
// After every turn the offsets stay within the scrollable lengths and no
// replaced or destroyed state reports; once the view rests, the last
// offsets and zoom reported are the view's, the phase reported last is
// idle, each phase report changes the phase, and a paged view rests on a
// page. On a failure the test names the seed (MODEL_FIRST_SEED=<seed>
// MODEL_SEEDS=1 runs it alone) and the last steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orv/testing/model_seeds.hpp"
#include "orv/testing/recent_steps.hpp"
#include "orv/ui/scroll_viewer.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::scroll_model {
namespace {

using orv_ui::PointerDevice;
using orv_ui::PointerPhase;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kRestMs = 3000;

struct Report {
  uint64_t ctx;
  int32_t kind;
  double a, b;
};
std::vector<Report>* reports = nullptr;
void on_scroll(uint64_t ctx, int32_t kind, double a, double b) {
  if (reports) reports->push_back({ctx, kind, a, b});
}

// What the model holds of the current configuration.
struct Configuration {
  uint64_t ctx = 0;  // 0: not configured
  int32_t paging = 0;
  double page_size = 0;
  double min_zoom = 0, max_zoom = 0;
  bool offsets = false, phases = false;
  bool zooms() const { return max_zoom > 0; }
};

class ScrollViewModel : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    reports = &reports_;
  }
  void TearDown() override {
    drop_view();
    reports = nullptr;
    ShimWindowTest::TearDown();
  }

  void run(std::uint64_t seed, int turns) {
    random_.seed(seed);
    steps_.clear();
    make_view();
    for (int turn = 0; turn < turns && !HasFailure(); ++turn) {
      step();
      if (pick(3) == 0) {
        // A layout at the end of the wait may post a final view change.
        steps_.note("rest");
        settle(kRestMs);
        settle(kRestMs);
        if (std::exchange(resize_settling_, false)) offset_at_resize_ = axis_offset();
        check(fmt::format("turn {}, at rest", turn), true);
      } else {
        const int ms = int(pick(4)) * 20;
        settle(ms);
        check(fmt::format("turn {}, {} ms on", turn, ms), false);
      }
    }
    drop_view();
    settle(kRestMs);
    EXPECT_TRUE(reports_.empty()) << "a destroyed view reported";
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  double any(const std::vector<double>& values) { return values[pick(values.size())]; }

  orv_ui::Element& v() { return *testing::element_of(view_); }
  const orv_ui::ScrollState& s() { return v().scroll(); }
  double axis_viewport() { return horizontal_ ? s().viewport.width : s().viewport.height; }
  double axis_offset() { return horizontal_ ? s().horizontal_offset : s().vertical_offset; }
  double axis_scrollable() { return horizontal_ ? orv_ui::scrollable_width(v()) : orv_ui::scrollable_height(v()); }

  void make_view() {
    horizontal_ = pick(3) == 0;
    view_ = orv_xaml_scroll_new(&content_, horizontal_);
    orv_xaml_add_child(root, view_);
    width_ = 200, height_ = 100;
    orv_xaml_set_geometry(view_, 0, 0, width_, height_);
    orv_xaml_scroll_set_content_size(content_, horizontal_ ? 1000 : 200, horizontal_ ? 100 : 1000);
    setup_ = {};
    offset_at_resize_.reset();
    resize_settling_ = false;
    steps_.note(fmt::format("new {} view", horizontal_ ? "horizontal" : "vertical"));
    settle();
  }
  void drop_view() {
    if (!view_) return;
    orv_xaml_remove_child(root, view_);
    orv_xaml_destroy_element(content_);
    orv_xaml_destroy_element(view_);
    view_ = content_ = nullptr;
    setup_ = {};
    reports_.clear();
  }

  void step() {
    switch (pick(14)) {
      case 0:
      case 1: return configure();
      case 2: return content_size();
      case 3: return resize();
      case 4:
      case 5: return reveal();
      case 6: return zoom();
      case 7:
      case 8: return fraction();
      case 9:
      case 10: return wheel();
      case 11: return fling();
      case 12: return pick(4) == 0 ? rebuild() : fraction();
      default: return reveal();
    }
  }

  void configure() {
    Configuration next;
    next.ctx = ++ctx_counter_;
    next.paging = int32_t(any({0, 0, 1, 2, 2, 5}));
    next.page_size = any({0, 50, 75, 100, 30, -10, kNan, kInf});
    if (pick(2) == 0) {
      next.min_zoom = any({0.5, 0.25, 1, kNan, 0, -1});
      next.max_zoom = any({2, 4, 1, 0.5});
    }
    next.offsets = pick(3) != 0;
    next.phases = pick(3) != 0;
    const int32_t hide = int32_t(pick(2));
    steps_.note(fmt::format("configure ctx {} hide {} paging {} page {} zoom {}..{} offsets {} phases {}", next.ctx, hide,
                     next.paging, next.page_size, next.min_zoom, next.max_zoom, next.offsets, next.phases));
    orv_xaml_scroll_configure(view_, next.ctx, hide, next.paging, next.page_size, next.min_zoom, next.max_zoom,
                              next.offsets, next.phases, on_scroll);
    setup_ = next;
    reports_.clear();
    configured_horizontal_ = s().horizontal_offset;
    configured_vertical_ = s().vertical_offset;
    configured_zoom_ = s().zoom;
  }
  void content_size() {
    const int32_t across = int32_t(any({0, 50, 200, 333, 1000, 2400}));
    const int32_t down = int32_t(any({0, 60, 100, 250, 1000, 1999}));
    steps_.note(fmt::format("content {}x{}", across, down));
    orv_xaml_scroll_set_content_size(content_, across, down);
    resize_settling_ = true;
  }
  void resize() {
    width_ = int32_t(any({0, 120, 200, 260}));
    height_ = int32_t(any({0, 80, 100, 150}));
    steps_.note(fmt::format("geometry {}x{}", width_, height_));
    orv_xaml_set_geometry(view_, 0, 0, width_, height_);
    resize_settling_ = true;
  }
  double coordinate() { return any({0, 10, 95, 150, 400, 777, 950, 5000, -40, kNan, kInf, -kInf}); }
  void reveal() {
    const double x = coordinate(), y = coordinate();
    const double w = any({0, 10, 50, 300, -5, kNan, kInf}), h = any({0, 10, 50, 300, -5, kNan, kInf});
    const int32_t animated = int32_t(pick(2));
    steps_.note(fmt::format("reveal {},{} {}x{} animated {}", x, y, w, h, animated));
    orv_xaml_scroll_to(view_, x, y, w, h, animated);
  }
  void zoom() {
    const double z = any({1, 2, 0.5, 3, 9, 0, -1, kNan, kInf, 1.001});
    const int32_t animated = int32_t(pick(2));
    steps_.note(fmt::format("zoom {} animated {}", z, animated));
    orv_xaml_scroll_to_zoom(view_, z, animated);
  }
  void fraction() {
    const double f = any({0, 0.25, 0.5, 0.27, 1, 1.5, -0.5, kNan, kInf, -kInf});
    const int32_t animated = int32_t(pick(2));
    steps_.note(fmt::format("fraction {} animated {}", f, animated));
    orv_xaml_scroll_to_fraction(view_, f, animated);
  }
  void wheel() {
    const double delta = any({-120, 120, -360, 360, -40});
    const bool sideways = horizontal_ ? pick(4) != 0 : pick(4) == 0;
    steps_.note(fmt::format("wheel {}{}", delta, sideways ? " sideways" : ""));
    orv_ui::test_control::inject_wheel(window(), {50, 40}, delta, sideways);
  }
  void fling() {
    const double reach = any({20, 60, 75, -60, -20});
    const int gaps = int(pick(3)) * 10;
    steps_.note(fmt::format("fling {} every {} ms", reach, gaps));
    const auto at = [&](double along) {
      return horizontal_ ? orv_ui::Point{150 - along, 40} : orv_ui::Point{50, 90 - along};
    };
    orv_ui::test_control::inject_pointer(window(), PointerPhase::down, at(0), PointerDevice::touch, 9);
    settle();
    for (int i = 1; i <= 4; ++i) {
      settle(gaps);
      orv_ui::test_control::inject_pointer(window(), PointerPhase::move, at(reach * i / 4), PointerDevice::touch, 9);
      settle();
    }
    orv_ui::test_control::inject_pointer(window(), PointerPhase::up, at(reach), PointerDevice::touch, 9);
  }
  // The view goes, whatever it was doing, and a new one takes its place.
  void rebuild() {
    steps_.note("destroy the view");
    drop_view();
    settle(int(pick(3)) * 20);
    EXPECT_TRUE(reports_.empty()) << "a destroyed view reported";
    make_view();
  }


  void check(const std::string& when, bool at_rest) {
    SCOPED_TRACE(fmt::format("{}; the last steps:\n{}", when, steps_.text()));
    const orv_ui::ScrollState& state = s();
    const double tolerance = 0.5;
    for (double offset : {state.horizontal_offset, state.vertical_offset}) ASSERT_TRUE(std::isfinite(offset));
    ASSERT_TRUE(std::isfinite(state.zoom) && state.zoom > 0) << state.zoom;
    EXPECT_GE(state.horizontal_offset, -tolerance);
    EXPECT_GE(state.vertical_offset, -tolerance);
    EXPECT_LE(state.horizontal_offset, orv_ui::scrollable_width(v()) + tolerance);
    EXPECT_LE(state.vertical_offset, orv_ui::scrollable_height(v()) + tolerance);
    for (const Report& r : reports_) {
      ASSERT_EQ(r.ctx, setup_.ctx) << "a replaced configuration reported";
      EXPECT_TRUE(std::isfinite(r.a) && std::isfinite(r.b)) << "kind " << r.kind << ": " << r.a << ", " << r.b;
      EXPECT_TRUE(r.kind != 0 || setup_.offsets) << "offsets not asked for";
      EXPECT_TRUE(r.kind != 1 || setup_.phases) << "phases not asked for";
      EXPECT_TRUE(r.kind != 2 || setup_.zooms()) << "zoom not asked for";
    }
    std::optional<Report> last_offsets, last_zoom;
    std::optional<double> last_phase;
    for (const Report& r : reports_) {
      if (r.kind == 0) last_offsets = r;
      if (r.kind == 2) last_zoom = r;
      if (r.kind != 1) continue;
      EXPECT_TRUE(r.a == 0 || r.a == 1 || r.a == 2) << r.a;
      EXPECT_NE(r.a, last_phase.value_or(0)) << "a phase report that changes nothing";
      last_phase = r.a;
    }
    if (!at_rest || setup_.ctx == 0) return;
    EXPECT_EQ(last_phase.value_or(0), 0) << "the view rests in another phase";
    if (setup_.offsets && (state.horizontal_offset != configured_horizontal_ ||
                           state.vertical_offset != configured_vertical_)) {
      ASSERT_TRUE(last_offsets) << "the view moved and reported no offsets";
      EXPECT_EQ(last_offsets->a, state.horizontal_offset);
      EXPECT_EQ(last_offsets->b, state.vertical_offset);
    }
    if (setup_.zooms() && state.zoom != configured_zoom_) {
      ASSERT_TRUE(last_zoom) << "the view zoomed and reported no zoom";
      EXPECT_EQ(last_zoom->a, state.zoom);
    }
    // A paged view that moved since it was configured and since it came to
    // rest at new sizes rests on a page: a multiple of the page, or the far
    // end.
    const double page = setup_.paging == 1 ? axis_viewport() : setup_.paging != 0 ? setup_.page_size : 0;
    const bool moved = state.horizontal_offset != configured_horizontal_ || state.vertical_offset != configured_vertical_;
    const bool moved_since_resize = !resize_settling_ && (!offset_at_resize_ || axis_offset() != *offset_at_resize_);
    if (moved && moved_since_resize && page > 0 && std::isfinite(page) && axis_scrollable() > 0) {
      const auto off_page = [&](double offset) {
        const double r = std::fmod(offset, page);
        return std::min(r, page - r);
      };
      const double f = axis_offset();
      EXPECT_TRUE(off_page(f) <= tolerance || std::abs(f - axis_scrollable()) <= tolerance)
          << "offset " << f << " with a page of " << page << " and " << axis_scrollable() << " to scroll";
    }
  }

  std::mt19937_64 random_;
  orv::testing::RecentSteps steps_;
  std::vector<Report> reports_;
  ElementHandle* view_ = nullptr;
  ElementHandle* content_ = nullptr;
  bool horizontal_ = false;
  // Where the view rested once it or its content was last resized: a page
  // snapped to before need not be one now, until the view moves again.
  std::optional<double> offset_at_resize_;
  bool resize_settling_ = false;
  int32_t width_ = 200, height_ = 100;
  Configuration setup_;
  uint64_t ctx_counter_ = 0;
  double configured_horizontal_ = 0, configured_vertical_ = 0, configured_zoom_ = 1;
};

TEST_F(ScrollViewModel, OffsetsPhasesZoomAndPagesFollowTheModel) {
  orv::testing::for_each_model_seed(1, 60, [&](std::uint64_t seed) {
    run(seed, 60);
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::scroll_model

// Sliders driven through the C interface and by the user against a small
// model: made with values, limits and steps that are out of order, zero,
// negative, infinite or no number (such a limit leaves the default one);
// written by the program with any number; moved by the arrow keys, Home
// and End and by drags, also past their ends; disabled and enabled; and destroyed in the middle of a drag. After every
// turn the value is within the limits and the model's, the program's writes
// reported nothing, each change the user made was reported with final 0
// and each released key and ended drag with final 1, and nothing reported
// what no slider holds. On a failure the test names the seed
// (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone) and the last steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "orv/testing/model_seeds.hpp"
#include "orv/testing/recent_steps.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::slider_model {
namespace {

using orv_ui::PointerPhase;
using orv_ui::Prop;
namespace tc = orv_ui::test_control;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr uint32_t kKeyHome = 0x24, kKeyEnd = 0x23;

struct Report {
  uint64_t ctx;
  double value;
  int32_t final_value;
};
std::vector<Report>* reports = nullptr;
void on_change(uint64_t ctx, double value, int32_t final_value) {
  if (reports) reports->push_back({ctx, value, final_value});
}

class SliderModel : public testing::ShimWindowTest {
 protected:
  void SetUp() override {
    ShimWindowTest::SetUp();
    reports = &reports_;
  }
  void TearDown() override {
    drop();
    reports = nullptr;
    ShimWindowTest::TearDown();
  }

  void run(std::uint64_t seed, int turns) {
    random_.seed(seed);
    steps_.clear();
    make();
    check("made");
    for (int turn = 0; turn < turns && !HasFailure(); ++turn) {
      step();
      settle();
      check(fmt::format("turn {}", turn));
    }
    drop();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  double any(const std::vector<double>& values) { return values[pick(values.size())]; }
  orv_ui::Element& e() { return *testing::element_of(slider_); }

  // The limits as the slider holds them: a maximum below the minimum is
  // the minimum.
  double lo() const { return minimum_; }
  double hi() const { return std::max(minimum_, maximum_); }
  double held(double value) const { return std::clamp(std::isnan(value) ? lo() : value, lo(), hi()); }

  void make() {
    const double minimum = any({0, 0, -50, 10, 100, -kInf, kNan}), maximum = any({100, 100, 50, 10, 0, 1e6, kInf, kNan});
    // A limit that is no finite number is refused: the default one stays.
    minimum_ = std::isfinite(minimum) ? minimum : 0;
    maximum_ = std::isfinite(maximum) ? maximum : 100;
    step_ = any({0, 1, 5, 10, 0.5, -3, kNan, kInf, 1e9});
    const double value = any({0, 20, 50, 100, -500, 500, kNan, kInf, -kInf});
    ++ctx_;
    steps_.note(fmt::format("new slider {} in {}..{} step {} ctx {}", value, minimum, maximum, step_, ctx_));
    slider_ = orv_xaml_slider_new(value, minimum, maximum, step_, ctx_, on_change);
    orv_xaml_set_geometry(slider_, 0, 0, 200, 32);
    orv_xaml_add_child(root, slider_);
    value_ = held(value);
    enabled_ = true;
    reports_.clear();
    expected_.clear();
  }
  void drop() {
    if (!slider_) return;
    // A drag still held ends before or after the slider goes.
    const bool release_first = dragging_ && pick(2) == 0;
    if (release_first) tc::inject_pointer(window(), PointerPhase::up, {100, 16});
    settle();
    reports_.clear();
    orv_xaml_remove_child(root, slider_);
    orv_xaml_destroy_element(slider_);
    slider_ = nullptr;
    settle();
    if (dragging_ && !release_first) {
      tc::inject_pointer(window(), PointerPhase::move, {150, 16});
      tc::inject_pointer(window(), PointerPhase::up, {150, 16});
      settle();
    }
    dragging_ = false;
    EXPECT_TRUE(reports_.empty()) << "a slider that is gone reported";
  }

  void step() {
    switch (pick(10)) {
      case 0:
      case 1: return write();
      case 2:
      case 3:
      case 4: return press();
      case 5:
      case 6: return drag();
      case 7: return enable();
      case 8:
        if (pick(3) == 0) {
          steps_.note("rebuild");
          drop();
          return make();
        }
        return press();
      default: return write();
    }
  }

  void write() {
    const double value = any({0, 20, 55, 100, -500, 500, 1e6, kNan, kInf, -kInf, 7.25});
    steps_.note(fmt::format("set {}", value));
    orv_xaml_slider_set_value(slider_, value);
    value_ = held(value);
  }
  void enable() {
    enabled_ = !enabled_;
    steps_.note(fmt::format("enabled {}", enabled_));
    orv_xaml_set_enabled(slider_, enabled_);
  }
  double stepping() const { return step_ > 0 && std::isfinite(step_) ? step_ : 1; }
  void press() {
    static const uint32_t keys[] = {orv_ui::kKeyLeft, orv_ui::kKeyRight, orv_ui::kKeyUp, orv_ui::kKeyDown, kKeyHome,
                                    kKeyEnd};
    const uint32_t key = keys[pick(std::size(keys))];
    steps_.note(fmt::format("key {:#x}", key));
    orv_xaml_control_focus(slider_, 1);
    settle();
    const bool focused = window().focused() == &e();
    tc::inject_key(window(), key, true);
    if (focused && enabled_) {
      double next = key == kKeyHome ? lo() : key == kKeyEnd ? hi() : value_;
      if (key == orv_ui::kKeyRight || key == orv_ui::kKeyUp) next = held(value_ + stepping());
      if (key == orv_ui::kKeyLeft || key == orv_ui::kKeyDown) next = held(value_ - stepping());
      if (!same(next, value_)) expected_.push_back({ctx_, next, 0});
      value_ = next;
    }
    tc::inject_key(window(), key, false);
    if (focused && enabled_) expected_.push_back({ctx_, value_, 1});
  }
  // A press, moves (some beyond the ends) and, mostly, a release; a drag
  // left held ends when the slider goes or the next drag starts.
  void drag() {
    const double xs[] = {-40, 0, 30, 100, 170, 199, 260};
    steps_.note("drag");
    if (dragging_) {
      // The drag held since an earlier turn ends first, with its final value
      // if it moved the slider.
      tc::inject_pointer(window(), PointerPhase::up, {100, 16});
      settle();
      if (!reports_.empty()) {
        EXPECT_EQ(reports_.back().final_value, 1) << "a held drag ended without a final value";
      }
      reports_.clear();
    }
    dragging_ = true;
    tc::inject_pointer(window(), PointerPhase::down, {xs[pick(std::size(xs))], 16});
    for (std::size_t i = pick(4); i > 0; --i) tc::inject_pointer(window(), PointerPhase::move, {xs[pick(std::size(xs))], 16});
    if (pick(4) != 0) {
      tc::inject_pointer(window(), PointerPhase::up, {xs[pick(std::size(xs))], 16});
      dragging_ = false;
    }
    drag_turn_ = true;
  }

  static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }


  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}; the last steps:\n{}", when, steps_.text()));
    const double shown = e().get_double(Prop::range_value);
    for (const Report& r : reports_) {
      EXPECT_EQ(r.ctx, ctx_) << "a slider that is gone reported";
      EXPECT_TRUE(std::isfinite(r.value)) << "a value that is no finite number";
      EXPECT_TRUE(r.value >= lo() && r.value <= hi()) << r.value << " outside " << lo() << ".." << hi();
      EXPECT_TRUE(r.final_value == 0 || r.final_value == 1) << r.final_value;
    }
    if (drag_turn_) {
      // What a drag moves to is the platform's; what is reported must be
      // where the slider now stands, and only once made final.
      drag_turn_ = false;
      if (!enabled_) {
        EXPECT_TRUE(reports_.empty()) << "a disabled slider was dragged";
      }
      for (std::size_t i = 0; i < reports_.size(); ++i) {
        if (reports_[i].final_value != 1) continue;
        EXPECT_TRUE(i == 0 || same(reports_[i].value, reports_[i - 1].value) || reports_[i - 1].final_value == 1)
            << "a final value that was never reported";
      }
      if (!reports_.empty()) {
        EXPECT_TRUE(same(reports_.back().value, shown)) << "the last report is not the value";
      }
      value_ = shown;
      reports_.clear();
      expected_.clear();
      return;
    }
    EXPECT_TRUE(same(shown, value_)) << "the slider holds " << shown << ", the model " << value_;
    ASSERT_EQ(reports_.size(), expected_.size());
    for (std::size_t i = 0; i < reports_.size(); ++i) {
      EXPECT_TRUE(same(reports_[i].value, expected_[i].value)) << i << ": " << reports_[i].value;
      EXPECT_EQ(reports_[i].final_value, expected_[i].final_value) << i;
    }
    reports_.clear();
    expected_.clear();
  }

  std::mt19937_64 random_;
  orv::testing::RecentSteps steps_;
  std::vector<Report> reports_, expected_;
  ElementHandle* slider_ = nullptr;
  double minimum_ = 0, maximum_ = 0, step_ = 0, value_ = 0;
  bool enabled_ = true, dragging_ = false, drag_turn_ = false;
  uint64_t ctx_ = 0;
};

TEST_F(SliderModel, ValuesAndReportsFollowTheModel) {
  orv::testing::for_each_model_seed(1, 100, [&](std::uint64_t seed) {
    run(seed, 60);
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::slider_model

// Animated property changes driven through the C interface against a small
// model: opacity, transform, geometry and background colour changes on a
// few containers, with and without animation, with delays and durations
// that are zero, negative or huge, samples that overshoot, repeat or are
// missing, ends that are no number, restarted mid-run, interrupted by
// direct sets, and containers taken out of the tree or destroyed on the
// way, over random steps of the virtual clock. After every step a property
// whose animation has had its time shows exactly its last target; one
// still animating shows a value between its key frames; and once nothing
// is left running no frame is asked for. On a failure the test names the
// seed (MODEL_FIRST_SEED=<seed> MODEL_SEEDS=1 runs it alone) and the last
// steps.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "animations.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/recent_steps.hpp"
#include "shim_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::animations_model {
namespace {

using orv_ui::Kind;
using orv_ui::Prop;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kElements = 3;
// Past its end an animation may take a frame more to write its end.
constexpr int64_t kFrameSlack = 40;

// A colour animates as its four channels.
enum Property { kOpacity, kTranslateX, kRotation, kLeft, kWidth, kAlpha, kRed, kGreen, kBlue, kPropertyCount };
constexpr const char* kNames[] = {"opacity", "translate x", "rotation", "left",
                                  "width",   "alpha",       "red",      "green", "blue"};
constexpr uint32_t kStartColor = 0xFF000000;

double channel(uint32_t argb, Property p) { return double((argb >> (8 * (kBlue - p))) & 0xFF); }

// What the model expects of one property.
struct Expected {
  double target = 0;
  std::optional<int64_t> ends;  // virtual ms; none: runs for ever
  int64_t slack = 0;            // how much later the end may show
  double low = 0, high = 0;     // what shows while it runs
  bool bounded = true;          // false when a key frame is no number
};

struct Timing {
  OrvAnim anim;
  std::vector<double> samples;
};

class AnimationModel : public testing::ShimWindowTest {
 protected:
  void TearDown() override {
    drop();
    ShimWindowTest::TearDown();
  }

  void run(std::uint64_t seed, int turns) {
    random_.seed(seed);
    steps_.clear();
    now_ = 0;
    for (std::size_t i = 0; i < kElements; ++i) make(i);
    for (int turn = 0; turn < turns && !HasFailure(); ++turn) {
      step();
      const int ms = int(pick(5)) * 60;
      steps_.note(fmt::format("advance {} ms", ms));
      settle(ms);
      now_ += ms;
      check(fmt::format("turn {}", turn));
    }
    // Everything still running stops with a direct set.
    for (std::size_t i = 0; i < kElements; ++i) {
      orv_xaml_set_opacity(elements_[i], 1, nullptr);
      orv_xaml_set_transform(elements_[i], 0, 0, 1, 1, 0, nullptr);
      orv_xaml_set_geometry(elements_[i], 0, 0, 10, 10);
      orv_xaml_container_set_background(elements_[i], kStartColor);
    }
    settle(1000);
    EXPECT_FALSE(testing::loop().wants_frames()) << "frames asked for with nothing running";
    drop();
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  template <class T>
  T any(const std::vector<T>& values) {
    return values[pick(values.size())];
  }
  orv_ui::Element& e(std::size_t i) { return *testing::element_of(elements_[i]); }

  void make(std::size_t i) {
    elements_[i] = orv_xaml_container_new();
    orv_xaml_set_geometry(elements_[i], 0, 0, 10, 10);
    orv_xaml_container_set_background(elements_[i], kStartColor);
    orv_xaml_add_child(root, elements_[i]);
    has_transform_[i] = false;
    for (int p = 0; p < kPropertyCount; ++p) {
      const double now = p == kOpacity ? 1 : p == kWidth ? 10 : p >= kAlpha ? channel(kStartColor, Property(p)) : 0;
      expected_[i][p] = Expected{now, now_, 0, now, now, true};
    }
  }
  void drop() {
    for (ElementHandle*& h : elements_) {
      if (h) orv_xaml_remove_child(root, h);
      orv_xaml_destroy_element(h);
      h = nullptr;
    }
  }
  double shows(std::size_t i, Property p) {
    switch (p) {
      case kOpacity: return e(i).get_double(Prop::opacity);
      case kTranslateX:
      case kRotation:
        if (!has_transform_[i]) return 0;
        return composite_transform_of(e(i)).value(p == kRotation ? CompositeTransform::kRotation
                                                                 : CompositeTransform::kTranslateX);
      case kLeft: return e(i).get_double(Prop::canvas_left);
      case kWidth: return e(i).get_double(Prop::width);
      default:
        // The background shows as the fill of the container's rectangle.
        for (const auto& child : e(i).children())
          if (child->kind() == Kind::rectangle) return channel(child->get_color(Prop::fill).to_argb(), p);
        return kNan;
    }
  }

  std::optional<Timing> timing() {
    if (pick(4) == 0) return std::nullopt;
    Timing t;
    t.samples = any<std::vector<double>>({{}, {1}, {0, 1}, {0, 0.5, 1}, {0, 1.3, 0.9, 1}, {0, -0.2, 1}, {0, kNan, 1}});
    t.anim.delay_ms = any<int32_t>({0, 0, 60, 150, -60, -100000});
    t.anim.duration_ms = any<int32_t>({0, -5, 60, 200, 500});
    t.anim.repeat = any<uint32_t>({0, 0, 1, 2, 0xFFFFFFFFu});
    t.anim.auto_reverse = uint32_t(pick(3) == 0);
    t.anim.sample_count = int32_t(t.samples.size());
    if (pick(8) == 0) t.anim.sample_count = -1;
    t.anim.reserved = 0;
    t.anim.samples = t.samples.empty() ? nullptr : t.samples.data();
    return t;
  }
  static std::string describe(const std::optional<Timing>& t) {
    if (!t) return "at once";
    return fmt::format("delay {} duration {} repeat {:#x} reverse {} samples [{}] count {}", t->anim.delay_ms,
                       t->anim.duration_ms, t->anim.repeat, t->anim.auto_reverse, fmt::join(t->samples, ", "),
                       t->anim.sample_count);
  }

  // The model of one property changed to `to` from what shows now.
  void expect(std::size_t i, Property p, double from, double to, const std::optional<Timing>& t) {
    Expected& x = expected_[i][p];
    x.target = to;
    x.low = x.high = from;
    x.bounded = std::isfinite(from) && std::isfinite(to);
    x.slack = t ? kFrameSlack : 0;
    if (!t) {
      x.ends = now_;
      return;
    }
    const OrvAnim& a = t->anim;
    const bool frames = a.duration_ms > 0 && a.sample_count > 1 && a.samples;
    if (!frames) {
      x.ends = now_ + std::max(0, a.delay_ms);
      x.low = std::min(from, to), x.high = std::max(from, to);
      return;
    }
    for (int32_t k = 0; k < a.sample_count; ++k) {
      const double v = from + (to - from) * a.samples[k];
      x.bounded = x.bounded && std::isfinite(v);
      x.low = std::min(x.low, v), x.high = std::max(x.high, v);
    }
    x.low = std::min(x.low, to), x.high = std::max(x.high, to);
    if (a.repeat == 0xFFFFFFFFu) x.ends.reset();
    else x.ends = now_ + std::max<int64_t>(0, int64_t(a.delay_ms) + int64_t(a.duration_ms) * (int64_t(a.repeat) + 1));
  }

  void step() {
    const std::size_t i = pick(kElements);
    switch (pick(11)) {
      case 8:
      case 9: return colour(i);
      case 0:
      case 1: return opacity(i);
      case 2:
      case 3: return transform(i);
      case 4:
      case 5: return geometry(i);
      case 6: {
        steps_.note(fmt::format("take {} out and back", i));
        orv_xaml_remove_child(root, elements_[i]);
        const int ms = int(pick(3)) * 60;
        settle(ms);
        now_ += ms;
        orv_xaml_add_child(root, elements_[i]);
        return;
      }
      case 7: {
        steps_.note(fmt::format("destroy {}", i));
        orv_xaml_remove_child(root, elements_[i]);
        orv_xaml_destroy_element(elements_[i]);
        return make(i);
      }
      default: return opacity(i);
    }
  }

  void opacity(std::size_t i) {
    const double to = any<double>({0, 0.25, 1, 0.6, kNan});
    const std::optional<Timing> t = timing();
    steps_.note(fmt::format("opacity of {} to {} {}", i, to, describe(t)));
    expect(i, kOpacity, shows(i, kOpacity), to, t);
    orv_xaml_set_opacity(elements_[i], to, t ? &t->anim : nullptr);
  }
  void colour(std::size_t i) {
    const uint32_t to = any<uint32_t>({0xFF000000, 0xFFFF0000, 0x800000FF, 0xFFFFFFFF, 0x00000000, 0xFF336699});
    const std::optional<Timing> t = timing();
    // A background given outright stops the colour's animation.
    const bool direct = !t && pick(2) == 0;
    steps_.note(fmt::format("colour of {} to {:#010x} {}", i, to, direct ? "as the background" : describe(t)));
    for (Property p : {kAlpha, kRed, kGreen, kBlue}) expect(i, p, shows(i, p), channel(to, p), t);
    if (direct) orv_xaml_container_set_background(elements_[i], to);
    else orv_xaml_container_animate_color(elements_[i], to, t ? &t->anim : nullptr);
  }
  void transform(std::size_t i) {
    const double x = any<double>({0, 10, -25, 100}), turn = any<double>({0, 90, -45, 360});
    const std::optional<Timing> t = timing();
    steps_.note(fmt::format("transform of {} to x {} rotation {} {}", i, x, turn, describe(t)));
    expect(i, kTranslateX, shows(i, kTranslateX), x, t);
    expect(i, kRotation, shows(i, kRotation), turn, t);
    has_transform_[i] = true;
    orv_xaml_set_transform(elements_[i], x, 0, 1, 1, turn, t ? &t->anim : nullptr);
  }
  void geometry(std::size_t i) {
    const double left = any<double>({0, 15, 200}), width = any<double>({10, 40, 120});
    std::optional<Timing> t = timing();
    if (!t) {
      // A direct set stops what animates the geometry; the animated entry
      // without a record changes nothing.
      const bool direct = pick(2) == 0;
      steps_.note(fmt::format("geometry of {} to left {} width {} {}", i, left, width, direct ? "directly" : "without a record"));
      if (!direct) return orv_xaml_set_geometry_animated(elements_[i], left, 0, width, 10, nullptr);
      expect(i, kLeft, shows(i, kLeft), left, t);
      expect(i, kWidth, shows(i, kWidth), width, t);
      orv_xaml_set_geometry(elements_[i], int32_t(left), 0, int32_t(width), 10);
      return;
    }
    steps_.note(fmt::format("geometry of {} to left {} width {} {}", i, left, width, describe(t)));
    expect(i, kLeft, shows(i, kLeft), left, t);
    expect(i, kWidth, shows(i, kWidth), width, t);
    orv_xaml_set_geometry_animated(elements_[i], left, 0, width, 10, &t->anim);
  }

  static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{} at {} ms; the last steps:\n{}", when, now_, steps_.text()));
    for (std::size_t i = 0; i < kElements; ++i)
      for (int p = 0; p < kPropertyCount; ++p) {
        const Expected& x = expected_[i][p];
        const double v = shows(i, Property(p));
        if (x.ends && now_ >= *x.ends + x.slack) {
          EXPECT_TRUE(same(v, x.target)) << kNames[p] << " of " << i << " shows " << v << " past its end, not "
                                         << x.target;
        } else if (x.bounded) {
          EXPECT_TRUE(v >= x.low - 1e-9 && v <= x.high + 1e-9)
              << kNames[p] << " of " << i << " shows " << v << " outside " << x.low << ".." << x.high;
        }
      }
  }

  std::mt19937_64 random_;
  orv::testing::RecentSteps steps_;
  int64_t now_ = 0;
  ElementHandle* elements_[kElements] = {};
  bool has_transform_[kElements] = {};
  Expected expected_[kElements][kPropertyCount];
};

TEST_F(AnimationModel, WhatShowsFollowsTheModel) {
  orv::testing::for_each_model_seed(1, 60, [&](std::uint64_t seed) {
    run(seed, 50);
  });
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::animations_model

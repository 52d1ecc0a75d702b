// Velocity tracking under random use, kept in step with a plain model: a
// list of samples that keeps the newest and drops the front while it lies
// more than 0.2 s from it, and drags and pans on a few nodes that begin,
// change and end in any order, with velocities the native side reports
// now and then. Times run forward in small and large steps, stand still,
// run backwards and are no number at all, and come in bursts, so the
// tracker's ring wraps, grows and empties. After every step the samples kept, the velocity read
// at several times and each node's drag and pan velocity are the model's.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>

#include <fmt/format.h>

#include "orv/core/gesture/gesture_state.hpp"
#include "orv/core/gesture/velocity_tracker.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_core::gesture {
namespace {

using orv_geometry::Point;

struct ModelTracker {
  std::deque<VelocityTracker::Sample> samples;

  void add(double time, Point position) {
    if (!std::isfinite(time)) return;
    samples.push_back({time, position});
    while (samples.size() > 1 && std::abs(time - samples.front().time) > 0.2) samples.pop_front();
  }
  // From the oldest to the newest sample no more than 0.1 s before `now`.
  Point velocity(double now) const {
    const VelocityTracker::Sample* oldest = nullptr;
    const VelocityTracker::Sample* newest = nullptr;
    for (const auto& s : samples) {
      if (now - s.time > 0.1) continue;
      if (!oldest) oldest = &s;
      newest = &s;
    }
    if (!oldest || newest->time - oldest->time < 0.001) return {};
    const double span = newest->time - oldest->time;
    return {(newest->position.x - oldest->position.x) / span, (newest->position.y - oldest->position.y) / span};
  }
};

// One node's drag and pan as the model has them.
struct ModelMotion {
  ModelTracker drag, pan;
  std::optional<Point> drag_report, pan_report;
  Point drag_velocity, pan_velocity, pan_sum;
};

class VelocityModel {
 public:
  explicit VelocityModel(std::uint64_t seed) : random_(seed) {}

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      const std::string what = step();
      check(fmt::format("{} at step {}", what, i));
    }
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  double next_time() {
    const double steps[] = {0.001, 0.01, 0.016, 0.03, 0.05, 0.0005, 0, 0.15, 0.25, 1, -0.02, -0.3};
    if (pick(25) == 0) {
      const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
      return odd[pick(std::size(odd))];
    }
    time_ += steps[pick(std::size(steps))];
    return time_;
  }
  Point point() { return {double(int(pick(41)) - 20), double(int(pick(41)) - 20)}; }

  std::string step() {
    const std::uint64_t node = 1 + pick(3);
    ModelMotion& m = motions_[node];
    const double t = next_time();
    const Point p = point();
    switch (pick(6)) {
      case 0: {
        tracker_.add_sample(t, p);
        model_.add(t, p);
        return fmt::format("sample ({}, {}) at {}", p.x, p.y, t);
      }
      case 1: {
        if (pick(8) == 0) {
          tracker_.reset();
          model_.samples.clear();
          return "reset";
        }
        // A burst of samples close together: the ring fills, wraps and grows.
        const std::size_t count = 1 + pick(40);
        for (std::size_t k = 0; k < count; ++k) {
          time_ += 0.002 * double(pick(4));
          const Point at = point();
          tracker_.add_sample(time_, at);
          model_.add(time_, at);
        }
        return fmt::format("{} samples up to {}", count, time_);
      }
      case 2: {
        const auto kind = pick(2) == 0 ? GestureKind::Drag : GestureKind::Pan;
        state_.set_gesture_velocity_report(node, kind, p);
        (kind == GestureKind::Pan ? m.pan_report : m.drag_report) = p;
        return fmt::format("report ({}, {}) for {} of {}", p.x, p.y, int(kind), node);
      }
      case 3:
      case 4: {
        const std::uint8_t phase = std::uint8_t(pick(3));
        state_.track_drag(phase, t, p, node);
        if (phase == 0) {
          m.drag.samples.clear();
          m.drag_report.reset();
        }
        m.drag.add(t, p);
        const std::optional<Point> report = std::exchange(m.drag_report, std::nullopt);
        m.drag_velocity = phase == 2 && report ? *report : m.drag.velocity(t);
        return fmt::format("drag phase {} to ({}, {}) on {} at {}", int(phase), p.x, p.y, node, t);
      }
      default: {
        const std::uint8_t phase = std::uint8_t(pick(3));
        state_.track_pan(phase, p, t, node);
        if (phase == 0) {
          m.pan.samples.clear();
          m.pan_report.reset();
          m.pan_sum = {};
        }
        m.pan_sum = {m.pan_sum.x + p.x, m.pan_sum.y + p.y};
        m.pan.add(t, m.pan_sum);
        const std::optional<Point> report = std::exchange(m.pan_report, std::nullopt);
        m.pan_velocity = phase == 2 && report ? *report : m.pan.velocity(t);
        return fmt::format("pan phase {} by ({}, {}) on {} at {}", int(phase), p.x, p.y, node, t);
      }
    }
  }

  static bool same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

  void check(const std::string& where) {
    ASSERT_EQ(tracker_.size(), model_.samples.size()) << where;
    for (std::size_t i = 0; i < model_.samples.size(); ++i) {
      ASSERT_EQ(tracker_.at(i).time, model_.samples[i].time) << "sample " << i << ", " << where;
      ASSERT_TRUE(same(tracker_.at(i).position, model_.samples[i].position)) << "sample " << i << ", " << where;
    }
    for (const double later : {0.0, 0.05, 0.1, 0.15, -0.05}) {
      const Point got = tracker_.velocity(time_ + later), want = model_.velocity(time_ + later);
      EXPECT_TRUE(same(got, want)) << fmt::format("velocity {} s on: ({}, {}) for ({}, {}), {}", later, got.x,
                                                  got.y, want.x, want.y, where);
    }
    for (const auto& [node, m] : motions_) {
      EXPECT_TRUE(same(state_.gesture_velocity(node, GestureKind::Drag), m.drag_velocity)) << node << ", " << where;
      EXPECT_TRUE(same(state_.gesture_velocity(node, GestureKind::Pan), m.pan_velocity)) << node << ", " << where;
    }
  }

  std::mt19937_64 random_;
  VelocityTracker tracker_;
  ModelTracker model_;
  GestureState state_;
  std::map<std::uint64_t, ModelMotion> motions_;
  double time_ = 10;
};

TEST(VelocityModel, SamplesAndVelocitiesFollowThePlainModel) {
  orv::testing::for_each_model_seed(1, 300, [](std::uint64_t seed) { VelocityModel(seed).run(300); });
}

}  // namespace
}  // namespace orv_core::gesture

#include "orv/core/gesture/velocity_tracker.hpp"

#include <cmath>

namespace orv_core::gesture {
namespace {
constexpr double kKeptSeconds = 0.2;
constexpr double kRecentSeconds = 0.1;
constexpr double kShortestSpan = 0.001;
}  // namespace

void VelocityTracker::grow() {
  std::vector<Sample> bigger(ring_.empty() ? 8 : ring_.size() * 2);
  for (std::size_t i = 0; i < count_; ++i) bigger[i] = at(i);
  ring_ = std::move(bigger);
  head_ = 0;
}

void VelocityTracker::add_sample(double time, orv_geometry::Point position) {
  // A time that is no finite number can neither age out nor span anything.
  if (!std::isfinite(time)) return;
  if (count_ == ring_.size()) grow();
  ring_[(head_ + count_) & (ring_.size() - 1)] = Sample{time, position};
  ++count_;
  // The sample just added always stays. Distance rather than age, so that
  // times running backwards cannot pile samples up either.
  while (count_ > 1 && std::abs(time - at(0).time) > kKeptSeconds) {
    head_ = (head_ + 1) & (ring_.size() - 1);
    --count_;
  }
}

void VelocityTracker::reset() {
  head_ = 0;
  count_ = 0;
}

orv_geometry::Point VelocityTracker::velocity(double now) const {
  std::size_t oldest = count_;
  std::size_t newest = count_;
  for (std::size_t i = 0; i < count_; ++i) {
    if (now - at(i).time > kRecentSeconds) continue;
    if (oldest == count_) oldest = i;
    newest = i;
  }
  if (oldest == count_) return {};
  const Sample& a = at(oldest);
  const Sample& b = at(newest);
  const double span = b.time - a.time;
  if (span < kShortestSpan) return {};
  return {(b.position.x - a.position.x) / span, (b.position.y - a.position.y) / span};
}

}  // namespace orv_core::gesture

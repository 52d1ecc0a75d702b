#pragma once
// Recent (time, x, y) samples of a moving pointer and the velocity they give.
// Only the last 0.2 s are kept; the velocity spans the samples of the last
// 0.1 s, so a pointer that rested before it let go reports no fling.
// Samples whose time is not finite are ignored.

#include <cstddef>
#include <vector>

#include "orv/geometry/point.hpp"

namespace orv_core::gesture {

class VelocityTracker {
 public:
  struct Sample {
    double time = 0;
    orv_geometry::Point position;
  };

  void add_sample(double time, orv_geometry::Point position);
  void reset();
  // Units per second; (0, 0) without two recent samples at least 1 ms apart.
  orv_geometry::Point velocity(double now) const;

  std::size_t size() const { return count_; }
  const Sample& at(std::size_t i) const { return ring_[(head_ + i) & (ring_.size() - 1)]; }

 private:
  void grow();
  // A power-of-two ring, so steady tracking allocates nothing once grown.
  std::vector<Sample> ring_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace orv_core::gesture

#include "orv/spec/animation/animation.hpp"

#include <cmath>
#include <numbers>

namespace orv_spec {
namespace {

double spring_value(double elapsed, double period, double damping) {
  if (!(elapsed > 0)) return 0;
  if (!(period > 0)) return 1;
  // An endless period never leaves the start; a vanishing one (its frequency
  // overflows) has arrived at once. Either way the formulas below would turn
  // 0 × ∞ into not-a-number progress.
  if (std::isinf(period)) return 0;
  double omega = 2 * std::numbers::pi / period;
  if (std::isinf(omega)) return 1;
  double zeta = damping > 0 ? damping : 0;  // negative or not a number: undamped
  if (std::fabs(zeta - 1) < 0.001) {
    double decay = std::exp(-omega * elapsed);
    return decay == 0 ? 1 : 1 - (1 + omega * elapsed) * decay;
  }
  if (zeta < 1) {
    double decay = std::exp(-zeta * omega * elapsed);
    if (decay == 0) return 1;
    double damped = omega * std::sqrt(1 - zeta * zeta);
    double phase = damped * elapsed;
    // Past any representable phase an undamped swing has no position; its
    // centre stands for it.
    if (std::isinf(phase)) return 1;
    return 1 - decay * (std::cos(phase) + (zeta * omega / damped) * std::sin(phase));
  }
  // The same overdamped response as 1 − (r2 e^(r1 a) − r1 e^(r2 a)) / (r2 − r1)
  // with r1 = −ω(ζ − s), r2 = −ω(ζ + s), s = √(ζ² − 1), written so that a
  // large ratio neither overflows ζ² nor cancels ζ − s, and the ratio r1 / r2
  // stays finite: a very stiff damper barely moves instead of giving NaN.
  double s = std::sqrt(zeta - 1) * std::sqrt(zeta + 1);
  double sum = zeta + s;
  double r1 = -omega / sum;
  double r2 = -omega * sum;
  double ratio = 1 / (sum * sum);  // r1 / r2
  return 1 - (std::exp(r1 * elapsed) - ratio * std::exp(r2 * elapsed)) / (1 - ratio);
}

}  // namespace

double curve_value(const Animation& animation, double elapsed, double duration) {
  if (animation.curve == CurveKind::Spring) {
    return spring_value(elapsed, animation.spring_period, animation.spring_damping);
  }
  // A duration that is not positive has arrived at once; deciding that before
  // dividing keeps a zero duration from dividing by zero.
  double t = duration > 0 ? elapsed / duration : 1;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  switch (animation.curve) {
    case CurveKind::EaseIn: return t * t;
    case CurveKind::EaseOut: return 1 - (1 - t) * (1 - t);
    case CurveKind::EaseInOut: return (3 - 2 * t) * t * t;
    default: return t;
  }
}

std::vector<SamplePoint> animation_samples(const Animation& animation) {
  double ms = std::isfinite(animation.duration) ? animation.duration : 0;
  double seconds = ms / 1000;
  // Counted from the milliseconds: 4150 / 1000 × 60 rounds to just above 249
  // and would ask for a 250th interval, while 4150 × 60 / 1000 is exact.
  double wanted = std::ceil(ms * kSamplesPerSecond / 1000);
  std::uint64_t intervals = 1;
  if (wanted >= static_cast<double>(kMaxSampleIntervals)) {
    intervals = kMaxSampleIntervals;
  } else if (wanted > 1) {
    intervals = static_cast<std::uint64_t>(wanted);
  }
  std::vector<SamplePoint> points;
  points.reserve(intervals + 1);
  for (std::uint64_t i = 0; i <= intervals; ++i) {
    double x = static_cast<double>(i) / static_cast<double>(intervals);
    double y = x >= 1 ? 1 : curve_value(animation, x * seconds, seconds);
    points.push_back({x, y});
  }
  return points;
}

}  // namespace orv_spec

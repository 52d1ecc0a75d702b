#pragma once
// Timing curves of animated changes, and the tables of eased values, sampled
// at 60 per second, in which native animation engines receive them.

#include <cstdint>
#include <vector>

namespace orv_spec {

enum class CurveKind : std::uint64_t { Linear, EaseIn, EaseOut, EaseInOut, Spring };

struct Animation {
  CurveKind curve = CurveKind::Linear;
  double spring_period = 0;   // seconds; springs only
  double spring_damping = 0;  // damping ratio; springs only
  double duration = 0;        // milliseconds
};

inline constexpr double kSamplesPerSecond = 60;
// Ten minutes of samples. Longer (or infinite) durations would otherwise ask
// for an unbounded table; the curve is then sampled more coarsely instead.
inline constexpr std::uint64_t kMaxSampleIntervals = 36000;

// Progress at `elapsed` seconds of a `duration` in seconds. Easings clamp the
// normalised time to 0..1; a spring follows the elapsed time alone and may
// overshoot 1, but stays finite whatever its period and damping ratio.
double curve_value(const Animation& animation, double elapsed, double duration);

struct SamplePoint {
  double x = 0;  // normalised time 0..1
  double y = 0;  // eased progress
  friend bool operator==(const SamplePoint&, const SamplePoint&) = default;
};

// n + 1 points for n = ⌈seconds × 60⌉ intervals (at least 1, at most
// kMaxSampleIntervals), the last one (1, 1). A duration that is negative or
// not finite counts as 0.
std::vector<SamplePoint> animation_samples(const Animation& animation);

}  // namespace orv_spec

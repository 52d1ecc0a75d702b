/*
 * Turns an animation into the plain record the shim reads: whole milliseconds and the sampled y
 * values of the curve. The record points into a vector held by the same object, so each move has
 * to aim that pointer at its own vector again. An absent animation becomes a default-built object.
 */
#include "orv/toolkit_winui/anim_record.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace orv_toolkit_winui {
namespace {

constexpr double kMaxShimMs = std::numeric_limits<std::int32_t>::max();

std::int32_t shim_ms(double ms) {
  if (!(ms > 0)) return 0;  // negative and NaN durations count as none
  // Casting a double beyond the 32-bit range is undefined, so the limit is compared first: 250.9
  // gives 250, infinity gives 2147483647.
  return ms >= kMaxShimMs ? std::numeric_limits<std::int32_t>::max()
                          : static_cast<std::int32_t>(ms);
}

}  // namespace

OwnedAnim::OwnedAnim(const orv_spec::Animation& animation) : animated_(true) {
  for (const orv_spec::SamplePoint& point : orv_spec::animation_samples(animation))
    samples_.push_back(point.y);
  // The animation model carries no delay and no repetition: both stay 0.
  record_.delay_ms = 0;
  record_.duration_ms = shim_ms(animation.duration);
  record_.repeat = 0;
  record_.auto_reverse = 0;
  // More samples than a 32-bit count can tell are passed as none, not cut off.
  record_.sample_count = samples_.size() <= static_cast<std::size_t>(kMaxShimMs)
                             ? static_cast<std::int32_t>(samples_.size())
                             : 0;
  record_.samples = samples_.data();
}

OwnedAnim::OwnedAnim(OwnedAnim&& other) noexcept
    : animated_(std::exchange(other.animated_, false)),
      record_(other.record_),
      samples_(std::move(other.samples_)) {
  record_.samples = samples_.data();
}

OwnedAnim& OwnedAnim::operator=(OwnedAnim&& other) noexcept {
  animated_ = std::exchange(other.animated_, false);
  record_ = other.record_;
  samples_ = std::move(other.samples_);
  record_.samples = samples_.data();
  return *this;
}

OwnedAnim build_orv_anim(const std::optional<orv_spec::Animation>& animation) {
  return animation ? OwnedAnim(*animation) : OwnedAnim();
}

}  // namespace orv_toolkit_winui

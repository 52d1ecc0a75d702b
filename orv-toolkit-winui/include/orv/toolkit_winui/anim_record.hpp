#pragma once
// Animated changes reach the shim as an OrvAnim: timing plus the eased
// progress sampled 60 times a second. The wrapper owns the samples for as
// long as the record is handed to the shim.

#include <optional>
#include <vector>

#include "orv/spec/animation/animation.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

class OwnedAnim {
 public:
  OwnedAnim() = default;  // no animation
  explicit OwnedAnim(const orv_spec::Animation& animation);
  OwnedAnim(const OwnedAnim&) = delete;
  OwnedAnim& operator=(const OwnedAnim&) = delete;
  OwnedAnim(OwnedAnim&&) noexcept;
  OwnedAnim& operator=(OwnedAnim&&) noexcept;

  // Null for no animation, else the record pointing at the owned samples.
  const OrvAnim* get() const { return animated_ ? &record_ : nullptr; }
  const std::vector<double>& samples() const { return samples_; }

 private:
  bool animated_ = false;
  OrvAnim record_{};
  std::vector<double> samples_;
};

OwnedAnim build_orv_anim(const std::optional<orv_spec::Animation>& animation);

}  // namespace orv_toolkit_winui

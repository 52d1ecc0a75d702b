#include <algorithm>

#include "orv/core/tree/builtin_props.hpp"

namespace orv_core::tree {

ContainerProps ContainerStyle::to_props(const ContainerStyle& style, double width, double height,
                                        std::uint8_t clip) {
  double radius = 0;
  if (style.radius.kind == ContainerRadius::Kind::Relative) {
    // A NaN height counts as the larger side; a NaN fraction stays NaN for
    // the backend's own rounding to settle.
    const double half = std::min(width, height) * 0.5;
    radius = (half > 0 ? half : 0) * std::clamp(style.radius.value, 0.0, 1.0);
  } else {
    radius = style.radius.value > 0 ? style.radius.value : 0;  // NaN gives 0
  }
  ContainerProps props;
  props.shadow = style.shadow;
  props.border = style.border;
  props.corner_radius = radius;
  props.paint = style.fill;
  props.corner_mask = style.corner_mask;
  const bool rounded = radius > 0 || style.radius.kind == ContainerRadius::Kind::Relative;
  props.clip = clip != 0 || (!style.shadow && rounded) ? 1 : 0;
  return props;
}

}  // namespace orv_core::tree

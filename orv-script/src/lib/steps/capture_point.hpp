#pragma once
// Where a point of an element lands in a capture of its window.

#include <cstdint>
#include <optional>
#include <utility>

#include "orv/core/layout/node_layout.hpp"

namespace orv_script::cases {

struct CapturePixel {
  std::uint64_t column = 0;
  std::uint64_t row = 0;
  friend bool operator==(const CapturePixel&, const CapturePixel&) = default;
};

// `fraction` of the element's frame (window coordinates) in a capture of
// `capture_width` by `capture_height` pixels of the window whose root frame
// is `root`. With insets (left, top) the content sits that far inside the
// capture, which is 2 × left wider than it; without, any extra capture
// height is a band above the content. Coordinates are floored, raised to 0
// (NaN too) and saturate at the largest index.
CapturePixel capture_pixel(std::pair<double, double> fraction, const orv_core::layout::Rect& element,
                           const orv_core::layout::Rect& root, double capture_width, double capture_height,
                           std::optional<std::pair<double, double>> insets);

}  // namespace orv_script::cases

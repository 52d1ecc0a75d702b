#pragma once
// Brushes: solid colour, linear and radial gradients and images. Gradient
// points are relative to the painted element's box (0..1) unless
// `absolute` is set. Brushes are immutable and shared.

#include <memory>
#include <variant>
#include <vector>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/color.hpp"
#include "orv/ui/geometry.hpp"

namespace orv_ui {

struct GradientStop {
  double offset = 0;
  Color color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct SolidBrush {
  Color color;
  friend bool operator==(const SolidBrush&, const SolidBrush&) = default;
};

struct LinearGradientBrush {
  Point start{0, 0}, end{1, 1};
  std::vector<GradientStop> stops;
  bool absolute = false;
  friend bool operator==(const LinearGradientBrush&, const LinearGradientBrush&) = default;
};

struct RadialGradientBrush {
  Point center{0.5, 0.5};
  double radius_x = 0.5, radius_y = 0.5;
  std::vector<GradientStop> stops;
  bool absolute = false;
  friend bool operator==(const RadialGradientBrush&, const RadialGradientBrush&) = default;
};

// An image stretched to fill the painted box.
struct ImageBrush {
  BitmapRef image;
  friend bool operator==(const ImageBrush&, const ImageBrush&) = default;
};

using Brush = std::variant<SolidBrush, LinearGradientBrush, RadialGradientBrush, ImageBrush>;
using BrushRef = std::shared_ptr<const Brush>;

inline BrushRef solid(Color color) { return std::make_shared<const Brush>(SolidBrush{color}); }

}  // namespace orv_ui

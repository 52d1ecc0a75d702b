#pragma once
// What fills or strokes a shape: one colour or a gradient whose stops hold
// colours. Gradient geometry is in unit coordinates of the bounds of the
// painted shape.

#include <cstddef>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "orv/geometry/point.hpp"
#include "orv/spec/color/color_ref.hpp"

namespace orv_spec {

using orv_geometry::Point;

struct GradientStop {
  double offset = 0;  // nominally 0..1 along the gradient
  ColorRef color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct LinearGradient {
  std::vector<GradientStop> stops;
  Point start;
  Point end;
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

struct RadialGradient {
  std::vector<GradientStop> stops;
  Point center;
  double radius = 0;
  friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};

// The painter decides how the centre and the further number shape the sweep;
// they are passed on unchanged.
struct ConicGradient {
  std::vector<GradientStop> stops;
  Point center;
  double angle = 0;
  friend bool operator==(const ConicGradient&, const ConicGradient&) = default;
};

struct Paint {
  std::variant<ColorRef, LinearGradient, RadialGradient, ConicGradient> value;

  Paint() = default;
  Paint(ColorRef color) : value(std::move(color)) {}
  Paint(Rgba color) : value(ColorRef(color)) {}
  Paint(LinearGradient gradient) : value(std::move(gradient)) {}
  Paint(RadialGradient gradient) : value(std::move(gradient)) {}
  Paint(ConicGradient gradient) : value(std::move(gradient)) {}

  // A solid paint shares the ColorRef tags 0 to 2; gradients are 3 to 5.
  std::size_t tag() const;
  const ColorRef* solid() const { return std::get_if<ColorRef>(&value); }
  // Nullptr for a solid paint.
  const std::vector<GradientStop>* stops() const;

  // Whether its look can change with the palette.
  bool uses_theme() const;
  // A copy in which every colour is a literal.
  Paint resolve(const ThemePalette& palette) const;

  friend bool operator==(const Paint&, const Paint&) = default;
};

// One entry per stop: its offset in plain decimal, ",", and its colour,
// resolved against this thread's palette, packed as eight lower-case
// hexadecimal digits (0.5,ff0a66ff).
std::vector<std::string> gradient_stops_text(std::span<const GradientStop> stops);
// The entries joined by single spaces, appended to `out`.
void append_gradient_stops_text(std::string& out, std::span<const GradientStop> stops,
                                const ThemePalette& palette);

}  // namespace orv_spec

#pragma once
// The value a property holds, and the small enumerations properties use.

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/color.hpp"
#include "orv/ui/geometry.hpp"
#include "orv/ui/path_geometry.hpp"

namespace orv_ui {

enum class Visibility : std::int64_t { visible, collapsed };
enum class HorizontalAlignment : std::int64_t { left, center, right, stretch };
enum class VerticalAlignment : std::int64_t { top, center, bottom, stretch };
enum class Orientation : std::int64_t { vertical, horizontal };
enum class Stretch : std::int64_t { none, fill, uniform, uniform_to_fill };
enum class TextWrapping : std::int64_t { no_wrap, wrap };
enum class TextTrimming : std::int64_t { none, character_ellipsis };
enum class TextAlignment : std::int64_t { left, center, right, justify };
enum class FlowDirection : std::int64_t { left_to_right, right_to_left };
enum class ScrollMode : std::int64_t { disabled, enabled };
enum class ScrollBarVisibility : std::int64_t { disabled, automatic, hidden, visible };
inline constexpr std::int64_t kManipulationSystem = 65536;
enum class PenLineCap : std::int64_t { flat, square, round };
enum class PenLineJoin : std::int64_t { miter, bevel, round };
// Typography bits: OpenType features a text element or run asks for.
enum Typography : std::int64_t { kSmallCaps = 1, kOldStyleNumerals = 2, kTabularNumerals = 4 };
// An element's requested theme; `inherit` takes the parent's.
enum class Theme : std::int64_t { inherit, light, dark };

// A reference to a theme resource, resolved when read by the element's
// actual theme, so a theme switch recolours without rewriting values.
struct ThemeKey {
  std::string key;
  friend bool operator==(const ThemeKey&, const ThemeKey&) = default;
};

// A drop shadow painted under the element's shape.
struct Shadow {
  Color color{0x60, 0, 0, 0};
  double blur_radius = 8;
  double offset_x = 0, offset_y = 2;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Color, Thickness,
                           CornerRadius, BrushRef, ThemeKey, BitmapRef, GeometryRef, Shadow, Matrix>;

// Values compare by content; NaN equals NaN so rewriting "auto" raises nothing.
inline bool same_value(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* x = std::get_if<double>(&a)) {
    double y = std::get<double>(b);
    return *x == y || (std::isnan(*x) && std::isnan(y));
  }
  if (auto* x = std::get_if<BrushRef>(&a)) {
    const BrushRef& y = std::get<BrushRef>(b);
    return *x == y || (*x && y && **x == *y);
  }
  return a == b;
}

template <class E>
Value enum_value(E e) {
  return static_cast<std::int64_t>(e);
}

}  // namespace orv_ui

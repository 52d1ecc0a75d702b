/*
 * Inspects paints, which hold either a solid colour or a gradient with stops, and replaces
 * theme-dependent colours by those of a palette. Resolving returns a new paint and leaves the
 * original as it was. The text functions write a stop as its offset, a comma and eight hex digits,
 * resolving the colour on the way, so stops need not be resolved beforehand.
 */
#include "orv/spec/paint/paint.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "orv/geometry/decimal.hpp"
#include "orv/spec/color/packed_color.hpp"

namespace orv_spec {
namespace {

// The gradient is taken by value, so the loop rewrites the stops of a copy.
template <class Gradient>
Gradient resolved(Gradient gradient, const ThemePalette& palette) {
  for (GradientStop& stop : gradient.stops) stop.color = stop.color.resolve(palette);
  return gradient;
}

void append_stop(std::string& out, const GradientStop& stop, const ThemePalette& palette) {
  orv_geometry::append_plain_decimal(out, stop.offset);
  fmt::format_to(std::back_inserter(out), ",{:08x}", pack_color(stop.color.resolve(palette)));
}

}  // namespace

std::size_t Paint::tag() const {
  if (const ColorRef* color = solid()) return color->tag();
  // A gradient's tag is its variant index plus 2, so index 1 gives 3.
  return 2 + value.index();
}

// The pointer leads into this paint's own value, so it must not be used after the paint is
// destroyed or given another value.
const std::vector<GradientStop>* Paint::stops() const {
  return std::visit(
      [](const auto& paint) -> const std::vector<GradientStop>* {
        if constexpr (std::is_same_v<std::decay_t<decltype(paint)>, ColorRef>) {
          return nullptr;
        } else {
          return &paint.stops;
        }
      },
      value);
}

bool Paint::uses_theme() const {
  if (const ColorRef* color = solid()) return !color->is_literal();
  const auto& list = *stops();
  return std::any_of(list.begin(), list.end(),
                     [](const GradientStop& stop) { return !stop.color.is_literal(); });
}

Paint Paint::resolve(const ThemePalette& palette) const {
  return std::visit(
      [&](const auto& paint) -> Paint {
        if constexpr (std::is_same_v<std::decay_t<decltype(paint)>, ColorRef>) {
          return paint.resolve(palette);
        } else {
          return resolved(paint, palette);
        }
      },
      value);
}

std::vector<std::string> gradient_stops_text(std::span<const GradientStop> stops) {
  // Fetched once, so all entries are resolved against the same palette.
  ThemePalette palette = theme_palette();
  std::vector<std::string> entries;
  entries.reserve(stops.size());
  for (const GradientStop& stop : stops) {
    std::string entry;
    append_stop(entry, stop, palette);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void append_gradient_stops_text(std::string& out, std::span<const GradientStop> stops,
                                const ThemePalette& palette) {
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (i) out += ' ';
    append_stop(out, stops[i], palette);
  }
}

}  // namespace orv_spec

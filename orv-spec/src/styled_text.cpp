/*
 * Compares font specs by kind and content, and replaces theme-dependent run colours with the fixed
 * ones of the current palette.
 */
#include "orv/spec/styled_text.hpp"

namespace orv_spec {

std::uint8_t FontSpec::tag() const {
  if (auto* named = std::get_if<Named>(&value_)) return named->style;
  return std::holds_alternative<Size>(value_) ? 11 : 12;
}

bool operator==(const FontSpec& a, const FontSpec& b) {
  // A named style past 10 shares its tag with a size; the kinds still differ.
  if (a.value_.index() != b.value_.index() || a.tag() != b.tag()) return false;
  if (auto* x = std::get_if<FontSpec::Size>(&a.value_))
    return x->pixels == std::get<FontSpec::Size>(b.value_).pixels;
  if (auto* x = std::get_if<FontSpec::Family>(&a.value_)) {
    const auto& y = std::get<FontSpec::Family>(b.value_);
    return x->pixels == y.pixels && x->name == y.name;
  }
  // For named styles the tag test above has already compared the style numbers.
  return true;
}

// One palette serves both colours, so they cannot come from different themes; unset colours stay
// unset and decoration colours are left as they are.
RunStyle resolve_run_colors(const RunStyle& style) {
  const ThemePalette palette = theme_palette();
  RunStyle resolved = style;
  if (style.foreground) resolved.foreground = ColorRef(style.foreground->resolve(palette));
  if (style.background) resolved.background = ColorRef(style.background->resolve(palette));
  return resolved;
}

}  // namespace orv_spec

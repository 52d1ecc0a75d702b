/*
 * Turns a colour reference into a concrete colour: literals pass through, light/dark pairs follow
 * the palette's is_dark, and roles are looked up in the palette.
 */
#include "orv/spec/color/color_ref.hpp"

namespace orv_spec {

Rgba ColorRef::resolve(const ThemePalette& palette) const {
  struct Resolver {
    const ThemePalette& palette;
    Rgba operator()(const Rgba& color) const { return color; }
    Rgba operator()(const LightDark& pair) const { return palette.is_dark ? pair.dark : pair.light; }
    Rgba operator()(const RoleColor& role) const {
      Rgba color = palette[role.role];
      // Replaces the palette's alpha, not multiplies it: 0.5 over 0.8 gives 0.5.
      if (role.alpha) color.a = *role.alpha;
      return color;
    }
  };
  return std::visit(Resolver{palette}, value_);
}

Rgba ColorRef::resolve_current() const { return resolve(theme_palette()); }

}  // namespace orv_spec

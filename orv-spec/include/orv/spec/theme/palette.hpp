#pragma once
// The sixteen colour roles of a theme, the built-in light and dark palettes
// and the calling thread's current palette.

#include <array>
#include <cstddef>
#include <cstdint>

#include "orv/geometry/rgba.hpp"

namespace orv_spec {

using orv_geometry::Rgba;

// The number is the role's slot in a palette.
enum class ThemeRole : std::uint8_t {
  Accent,
  PrimaryText,
  SecondaryText,
  Background,
  SecondaryBackground,
  TertiaryText,
  Placeholder,
  Link,
  Separator,
  ControlFill,
  GroupedBackground,
  TertiaryBackground,
  Selection,
  Critical,
  Success,
  Caution,
};
inline constexpr std::size_t kThemeRoleCount = 16;

struct ThemePalette {
  std::array<Rgba, kThemeRoleCount> colors{};
  // Decides which member of a light/dark pair resolves.
  bool is_dark = false;

  constexpr const Rgba& operator[](ThemeRole role) const {
    return colors[static_cast<std::size_t>(role)];
  }
  friend bool operator==(const ThemePalette&, const ThemePalette&) = default;
};

ThemePalette light_palette();
ThemePalette dark_palette();

// The palette stored for this thread by set_theme_palette; on a thread that
// stored none, the dark palette when ORV_THEME is exactly "dark", else the
// light one. The variable is read on every call so that a thread without a
// stored palette follows it.
ThemePalette theme_palette();
// Replaces this thread's current palette; other threads are unaffected.
void set_theme_palette(const ThemePalette& palette);

// The palette drawing items resolve a themed colour against when they are
// pushed: this thread's reader when one is set, else theme_palette(). The
// shell sets a reader that reads its theme signal with tracking, so a
// drawing built inside an effect is built again when the theme changes.
using PaletteReader = ThemePalette (*)();
ThemePalette drawing_palette();
// Sets (or, with nullptr, clears) this thread's reader.
void set_drawing_palette_reader(PaletteReader reader);

}  // namespace orv_spec

/*
 * Chooses the theme palette for the calling thread. Both built-in palettes are built at compile
 * time from byte channels; theme_palette returns the thread's stored palette if there is one, and
 * otherwise picks by the ORV_THEME variable. drawing_palette puts a reader function ahead of that
 * choice.
 */
#include "orv/spec/theme/palette.hpp"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace orv_spec {
namespace {

struct Entry {
  int r, g, b;
  double a;
};

constexpr Rgba to_rgba(Entry e) { return {e.r / 255.0, e.g / 255.0, e.b / 255.0, e.a}; }

// Slot order of ThemeRole.
constexpr Entry kLight[kThemeRoleCount] = {
    {10, 102, 255, 1.0}, {29, 29, 31, 1.0},    {110, 110, 115, 1.0}, {255, 255, 255, 1.0},
    {243, 242, 247, 1.0}, {60, 60, 67, 0.3},   {60, 60, 67, 0.3},    {0, 102, 204, 1.0},
    {60, 60, 67, 0.29},  {120, 120, 128, 0.2}, {242, 242, 247, 1.0}, {255, 255, 255, 1.0},
    {10, 102, 255, 0.25}, {255, 59, 48, 1.0},  {52, 199, 89, 1.0},   {255, 149, 0, 1.0},
};
// Must follow kLight slot for slot, since a role uses the same index in both.
constexpr Entry kDark[kThemeRoleCount] = {
    {63, 131, 255, 1.0},  {245, 245, 247, 1.0}, {152, 152, 157, 1.0}, {30, 30, 32, 1.0},
    {44, 44, 46, 1.0},    {235, 235, 245, 0.3}, {235, 235, 245, 0.3}, {77, 163, 255, 1.0},
    {84, 84, 88, 0.6},    {120, 120, 128, 0.36}, {22, 22, 24, 1.0},   {58, 58, 60, 1.0},
    {63, 131, 255, 0.35}, {255, 69, 58, 1.0},   {48, 209, 88, 1.0},   {255, 159, 10, 1.0},
};

constexpr ThemePalette build(const Entry (&entries)[kThemeRoleCount], bool is_dark) {
  ThemePalette palette;
  for (std::size_t i = 0; i < kThemeRoleCount; ++i) palette.colors[i] = to_rgba(entries[i]);
  palette.is_dark = is_dark;
  return palette;
}

// constinit makes the compiler reject run-time initialisation, so code running during start-up
// already sees full palettes.
constinit const ThemePalette kLightPalette = build(kLight, false);
constinit const ThemePalette kDarkPalette = build(kDark, true);

thread_local std::optional<ThemePalette> stored_palette;
// Null means no reader; the pointer is per thread, so a thread that needs one must set its own.
thread_local PaletteReader drawing_reader = nullptr;

}  // namespace

ThemePalette light_palette() { return kLightPalette; }
ThemePalette dark_palette() { return kDarkPalette; }

ThemePalette theme_palette() {
  if (stored_palette) return *stored_palette;
  const char* theme = std::getenv("ORV_THEME");
  // Exactly "dark": no trimming, no case folding.
  return theme && std::strcmp(theme, "dark") == 0 ? kDarkPalette : kLightPalette;
}

void set_theme_palette(const ThemePalette& palette) { stored_palette = palette; }

// A reader wins even over a palette set with set_theme_palette; setting it to null brings
// theme_palette back.
ThemePalette drawing_palette() { return drawing_reader ? drawing_reader() : theme_palette(); }

void set_drawing_palette_reader(PaletteReader reader) { drawing_reader = reader; }

}  // namespace orv_spec

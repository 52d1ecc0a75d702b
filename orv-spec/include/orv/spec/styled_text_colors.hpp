#pragma once
// The colour vocabulary styled text is written in: literal colours, light and
// dark pairs and palette roles, resolved against the calling thread's palette;
// plus the colour text reader CSS values go through and the readable text
// colour on a background.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace orv_spec {

// sRGB components, nominally 0..1; nothing here clamps them.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class ThemeRole : std::uint8_t {
  Accent, PrimaryText, SecondaryText, Background, SecondaryBackground, TertiaryText,
  Placeholder, Link, Separator, ControlFill, GroupedBackground, TertiaryBackground,
  Selection, Critical, Success, Caution,
};
inline constexpr std::size_t kThemeRoleCount = 16;

struct ThemePalette {
  std::array<Rgba, kThemeRoleCount> colors{};
  bool is_dark = false;
  const Rgba& operator[](ThemeRole role) const { return colors[static_cast<std::size_t>(role)]; }
};

ThemePalette light_palette();
ThemePalette dark_palette();

// The palette stored for this thread, else the built-in one ORV_THEME picks
// (exactly "dark" gives the dark palette).
ThemePalette theme_palette();
void set_theme_palette(const ThemePalette& palette);

struct LightDark {
  Rgba light, dark;
};
struct RoleColor {
  ThemeRole role = ThemeRole::Accent;
  std::optional<double> alpha;  // replaces the role's alpha, never multiplies it
};

// Variant order is the colour's tag: 0 literal, 1 light/dark pair, 2 role.
class ColorRef {
 public:
  ColorRef(Rgba rgba) : value_(rgba) {}  // NOLINT: a literal colour is a ColorRef
  ColorRef(LightDark pair) : value_(pair) {}
  ColorRef(RoleColor role) : value_(role) {}
  static ColorRef role(ThemeRole role, std::optional<double> alpha = {}) {
    return RoleColor{role, alpha};
  }

  std::size_t tag() const { return value_.index(); }
  const std::variant<Rgba, LightDark, RoleColor>& value() const { return value_; }

  Rgba resolve(const ThemePalette& palette) const;
  Rgba resolve_current() const { return resolve(theme_palette()); }

  // Floating equality per component: a NaN makes two colours unequal.
  friend bool operator==(const ColorRef& a, const ColorRef& b);

 private:
  std::variant<Rgba, LightDark, RoleColor> value_;
};

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (the "#" optional), or three or four
// decimal numbers separated by white space, clamped to 0..1.
std::optional<Rgba> parse_color(std::string_view text);

double relative_luminance(const Rgba& color);
double contrast_ratio(const Rgba& a, const Rgba& b);
// Opaque black or white, whichever contrasts more (ties give black).
Rgba contrast_pick_black_or_white(const Rgba& background);
inline Rgba readable_text_color(const Rgba& background) {
  return contrast_pick_black_or_white(background);
}

}  // namespace orv_spec

/*
 * Turns colour text and theme roles into Rgba values and measures contrast between them. A
 * ColorRef holds a fixed colour, a light and dark pair, or a role, and resolve settles the last
 * two with a palette. Parsing takes either hex digits or plain numbers. The contrast functions
 * build on one another: luminance feeds the ratio, and the ratio picks black or white.
 */
#include "orv/spec/styled_text_colors.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "unicode_space.hpp"

namespace orv_spec {
namespace {

constexpr Rgba rgb255(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// The position in the table is the role's slot, so kDark must list the same roles in the same
// order.
constexpr std::array<Rgba, kThemeRoleCount> kLight = {
    rgb255(10, 102, 255, 1.0),  rgb255(29, 29, 31, 1.0),    rgb255(110, 110, 115, 1.0),
    rgb255(255, 255, 255, 1.0), rgb255(243, 242, 247, 1.0), rgb255(60, 60, 67, 0.3),
    rgb255(60, 60, 67, 0.3),    rgb255(0, 102, 204, 1.0),   rgb255(60, 60, 67, 0.29),
    rgb255(120, 120, 128, 0.2), rgb255(242, 242, 247, 1.0), rgb255(255, 255, 255, 1.0),
    rgb255(10, 102, 255, 0.25), rgb255(255, 59, 48, 1.0),   rgb255(52, 199, 89, 1.0),
    rgb255(255, 149, 0, 1.0),
};
constexpr std::array<Rgba, kThemeRoleCount> kDark = {
    rgb255(63, 131, 255, 1.0),   rgb255(245, 245, 247, 1.0), rgb255(152, 152, 157, 1.0),
    rgb255(30, 30, 32, 1.0),     rgb255(44, 44, 46, 1.0),    rgb255(235, 235, 245, 0.3),
    rgb255(235, 235, 245, 0.3),  rgb255(77, 163, 255, 1.0),  rgb255(84, 84, 88, 0.6),
    rgb255(120, 120, 128, 0.36), rgb255(22, 22, 24, 1.0),    rgb255(58, 58, 60, 1.0),
    rgb255(63, 131, 255, 0.35),  rgb255(255, 69, 58, 1.0),   rgb255(48, 209, 88, 1.0),
    rgb255(255, 159, 10, 1.0),
};

// Per thread: a palette set on one thread does not reach the others.
thread_local std::optional<ThemePalette> stored_palette;

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Needs a character that passed is_hex_digit. Setting bit 0x20 folds case: 'B' becomes 'b', giving
// 11.
int hex_value(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// One digit over 15 equals that digit doubled over 255: 8 / 15 is the same as 0x88 / 255. Lengths
// other than 3, 4, 6 and 8 give nullopt.
std::optional<Rgba> parse_hex(std::string_view hex) {
  auto digit = [&](std::size_t i) { return hex_value(hex[i]) / 15.0; };
  auto pair = [&](std::size_t i) { return (hex_value(hex[i]) * 16 + hex_value(hex[i + 1])) / 255.0; };
  switch (hex.size()) {
    case 3: return Rgba{digit(0), digit(1), digit(2), 1.0};
    case 4: return Rgba{digit(0), digit(1), digit(2), digit(3)};
    case 6: return Rgba{pair(0), pair(2), pair(4), 1.0};
    case 8: return Rgba{pair(0), pair(2), pair(4), pair(6)};
    default: return std::nullopt;
  }
}

double clamp_unit(double v) {
  if (!(v > 0)) return 0;  // negatives and NaN
  return v > 1 ? 1 : v;
}

// Takes three or four numbers parted by white space, clamping each: "2 0.5 -1" gives 1, 0.5, 0
// with alpha 1.
std::optional<Rgba> parse_numbers(std::string_view text) {
  std::vector<double> values;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    while (pos < text.size() && !starts_with_unicode_space(text, pos)) ++pos;
    if (pos > start) {
      if (values.size() == 4) return std::nullopt;
      auto value = orv::number::parse_double(text.substr(start, pos - start),
                                             {.allow_plus = true, .allow_inf_nan = true});
      if (!value) return std::nullopt;
      values.push_back(clamp_unit(*value));
    }
    pos = skip_unicode_space(text, pos);
  }
  if (values.size() < 3) return std::nullopt;
  return Rgba{values[0], values[1], values[2], values.size() == 4 ? values[3] : 1.0};
}

double srgb_decode(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

ThemePalette light_palette() { return {kLight, false}; }
ThemePalette dark_palette() { return {kDark, true}; }

// The stored palette wins; without one the environment is read anew on each call.
ThemePalette theme_palette() {
  if (stored_palette) return *stored_palette;
  const char* theme = std::getenv("ORV_THEME");
  if (theme != nullptr && std::string_view(theme) == "dark") return dark_palette();
  return light_palette();
}

void set_theme_palette(const ThemePalette& palette) { stored_palette = palette; }

Rgba ColorRef::resolve(const ThemePalette& palette) const {
  if (auto* rgba = std::get_if<Rgba>(&value_)) return *rgba;
  if (auto* pair = std::get_if<LightDark>(&value_)) return palette.is_dark ? pair->dark : pair->light;
  const auto& role = std::get<RoleColor>(value_);
  Rgba color = palette[role.role];
  // The role's alpha replaces the palette's; the two are not multiplied.
  if (role.alpha) color.a = *role.alpha;
  return color;
}

// Compares what is stored, not what it resolves to, so a role and a fixed colour of equal look
// differ.
bool operator==(const ColorRef& a, const ColorRef& b) {
  if (a.value_.index() != b.value_.index()) return false;
  if (auto* x = std::get_if<Rgba>(&a.value_)) return *x == std::get<Rgba>(b.value_);
  if (auto* x = std::get_if<LightDark>(&a.value_)) {
    const auto& y = std::get<LightDark>(b.value_);
    return x->light == y.light && x->dark == y.dark;
  }
  const auto& x = std::get<RoleColor>(a.value_);
  const auto& y = std::get<RoleColor>(b.value_);
  return x.role == y.role && x.alpha.has_value() == y.alpha.has_value() &&
         (!x.alpha || *x.alpha == *y.alpha);
}

std::optional<Rgba> parse_color(std::string_view text) {
  const std::string_view trimmed = trim_unicode_space(text);
  std::string_view hex = trimmed;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  bool all_hex = !hex.empty();
  for (char c : hex) all_hex = all_hex && is_hex_digit(c);
  // Digits alone count as hex, so "123" is a short hex colour, and "12345" fails here without
  // being tried as numbers.
  if (all_hex) return parse_hex(hex);
  return parse_numbers(trimmed);
}

double relative_luminance(const Rgba& color) {
  return 0.2126 * srgb_decode(clamp_unit(color.r)) + 0.7152 * srgb_decode(clamp_unit(color.g)) +
         0.0722 * srgb_decode(clamp_unit(color.b));
}

// Order does not matter. The result runs from 1 for equal luminance to 1.05 / 0.05 = 21 for black
// and white.
double contrast_ratio(const Rgba& a, const Rgba& b) {
  const double la = relative_luminance(a);
  const double lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgba contrast_pick_black_or_white(const Rgba& background) {
  constexpr Rgba black{0, 0, 0, 1};
  constexpr Rgba white{1, 1, 1, 1};
  // A tie goes to black. Mid grey 0.5 has luminance near 0.214, so black scores about 5.3 and
  // white 4.0.
  return contrast_ratio(background, black) >= contrast_ratio(background, white) ? black : white;
}

}  // namespace orv_spec

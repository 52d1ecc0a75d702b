/*
 * Reads a tint as one colour or as a light and dark pair. Each colour needs a leading '#' and is
 * made opaque; a lone colour gets its dark partner from ensure_contrast.
 */
#include "orv/geometry/tint.hpp"

#include "orv/geometry/color_parse.hpp"
#include "orv/geometry/contrast.hpp"
#include "white_space.hpp"

namespace orv_geometry {
namespace {

std::optional<Rgba> parse_hash_color(std::string_view text) {
  text = detail::trim_white_space(text);
  if (text.empty() || text.front() != '#') return std::nullopt;
  auto color = parse_color(text);
  if (color) color->a = 1;
  return color;
}

}  // namespace

std::optional<Tint> parse_tint(std::string_view text) {
  if (auto slash = text.find('/'); slash != std::string_view::npos) {
    auto light = parse_hash_color(text.substr(0, slash));
    // A second slash stays in this part, so "#ff0000/#0f/0" is refused.
    auto dark = parse_hash_color(text.substr(slash + 1));
    if (!light || !dark) return std::nullopt;
    return Tint{*light, *dark};
  }
  auto light = parse_hash_color(text);
  if (!light) return std::nullopt;
  return Tint{*light, ensure_contrast(*light, kTintDarkBackground)};
}

}  // namespace orv_geometry

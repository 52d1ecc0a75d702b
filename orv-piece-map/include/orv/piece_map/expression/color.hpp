#pragma once
// A style colour: four channels nominally in 0..1 with straight alpha.

#include <optional>
#include <string>
#include <string_view>

namespace orv_piece_map::expression {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;

  // "rgba(255,0,0,0.5)": channels scaled to 0..255 and rounded, alpha as it is.
  std::string to_string() const;

  // A CSS colour text: the named colours, "transparent", #rgb[a] and
  // #rrggbb[aa], rgb()/rgba() and hsl()/hsla() in comma and space forms.
  // Case and surrounding white space do not matter. None when refused.
  static std::optional<Color> parse(std::string_view text);
};

// The error message for channels given to "rgb"/"rgba" or an array colour
// (red, green, blue in 0..255, alpha in 0..1), or none when they are fine.
std::optional<std::string> validate_rgba(double r, double g, double b, std::optional<double> a);

}  // namespace orv_piece_map::expression

#pragma once
// The application tint: "#light/#dark", or one "#colour" whose dark
// counterpart is made readable on the dark window background.

#include <optional>
#include <string_view>

#include "orv/geometry/rgba.hpp"

namespace orv_geometry {

// The window background the dark tint must contrast with (#1C1C1E).
inline constexpr Rgba kTintDarkBackground{28 / 255.0, 28 / 255.0, 30 / 255.0, 1};

struct Tint {
  Rgba light;
  Rgba dark;
  friend bool operator==(const Tint&, const Tint&) = default;
};

// Both colours are opaque. Each side must begin with "#"; the decimal form
// is not accepted here.
std::optional<Tint> parse_tint(std::string_view text);

}  // namespace orv_geometry

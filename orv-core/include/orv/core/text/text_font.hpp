#pragma once
// A font description as callers of text measurement pass it.

#include <cstdint>
#include <optional>
#include <string>

namespace orv_core::text {

inline constexpr std::uint8_t kWeightUnset = 255;

struct TextFont {
  std::optional<std::string> family;
  std::uint8_t style = 0;
  std::uint8_t weight = kWeightUnset;  // index 0 to 8 (100 to 900)
  friend bool operator==(const TextFont&, const TextFont&) = default;
};

// 100 × (index + 1); 0 when unset.
inline std::uint32_t weight_number(const TextFont& font) {
  return font.weight == kWeightUnset ? 0 : 100u * (font.weight + 1u);
}

}  // namespace orv_core::text

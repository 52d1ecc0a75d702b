#pragma once
// The nine font weights 100 to 900, carried as an index 0 to 8, and the
// names of their faces.

#include <cstdint>
#include <optional>
#include <string>

namespace orv_spec {

inline constexpr std::uint8_t kWeightUnset = 255;

// A font as text measurement receives it.
struct FontStyle {
  std::optional<std::string> family;
  bool italic = false;
  std::uint8_t weight = kWeightUnset;  // weight index
};

// index × 100 + 100; 0 when unset.
constexpr std::uint16_t weight_number(std::uint8_t index) {
  return index == kWeightUnset ? 0 : static_cast<std::uint16_t>(index * 100 + 100);
}
inline std::uint16_t font_weight_number(const FontStyle& style) { return weight_number(style.weight); }

// The index of the nearest hundred, halves rounding up: 149 → 0, 150 → 1,
// 450 → 4. Weights are clamped to 100..900 first.
constexpr std::uint8_t weight_index(std::uint32_t weight) {
  std::uint32_t clamped = weight < 100 ? 100 : weight > 900 ? 900 : weight;
  return static_cast<std::uint8_t>((clamped + 50) / 100 - 1);
}

// "Ultra Light" … "Black", then " Italic" when italic. An index past 8 names
// the regular face.
std::string face_name(std::uint8_t index, bool italic);

}  // namespace orv_spec

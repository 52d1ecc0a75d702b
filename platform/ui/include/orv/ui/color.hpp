#pragma once
// Straight-alpha 8-bit colour, as brushes and resources name them.

#include <cstdint>

namespace orv_ui {

struct Color {
  std::uint8_t a = 0, r = 0, g = 0, b = 0;
  static constexpr Color argb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  }
  static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {255, r, g, b}; }
  constexpr std::uint32_t to_argb() const {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
  }
  friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color kTransparent{0, 0, 0, 0};
inline constexpr Color kBlack{255, 0, 0, 0};
inline constexpr Color kWhite{255, 255, 255, 255};

}  // namespace orv_ui

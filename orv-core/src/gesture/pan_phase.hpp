#pragma once
// The phase byte of a pan or drag update: what the native side reports and
// what the recognizers emit.

#include <cstdint>

namespace orv_core::gesture {

enum PanPhase : std::uint8_t { kBegan = 0, kChanged = 1, kEnded = 2 };

}  // namespace orv_core::gesture

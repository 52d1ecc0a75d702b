#pragma once
// The CSS named colours (Color Module Level 4) as 0xRRGGBB.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv_piece_map::expression {

std::optional<std::uint32_t> named_color(std::string_view name);

}  // namespace orv_piece_map::expression

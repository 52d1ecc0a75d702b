#pragma once
// The labels of the map's attribution row: one small label per credit,
// linked when the credit names a link.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orv/pieces/piece.hpp"
#include "orv/spec/color/color_ref.hpp"

namespace orv_piece_map::view {

// One credit of the attribution row.
struct AttributionEntry {
  std::string text;
  std::optional<std::string> link;
  friend bool operator==(const AttributionEntry&, const AttributionEntry&) = default;
};

// The text size of the attribution row, and the colour the row passes.
inline constexpr double kAttributionFontSize = 10.0;
inline const orv_spec::ColorRef kAttributionColor{orv_spec::Rgba{0.2, 0.2, 0.2, 1.0}};

// In entry order: the entry's text at size 10 in `color`, opening the
// entry's link when it has one; every other label setting at its default.
std::vector<orv_pieces::AnyPiece> attribution_labels(std::span<const AttributionEntry> entries,
                                                     const orv_spec::ColorRef& color);

}  // namespace orv_piece_map::view

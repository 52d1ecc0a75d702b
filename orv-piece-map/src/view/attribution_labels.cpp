/*
 * Turns each attribution entry into a text label, in the order given, with one shared font size
 * and the caller's colour; a label gets a link just when its entry carries one.
 */
#include "orv/piece_map/view/attribution_labels.hpp"

#include "orv/pieces/leaves/label.hpp"

namespace orv_piece_map::view {

std::vector<orv_pieces::AnyPiece> attribution_labels(std::span<const AttributionEntry> entries,
                                                     const orv_spec::ColorRef& color) {
  std::vector<orv_pieces::AnyPiece> labels;
  labels.reserve(entries.size());
  for (const AttributionEntry& entry : entries) {
    orv_pieces::leaves::LabelPiece label(entry.text);
    label.font_size(kAttributionFontSize).color(color);
    if (entry.link) label.link(*entry.link);
    labels.emplace_back(std::move(label));
  }
  return labels;
}

}  // namespace orv_piece_map::view

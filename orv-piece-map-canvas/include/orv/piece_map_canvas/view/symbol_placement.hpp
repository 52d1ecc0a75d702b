#pragma once
// Which labels of the symbol layers are shown, and their drawing: within
// one label pass the layers are placed from the topmost down against one
// collision grid, so higher layers and earlier labels win; each layer's
// winners are then drawn in style order.

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "orv/piece_map/render/layer_drawing.hpp"
#include "orv/piece_map/symbol/symbol_instance.hpp"

namespace orv_piece_map_canvas::view {

struct PlacedLabel {
  std::optional<orv_piece_map::symbol::TextLabel> text;
  std::optional<orv_piece_map::symbol::IconLabel> icon;
  double x = 0, y = 0;  // canvas pixels
  double angle = 0;     // radians
};

using PlacedLabels = std::unordered_map<std::size_t, std::vector<PlacedLabel>>;

void place_symbol_layer(const orv_piece_map::render::LayerDrawContext& context, std::size_t index,
                        const orv_piece_map::style::StyleLayer& layer, orv_piece_map::symbol::CollisionGrid& grid,
                        PlacedLabels& placed, orv_piece_map::render::Stats& stats);
// Answers whether the layer had labels to draw.
bool draw_placed_labels(orv_spec::DrawList& list, const orv_piece_map::render::LayerDrawContext& context,
                        std::size_t index, PlacedLabels& placed);

// The symbol phase of a label pass over `context` (which must outlive it).
orv_piece_map::render::SymbolPhase symbol_phase(const orv_piece_map::render::LayerDrawContext& context);

}  // namespace orv_piece_map_canvas::view

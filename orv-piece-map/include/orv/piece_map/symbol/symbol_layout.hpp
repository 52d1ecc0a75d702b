#pragma once
// The layout of a symbol layer over one decoded tile: per feature the text
// (broken, measured, offset), the icon (sized from the sprite) and the
// anchors on its geometry, one instance per anchor, cached on the tile per
// layer and quarter zoom level.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orv/piece_map/render/decoded_tile.hpp"
#include "orv/piece_map/render/layer_drawing.hpp"
#include "orv/piece_map/render/sprite.hpp"
#include "orv/piece_map/symbol/symbol_instance.hpp"

namespace orv_piece_map::symbol {

struct SymbolLayoutInput {
  const render::DecodedTile& tile;
  std::size_t layer_index;
  const style::StyleLayer& layer;
  const mvt::TileLayer& tile_layer;
  double scale;  // pixels per tile unit of the placed tile
  double zoom;   // the camera's
  const render::TextMeasurer& measurer;
  const render::SpriteSheet* sprite;           // none: no icons
  const expression::ImageNames* image_names;  // none without a sprite sheet
};

// Through the tile's symbol cache.
SharedSymbols symbol_instances(const SymbolLayoutInput& input);
// Builds the list afresh.
std::vector<SymbolInstance> build_symbol_instances(const SymbolLayoutInput& input);

// At most this many anchors per feature: a hostile or very long line cannot
// flood the label pass, while a road across a tile seen eight zooms past its
// data (130816 px, about 520 labels at the default spacing) is labelled to
// its end.
inline constexpr std::size_t kMaxAnchorsPerFeature = 1024;
// The steps the anchor search along lines may take (see SearchBudget), per
// feature and per layout of a tile: a hostile line or tile cannot stall the
// label pass, and one such feature leaves the others of its tile their
// labels. Labels along the borders and coasts of the world map take at most
// 900 steps a feature at a spacing of 250 px, and 18000 at 1 px.
inline constexpr std::uint64_t kAnchorSearchStepsPerFeature = 1 << 16;
inline constexpr std::uint64_t kAnchorSearchStepsPerTile = 1 << 22;
// The label text one layout of a tile may measure and keep, in bytes, each
// copy at an anchor counted: a tile may give one long name to each of its
// many features, and its labels would otherwise take terabytes. Past it,
// features get no text. Dense real tiles take well under a MiB.
inline constexpr std::size_t kMaxLabelTextBytesPerTile = std::size_t{32} << 20;
// What each line of a label's text past its first is charged besides its
// bytes: it is kept as a string of its own and drawn as a text item and four
// halo copies, some 1.2 KB in all, so a text broken into a line a word would
// otherwise keep and draw hundreds of times its budget. A label of one line
// is charged its bytes alone: a road seen far past its data keeps a copy at
// each of hundreds of anchors, and a tile holds many such roads.
inline constexpr std::size_t kLabelLineBytes = 1024;

}  // namespace orv_piece_map::symbol

#pragma once
// A drawing item as one line of text, for the drawing tool and for tests
// that compare whole drawings: "fill rect 0 0 512 512 paint 1 1 1 1".

#include <span>
#include <string>

#include "orv/spec/drawing/draw_item.hpp"

namespace orv_piece_map::render {

std::string item_text(const orv_spec::DrawItem& item);
// One line per item, each ended by a line feed.
std::string items_text(std::span<const orv_spec::DrawItem> items);

}  // namespace orv_piece_map::render

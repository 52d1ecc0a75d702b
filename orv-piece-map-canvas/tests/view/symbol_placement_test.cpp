// Drawing the placed labels of a layer: each layer's list is read once,
// halos come before the text, and a text line sits on its line centre.

#include "orv/piece_map_canvas/view/symbol_placement.hpp"

#include <gtest/gtest.h>

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::symbol::TextLabel;

TextLabel two_lines(double halo_width, double halo_alpha) {
  TextLabel text;
  text.lines = {"North", "Gate"};
  text.size = 12;
  text.color = {0, 0, 0, 1};
  text.halo_color = {1, 1, 1, halo_alpha};
  text.halo_width = halo_width;
  text.line_height = 14;
  text.block_width = 40;
  text.block_height = 28;
  return text;
}

TEST(SymbolPlacement, EachLineIsDrawnOnceOrFiveTimesWithAVisibleHaloAndTheListIsReadOnce) {
  struct Case {
    double halo_width, halo_alpha;
    std::size_t texts;
  };
  for (const Case& c : {Case{0, 1, 2}, Case{1, 0, 2}, Case{1.5, 1, 10}}) {
    PlacedLabels placed;
    placed[3] = {PlacedLabel{two_lines(c.halo_width, c.halo_alpha), std::nullopt, 100, 50, 0}};
    orv_piece_map::render::LayerDrawContext context;
    orv_spec::DrawList list;
    EXPECT_TRUE(draw_placed_labels(list, context, 3, placed));
    std::vector<const orv_spec::DrawItem::Text*> texts;
    for (const auto& item : list.items())
      if (const auto* text = std::get_if<orv_spec::DrawItem::Text>(&item.value)) texts.push_back(text);
    ASSERT_EQ(texts.size(), c.texts) << "halo width " << c.halo_width;
    // Lines sit on their centres about the label's position (the transform).
    const auto* first = texts.front();
    const auto* last = texts.back();
    EXPECT_EQ(std::pair(first->x, first->y), c.texts == 10 ? std::pair(1.5, -5.5) : std::pair(0.0, -7.0));
    EXPECT_EQ(std::pair(last->x, last->y), std::pair(0.0, 7.0));
    EXPECT_FALSE(draw_placed_labels(list, context, 3, placed)) << "read once";
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

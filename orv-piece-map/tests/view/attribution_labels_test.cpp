/*
 * Turns two attribution entries, one with a link and one without, into label pieces and builds
 * both in a harness on a fresh thread. It then compares the properties of the built nodes. Last,
 * it sends a tap to each node and reads back the URLs that were captured, so capture has to be on
 * before the first tap.
 */
#include "orv/piece_map/view/attribution_labels.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/tree_direct.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/testing/piece_harness.hpp"

namespace orv_piece_map::view {
namespace {

using orv_pieces::testing::on_fresh_thread;
using orv_pieces::testing::PieceHarness;

const std::vector<AttributionEntry> kEntries{
    {"© Map contributors", "https://example.org/copyright"},
    {"Tiles: Example", std::nullopt},
};

TEST(AttributionLabels, OneLabelPerEntryInOrder) {
  EXPECT_TRUE(attribution_labels({}, kAttributionColor).empty());
  on_fresh_thread([] {
    std::vector<orv_pieces::AnyPiece> labels = attribution_labels(kEntries, kAttributionColor);
    ASSERT_EQ(labels.size(), 2u);
    PieceHarness h;
    // Building moves each piece out of the vector, so from here on the checks go through the
    // returned nodes and not through labels.
    const auto linked = h.build(std::move(labels[0]));
    const auto plain = h.build(std::move(labels[1]));

    EXPECT_EQ(h.kind(linked), "orv.label");
    for (auto node : {linked, plain}) {
      const auto& props = h.label_props(node);
      EXPECT_EQ(props.font.style, orv_spec::FontSpec::size(10.0));
      EXPECT_EQ(props.color, kAttributionColor);
      EXPECT_EQ(props.scale, 1.0);
      EXPECT_EQ(props.lines, orv_core::tree::LabelLines{});
      EXPECT_EQ(props.wrap, 0);
      EXPECT_EQ(props.selectable, 0);
    }
    const auto& linked_props = h.label_props(linked);
    EXPECT_EQ(linked_props.text, "© Map contributors");
    ASSERT_EQ(linked_props.runs.size(), 1u);
    EXPECT_EQ(linked_props.runs[0].style.link, "https://example.org/copyright");
    // The link run covers the whole text, counted in bytes: the © takes two in UTF-8, so the end
    // is 19 for 18 characters.
    EXPECT_EQ(linked_props.runs[0].end, linked_props.text.size());
    EXPECT_EQ(h.label_props(plain).text, "Tiles: Example");
    EXPECT_TRUE(h.label_props(plain).runs.empty());

    orv_core::shell::set_url_capture(1);
    PieceHarness::send(linked, orv_pieces::event_kind::tap,
                       orv_core::tree::AnyValue::of(orv_geometry::Point{}));
    PieceHarness::send(plain, orv_pieces::event_kind::tap,
                       orv_core::tree::AnyValue::of(orv_geometry::Point{}));
    // One URL after two taps shows both halves: the linked label opened its address once and the
    // plain one added nothing.
    EXPECT_EQ(orv_core::shell::captured_urls(),
              (std::vector<std::string>{"https://example.org/copyright"}));
  });
}

}  // namespace
}  // namespace orv_piece_map::view

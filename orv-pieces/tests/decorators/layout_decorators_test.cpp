/*
 * Checks the decorators that change how a piece is laid out: padding, expand, align, size and
 * overlay. Tests dress a label, build it under the harness root and walk down from the returned
 * outermost node with children, because the build does not hand back the inner nodes. Frames are
 * read after lay_out, and after a write to a signal tree_layout_if_dirty has to run before the new
 * frames are read. Structure, grow flags and the layout boundary come straight from the tree and
 * need no layout.
 */
#include "orv/pieces/decorators/layout_decorators.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/pieces/containers/rebuilt_content.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::decorators {
namespace {

namespace shell = orv_core::shell;
using leaves::LabelPiece;
using orv_reactive::Signal;
using sources::NumberSource;
using testing::on_fresh_thread;
using testing::PieceHarness;

// Layout decorators wrap from the inside out, so expand, called after padding, is the outermost
// node. The id adds no node and lands on the label although it is called last.
TEST(LayoutDecorators, PaddingThenExpandWrapsTheLabelWithTheIdOnTheLabel) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId outer = dress(LabelPiece("x")).padding(12).expand(2).id("x").build(h.root_ctx());
    EXPECT_EQ(h.dump(outer),
              "orv.layout(expand)\n"
              "  orv.layout(padding)\n"
              "    orv.label #x\n");
    const NodeId label = h.children(h.children(outer)[0])[0];
    EXPECT_EQ(shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.event_target(label, 0); }),
              std::nullopt)
        << "nothing listens yet";
    // Only the outer node gets the gesture; the same lookup from the label now ends there.
    shell::tree_add_tap_gesture(outer, orv_core::tree::GestureKind::Tap);
    EXPECT_EQ(shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.event_target(label, 0); }),
              outer)
        << "the label's taps reach the expand node it is linked to";
  });
}

TEST(LayoutDecorators, ExpandAxesSetTheGrowFlags) {
  struct Case {
    std::uint8_t axis;
    std::uint8_t horizontal, vertical;
  };
  // Axis 0 grows the width, 1 the height and 2 both; 7, beyond those three, acts like 2.
  for (Case c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 1, 1}, Case{7, 1, 1}}) {
    on_fresh_thread([c] {
      PieceHarness h;
      const NodeId node = dress(LabelPiece("x")).expand(c.axis).build(h.root_ctx());
      auto traits = shell::with_tree([&](orv_core::tree::NodeOps& t) {
        // The lambda returns the traits by value, so they can be checked after with_tree has
        // ended.
        return dynamic_cast<orv_core::tree::Tree&>(t).node(node)->layout_traits;
      });
      // The unary plus turns the uint8_t into an int, so a failure prints a number and not a
      // character.
      EXPECT_EQ(traits.expand_width, c.horizontal) << +c.axis;
      EXPECT_EQ(traits.expand_height, c.vertical) << +c.axis;
      EXPECT_EQ(traits.weight, 1.0);
    });
  }
}

TEST(LayoutDecorators, TheEmptyListLabelSitsCentredWithItsPaddingAround) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId expand =
        dress(LabelPiece("no_cities")).padding(12).align(alignment::Center).expand(2).build(h.root_ctx());
    PieceHarness::lay_out(400, 300);
    const NodeId align = h.children(expand)[0];
    const NodeId padding = h.children(align)[0];
    const NodeId label = h.children(padding)[0];
    const auto outer = *h.frame(expand);
    const auto pad = *h.frame(padding);
    const auto text = *h.frame(label);
    EXPECT_EQ(outer.width, 400);
    EXPECT_EQ(outer.height, 300);
    // Padding of 12 on both sides adds 24 to each dimension, and it is this padded box that gets
    // centred, not the bare text.
    EXPECT_EQ(pad.width, text.width + 24);
    EXPECT_EQ(pad.height, text.height + 24);
    EXPECT_DOUBLE_EQ(pad.x, (400 - pad.width) / 2);
    EXPECT_DOUBLE_EQ(pad.y, (300 - pad.height) / 2);
    // The label's frame counts from the same origin as the padding node's, so its x is pad.x + 12
    // and not just 12.
    EXPECT_DOUBLE_EQ(text.x, pad.x + 12);
    EXPECT_DOUBLE_EQ(text.y, pad.y + 12);
  });
}

TEST(LayoutDecorators, ASizeGivesItsDimensionsAndTheChildsInTheOthers) {
  on_fresh_thread([] {
    PieceHarness h;
    // The outer size fixes only the width. Its height is left open and comes from the child, whose
    // own size makes it 30; the child's width of 40 does not show in the outer frame.
    const NodeId aligned = dress(dress(LabelPiece("x")).size(40.0, 30.0))
                               .size(100.0, std::nullopt)
                               .align(alignment::TopLeading)
                               .build(h.root_ctx());
    PieceHarness::lay_out(300, 200);
    const NodeId size = h.children(aligned)[0];
    EXPECT_EQ(h.frame(size)->width, 100);
    EXPECT_EQ(h.frame(size)->height, 30);
  });
}

TEST(LayoutDecorators, ASizeOfBothFixedAxesIsALayoutBoundaryAndBadLengthsLayOutAsZero) {
  EXPECT_EQ(sanitized_length(-5), 0);
  EXPECT_EQ(sanitized_length(std::numeric_limits<double>::quiet_NaN()), 0);
  // Infinity becomes 0 like the other unusable lengths; it does not mean "as much room as there
  // is".
  EXPECT_EQ(sanitized_length(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(sanitized_length(12), 12);
  on_fresh_thread([] {
    PieceHarness h;
    auto boundary = [&](NodeId node) {
      return shell::with_tree([&](orv_core::tree::NodeOps& t) {
        return dynamic_cast<orv_core::tree::Tree&>(t).node(node)->layout_boundary;
      });
    };
    // Two constant lengths are needed for a boundary. With one axis open the size still depends on
    // the child, so a change inside has to reach the parent.
    EXPECT_TRUE(boundary(dress(LabelPiece("a")).size(20.0, 20.0).build(h.root_ctx())));
    EXPECT_FALSE(boundary(dress(LabelPiece("b")).size(20.0, std::nullopt).build(h.root_ctx())));
    EXPECT_FALSE(boundary(dress(LabelPiece("c"))
                              .size(20.0, NumberSource::computed([] { return 20.0; }))
                              .build(h.root_ctx())))
        << "a computed length may change, so what holds it must hear of it";
  });
}

TEST(LayoutDecorators, AComputedHeightRelaysOutOnlyWhenItChanges) {
  on_fresh_thread([] {
    PieceHarness h;
    auto height = Signal<double>::create(-5);
    const NodeId aligned =
        dress(dress(LabelPiece("x")).size(std::nullopt, NumberSource::computed([height] {
          return height.get();
        })))
            .align(alignment::TopLeading)
            .build(h.root_ctx());
    PieceHarness::lay_out(300, 200);
    const NodeId size = h.children(aligned)[0];
    EXPECT_EQ(h.frame(size)->height, 0) << "a negative height lays out as 0";
    PieceHarness::write(height, 12.0);
    shell::tree_layout_if_dirty();
    EXPECT_EQ(h.frame(size)->height, 12);
    // The count covers every recorded backend call, not just frames, so anything sent for the
    // unchanged height fails the check.
    const auto frames = h.backend->calls().size();
    PieceHarness::write(height, 12.0);
    shell::tree_layout_if_dirty();
    EXPECT_EQ(h.backend->calls().size(), frames) << "the same height changes nothing";
  });
}

TEST(LayoutDecorators, AComputedPaddingFollowsItsInsets) {
  on_fresh_thread([] {
    PieceHarness h;
    auto inset = Signal<double>::create(4);
    const NodeId aligned =
        dress(dress(LabelPiece("x")).padding(InsetsSource::computed([inset] {
          const double v = inset.get();
          return EdgeInsets{v, v, v, v};
        })))
            .align(alignment::TopLeading)
            .build(h.root_ctx());
    PieceHarness::lay_out(300, 200);
    const NodeId padding = h.children(aligned)[0];
    const NodeId label = h.children(padding)[0];
    EXPECT_EQ(h.frame(label)->x, 4);
    // All four edges read the one signal: at 10 the label moves to x = 10 and the padding node is
    // 10 + 10 = 20 wider than the label.
    PieceHarness::write(inset, 10.0);
    shell::tree_layout_if_dirty();
    EXPECT_EQ(h.frame(label)->x, 10);
    EXPECT_EQ(h.frame(padding)->width, h.frame(label)->width + 20);
  });
}

TEST(LayoutDecorators, AnOverlayLiesOverThePieceWhichKeepsItsSize) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId container = dress(dress(LabelPiece("base")).size(100.0, 50.0))
                                 .overlay(dress(LabelPiece("over")).size(20.0, 10.0), alignment::Center)
                                 .build(h.root_ctx());
    EXPECT_EQ(h.dump(container),
              "orv.container\n"
              "  orv.layout(fixedsize)\n"
              "    orv.label\n"
              "  orv.layout(fixedsize)\n"
              "    orv.label\n");
    PieceHarness::lay_out(300, 200);
    // The overlay is the second child and is centred over the base: x = (100 - 20) / 2 = 40 and y
    // = (50 - 10) / 2 = 20.
    const auto over = *h.frame(h.children(container)[1]);
    EXPECT_EQ(h.frame(container)->width, 100);
    EXPECT_EQ(over.x, 40);
    EXPECT_EQ(over.y, 20);
  });
}

TEST(LayoutDecorators, AnOverlayMayBeRebuiltFromReactiveState) {
  on_fresh_thread([] {
    PieceHarness h;
    auto note = orv_reactive::Signal<std::string>::create("first");
    const NodeId container =
        dress(dress(LabelPiece("base")).size(100.0, 50.0))
            .overlay(containers::RebuiltContent<std::string>{
                         [note]() -> std::optional<std::string> { return note.get(); },
                         [](const std::string& text) -> AnyPiece { return LabelPiece(text); }},
                     alignment::BottomLeading)
            .build(h.root_ctx());
    // Looked up anew on each call, because a rebuild may put another node in the label's place.
    // The container's second child holds the rebuilt content, and at(0) throws if that is empty.
    const auto overlay_label = [&] { return h.children(h.children(container)[1]).at(0); };
    EXPECT_EQ(h.label_props(overlay_label()).text, "first");
    PieceHarness::write(note, std::string("second"));
    EXPECT_EQ(h.label_props(overlay_label()).text, "second") << "only the overlay is rebuilt";
    EXPECT_EQ(h.dump(h.children(container)[0]), "orv.layout(fixedsize)\n  orv.label\n");
  });
}

}  // namespace
}  // namespace orv_pieces::decorators

#include "orv/pieces/canvas/canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::canvas {
namespace {

using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

std::size_t lists_sent(const PieceHarness& h) {
  return h.backend->calls_of("set_canvas_commands").size();
}

void resize(NodeId node) { PieceHarness::send(node, event_kind::resized); }

TEST(CanvasPiece, AnUnchangedListIsSentOnceAndAResizeStillRedraws) {
  on_fresh_thread([] {
    PieceHarness h;
    int draws = 0;
    const NodeId node = h.build(CanvasPiece{[&](DrawList&, double, double) { ++draws; }});
    EXPECT_EQ(h.kind(node), "orv.canvas");
    EXPECT_EQ(lists_sent(h), 1u) << "the empty list at build";
    resize(node);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(lists_sent(h), 1u);
  });
}

TEST(CanvasPiece, AListWithANaNIsSentOnEveryRunAndAReadSignalRedraws) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId nan = h.build(CanvasPiece{[](DrawList& list, double, double) {
      list.push(orv_spec::DrawItem::Fill{orv_spec::Shape::Rect{std::nan(""), 0, 1, 1},
                                         orv_spec::Paint(orv_spec::Rgba{})});
    }});
    resize(nan);
    resize(nan);
    EXPECT_EQ(lists_sent(h), 3u);

    auto width = Signal<double>::create(1);
    h.build(CanvasPiece{[width](DrawList& list, double, double) {
      list.push(orv_spec::DrawItem::Fill{orv_spec::Shape::Rect{0, 0, width.get(), 1},
                                         orv_spec::Paint(orv_spec::Rgba{})});
    }});
    EXPECT_EQ(lists_sent(h), 4u);
    PieceHarness::write(width, 1.0);
    EXPECT_EQ(lists_sent(h), 4u);
    PieceHarness::write(width, 2.0);
    EXPECT_EQ(lists_sent(h), 5u);
  });
}

// The frame read may leave backend events pending, which the draw pumps
// before it paints; a signal their handlers read must not redraw.
TEST(CanvasPiece, HandlersRunWhileTheFrameIsReadDoNotSubscribeTheDrawing) {
  on_fresh_thread([] {
    PieceHarness h;
    auto heard = Signal<int>::create(0);
    const NodeId other = h.build(leaves::LabelPiece("other"));
    bind_node_handler(other, [heard](const NativeEvent&) { (void)heard.get(); });
    auto width = Signal<double>::create(1);
    int draws = 0;
    h.build(CanvasPiece{[&draws, width](DrawList&, double, double) {
      ++draws;
      (void)width.get();
    }});
    orv_reactive::batch([&] {
      orv_core::BackendEvent event;
      event.kind = event_kind::tap;
      event.node_word = other.to_word();
      orv_core::shell::queue_backend_event(std::move(event));
      orv_core::shell::mark_events_pending();
      width.set(2);
    });
    ASSERT_EQ(draws, 2);
    PieceHarness::write(heard, 1);
    EXPECT_EQ(draws, 2) << "the handler's read is not the drawing's";
  });
}

// A drawing that strokes with a palette role follows the theme; one with
// literal colours only is not drawn again for it.
TEST(CanvasPiece, AThemedStrokeIsDrawnAgainWhenTheThemeChanges) {
  on_fresh_thread([] {
    PieceHarness h;
    int themed = 0, literal = 0;
    h.build(CanvasPiece{[&themed](DrawList& list, double, double) {
      ++themed;
      list.stroke(orv_spec::Shape::Rect{0, 0, 4, 4}, orv_spec::ColorRef::role(orv_spec::ThemeRole::Accent), 1);
    }});
    h.build(CanvasPiece{[&literal](DrawList& list, double, double) {
      ++literal;
      list.stroke(orv_spec::Shape::Rect{0, 0, 4, 4}, orv_spec::ColorRef(orv_spec::Rgba{1, 0, 0, 1}), 1);
    }});
    ASSERT_EQ(lists_sent(h), 2u);
    h.backend->dark_mode = true;
    h.backend->system_colors[static_cast<std::size_t>(orv_spec::ThemeRole::Accent)] = {0.2, 0.4, 0.9, 1};
    orv_reactive::batch([] { orv_core::settings::refresh_appearance(); });
    EXPECT_EQ(themed, 2);
    EXPECT_EQ(literal, 1);
    EXPECT_EQ(lists_sent(h), 3u) << "the themed drawing in its new colour";
  });
}

}  // namespace
}  // namespace orv_pieces::canvas

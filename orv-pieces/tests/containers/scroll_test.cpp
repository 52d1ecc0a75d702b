#include "orv/pieces/containers/scroll.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orv/base/panic.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_pieces::containers {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using leaves::LabelPiece;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// A binding straight onto `signal`, read tracked so effects follow it.
template <class T>
Binding<T> bind(Signal<T> signal) {
  return Binding<T>::create(std::make_shared<const sources::BoundValue<T>>(sources::BoundValue<T>{
      [signal] { return signal.get(); }, [signal](T v) { signal.set(std::move(v)); }}));
}

// A label scrolled with its zoom bound to `zoom` within `range`.
ScrollPiece zoomable(Signal<double> zoom, ZoomRange range) {
  ScrollPiece piece;
  piece.content = LabelPiece("x");
  piece.zoom = bind(zoom);
  piece.zoom_range = range;
  return piece;
}

// Posts and delayed posts go to the harness's virtual clock.
struct Clocked : PieceHarness {
  Clocked() {
    shell::set_ui_loop_post({
        .post_main = [f = backend](orv_reactive::OneShot call) { f->post_main(std::move(call)); },
        .post_delayed = [f = backend](std::uint32_t ms, orv_reactive::OneShot call) {
          f->post_delayed(ms, std::move(call));
        },
    });
    shell::install_main_poster();
    shell::install_delayed_poster();
    shell::install_flush_waker();  // writes from tasks drain on the next turn
  }
  ~Clocked() { shell::clear_ui_loop_post(); }
};

void scrolled(NodeId node, double x, double y) {
  PieceHarness::send(node, event_kind::scrolled, tree::AnyValue::of(orv_geometry::Point{x, y}));
}

TEST(ScrollPiece, WithoutNativePhasesScrollingEndsAFixedTimeAfterTheLastOffset) {
  on_fresh_thread([] {
    Clocked h;
    h.backend->set_capability(orv_core::Cap::ScrollPhases, orv_core::Support::Unsupported);
    auto scrolling = Signal<bool>::create(false);
    std::vector<bool> seen;
    orv_reactive::Effect::create([&] { seen.push_back(scrolling.get()); });
    ScrollPiece piece;
    piece.content = LabelPiece("x");
    piece.scrolling = bind(scrolling);
    const NodeId node = h.build(std::move(piece));
    EXPECT_EQ(h.props_of<tree::ScrollProps>(node).report_offsets, 1);
    for (int i = 0; i < 5; ++i) {
      scrolled(node, 0, 10.0 * i);
      h.backend->advance_ms(50);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    h.backend->advance_ms(99);
    EXPECT_EQ(seen.size(), 2u) << "149 ms after the last offset it still scrolls";
    h.backend->advance_ms(1);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  });
}

// The page a scroll belongs to may go while its scrolling flag is still
// set: the flag's signal goes with it, and the end of scrolling clears
// nothing.
TEST(ScrollPiece, APieceGoneBeforeScrollingEndsLeavesItsFlagAlone) {
  on_fresh_thread([] {
    Clocked h;
    h.backend->set_capability(orv_core::Cap::ScrollPhases, orv_core::Support::Unsupported);
    const auto page = orv_reactive::Scope::new_child();
    const NodeId node = orv_reactive::with_scope(page, [&] {
      ScrollPiece piece;
      piece.content = LabelPiece("x");
      piece.scrolling = bind(Signal<bool>::create(false));
      return h.build(std::move(piece));
    });
    scrolled(node, 0, 10);
    page.dispose();
    orv::testing::LogCapture log;
    h.backend->advance_ms(150);
    EXPECT_EQ(log.messages(), std::vector<std::string>{}) << "no fault, contained or not";
  });
}

TEST(ScrollPiece, WhereTheBackendCannotDismissTheKeyboardAScrollStartTakesTheFocus) {
  on_fresh_thread([] {
    Clocked h;
    h.backend->set_capability(orv_core::Cap::ScrollKeyboardDismiss, orv_core::Support::Noted);
    h.backend->set_capability(orv_core::Cap::ScrollPhases, orv_core::Support::Unsupported);
    ScrollPiece piece;
    piece.content = LabelPiece("x");
    piece.dismiss_keyboard = 1;
    const NodeId node = h.build(std::move(piece));
    const NodeId field = h.build(LabelPiece("field"));
    EXPECT_EQ(h.props_of<tree::ScrollProps>(node).report_phases, 1);
    core_tree_state_get().focused_node = field.to_word();
    h.backend->clear_calls();
    scrolled(node, 0, 5);
    scrolled(node, 0, 6);
    EXPECT_EQ(h.backend->calls_of("set_focused").size(), 1u) << "once, when scrolling starts";
  });
}

TEST(ScrollPiece, ZoomIsClampedToItsRangeAndAReportedZoomIsNotEchoed) {
  on_fresh_thread([] {
    PieceHarness h;
    auto zoom = Signal<double>::create(1.0);
    const NodeId node = h.build(zoomable(zoom, {1, 3}));
    PieceHarness::write(zoom, 5.0);
    EXPECT_EQ(h.updates_of<tree::ScrollUpdate>(node), (std::vector{tree::ScrollUpdate{3, 1}}));
    PieceHarness::send(node, event_kind::zoomed, tree::AnyValue::of(2.0));
    EXPECT_EQ(zoom.get_untracked(), 2.0);
    EXPECT_EQ(h.updates_of<tree::ScrollUpdate>(node).size(), 1u) << "the view's own zoom";
  });
}

// Bindings made with BoundValue::of follow their signal: the program's
// zoom reaches the view, and a request set on the signal scrolls.
TEST(ScrollPiece, BindingsStraightOntoASignalFollowTheProgramsWrites) {
  on_fresh_thread([] {
    Clocked h;
    auto zoom = Signal<double>::create(1.0);
    auto request = Signal<std::optional<ScrollTarget>>::create(std::nullopt);
    ScrollPiece piece;
    piece.content = LabelPiece("x");
    piece.zoom = Binding<double>::create(sources::BoundValue<double>::of(zoom));
    piece.request = Binding<std::optional<ScrollTarget>>::create(
        sources::BoundValue<std::optional<ScrollTarget>>::of(request));
    const NodeId node = h.build(std::move(piece));
    shell::tree_layout_now();
    h.backend->clear_calls();
    PieceHarness::write(zoom, 2.5);
    EXPECT_EQ(h.updates_of<tree::ScrollUpdate>(node), (std::vector{tree::ScrollUpdate{2.5, 1}}));
    PieceHarness::write(request, std::optional<ScrollTarget>(tree::ScrollEdge::Top));
    EXPECT_FALSE(request.get_untracked().has_value()) << "the request is cleared";
    h.backend->run_posted();
    EXPECT_EQ(h.backend->calls_of("scroll_to").size(), 1u);
  });
}

TEST(ScrollPiece, ARequestScrollsOnceAndIsCleared) {
  on_fresh_thread([] {
    Clocked h;
    auto request = Signal<std::optional<ScrollTarget>>::create(std::nullopt);
    ScrollPiece piece;
    piece.content = LabelPiece("x");
    piece.request = bind(request);
    h.build(std::move(piece));
    shell::tree_layout_now();
    h.backend->clear_calls();
    PieceHarness::write(request, std::optional<ScrollTarget>(tree::ScrollEdge::Bottom));
    EXPECT_FALSE(request.get_untracked().has_value());
    EXPECT_TRUE(h.backend->calls_of("scroll_to").empty()) << "the scroll waits for its post";
    h.backend->run_posted();
    EXPECT_EQ(h.backend->calls_of("scroll_to").size(), 1u);
  });
}

TEST(ScrollPiece, AStateIsSyncedOneTurnAfterTheLayoutAndThenFollowsOffsets) {
  on_fresh_thread([] {
    Clocked h;
    h.backend->native_sizes["orv.label"] = {100, 900};
    ScrollState state = ScrollState::create();
    state.position.set({ScrollOffsetXY{0, 500}, std::nullopt});
    ScrollPiece piece;
    piece.content = LabelPiece("x");
    piece.state = state;
    const NodeId node = h.build(std::move(piece));
    scrolled(node, 0, 40);
    EXPECT_EQ(state.position.get_untracked().offset->y, 500) << "ignored until measured";
    shell::tree_resize_root(300, 600);
    shell::tree_layout_now();
    h.backend->clear_calls();
    h.backend->advance_ms(0);
    EXPECT_EQ(state.position.get_untracked().offset->y, 300);
    ASSERT_EQ(h.backend->calls_of("scroll_to").size(), 1u);
    EXPECT_NE(h.backend->calls_of("scroll_to")[0].find("still"), std::string::npos)
        << h.backend->calls_of("scroll_to")[0];
    scrolled(node, 0, 120);
    EXPECT_EQ(state.position.get_untracked().offset->y, 120);
    EXPECT_TRUE(state.moving_back.get_untracked());
  });
}

ScrollMeasure vertical(double content, RowAnchors rows = {}) {
  return {{300, 600}, {300, content}, false, std::move(rows)};
}

TEST(ScrollState, TheFirstSyncRestoresTheStoredOffsetWithinTheExtent) {
  on_fresh_thread([] {
    PieceHarness h;
    struct Case {
      double content;
      std::optional<ScrollOffsetXY> scroll;
      double stored;
    };
    for (const Case& c : {Case{1200, ScrollOffsetXY{0, 500}, 500}, Case{900, ScrollOffsetXY{0, 300}, 300}}) {
      ScrollState state = ScrollState::create();
      state.position.set({ScrollOffsetXY{0, 500}, std::nullopt});
      ScrollExtent extent;
      const auto scroll = sync_scroll_state(state, extent, vertical(c.content));
      EXPECT_EQ(scroll, c.scroll);
      EXPECT_EQ(state.position.get_untracked().offset->y, c.stored);
      EXPECT_TRUE(extent.measured());
    }
  });
}

TEST(ScrollState, TheOffsetFollowsItsAnchorRowAndUnmeasuredViewsAreLeftAlone) {
  on_fresh_thread([] {
    PieceHarness h;
    ScrollState state = ScrollState::create();
    state.position.set({ScrollOffsetXY{0, 450}, std::nullopt});
    state.anchors.set({{"a", 0}, {"b", 400}});
    ScrollExtent extent{1000, 0, 0};
    const RowAnchors rebuilt{{"a", 0}, {"b", 520}};
    EXPECT_EQ(sync_scroll_state(state, extent, vertical(1600, rebuilt)), (ScrollOffsetXY{0, 570}));
    EXPECT_EQ(state.anchors.get_untracked(), rebuilt);

    const double nan = std::nan("");
    for (const ScrollMeasure& m : {vertical(nan), ScrollMeasure{{300, nan}, {300, 900}, false, {}},
                                   ScrollMeasure{{300, 0}, {300, 900}, false, {}},
                                   vertical(INFINITY)}) {
      ScrollExtent unmeasured;
      EXPECT_FALSE(sync_scroll_state(state, unmeasured, m));
      EXPECT_FALSE(unmeasured.measured());
    }
    EXPECT_EQ(state.position.get_untracked().offset->y, 570);
  });
}

TEST(ScrollState, RightToLeftStartsAtTheMaximumAndFlagsTheEnds) {
  on_fresh_thread([] {
    PieceHarness h;
    ScrollState state = ScrollState::create();
    ScrollExtent extent{0, 1, 2};
    EXPECT_FALSE(sync_scroll_state(state, extent, {{300, 100}, {800, 100}, true, {}}));
    EXPECT_EQ(state.position.get_untracked().offset, (ScrollOffsetXY{500, 0}));
    EXPECT_TRUE(state.at_start.get_untracked());
    apply_offset(state, 499.6, 0, extent, true);
    EXPECT_TRUE(state.at_start.get_untracked());
    apply_offset(state, 0.4, 0, extent, true);
    EXPECT_TRUE(state.at_end.get_untracked());
    EXPECT_FALSE(state.moving_back.get_untracked());
    apply_offset(state, 100, 0, extent, true);
    EXPECT_TRUE(state.moving_back.get_untracked()) << "toward the start on the right";
  });
}

TEST(ScrollState, AfterARestoreTheViewsStaleRowZeroIsIgnored) {
  on_fresh_thread([] {
    PieceHarness h;
    ListRestore restore{ScrollState::create()};
    record_row(restore, 70, 7, false, 0);
    EXPECT_EQ(restore.phase, ListRestore::Reported);
    restore.pending_row = 2;
    restore.phase = ListRestore::Restored;
    record_row(restore, 10, 0, false, 0);
    EXPECT_EQ(restore.phase, ListRestore::Restored);
    record_row(restore, 20, 2, false, 0);
    EXPECT_EQ(restore.phase, ListRestore::Live);
    EXPECT_EQ(restore.state.position.get_untracked().row, (ScrollRow{20, 2}));
    record_row(restore, 10, 1, true, 0.2);
    EXPECT_TRUE(restore.state.moving_back.get_untracked());
    EXPECT_TRUE(restore.state.at_end.get_untracked());
  });
}

TEST(ScrollState, TheRestoreFindsTheRowByKeyOrTheNearestIndex) {
  struct Case {
    std::vector<std::uint64_t> keys;
    std::uint64_t restored;
  };
  const Case cases[] = {{{5, 6, 70, 8}, 2}, {{1, 2, 3, 4, 5}, 4}};
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      Clocked h;
      auto restore = std::make_shared<ListRestore>(ListRestore{ScrollState::create()});
      restore_list_scroll(restore, orv_reactive::Scope::current(), [&] { return c.keys; }, h.root,
                          70, 7);
      EXPECT_EQ(restore->phase, ListRestore::Scheduled) << "waits one turn";
      h.backend->advance_ms(0);
      EXPECT_EQ(restore->phase, ListRestore::Restored);
      EXPECT_EQ(restore->pending_row, c.restored);
    });
  }
}

TEST(ScrollPiece, AnUnorderedZoomRangeIsAProgrammingError) {
  on_fresh_thread([] {
    PieceHarness h;
    auto zoom = Signal<double>::create(1.0);
    h.build(zoomable(zoom, {3, 1}));
    EXPECT_THROW(PieceHarness::write(zoom, 2.0), orv::Panic);
  });
}

}  // namespace
}  // namespace orv_pieces::containers

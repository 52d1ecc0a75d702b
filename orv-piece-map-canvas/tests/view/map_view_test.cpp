// The view's record: its first state, what reset clears and keeps, the
// error report, the tile lookup, and results arriving after disposal.

#include "orv/piece_map_canvas/view/map_view.hpp"

#include <gtest/gtest.h>

#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::MapStatus;
using orv_pieces::testing::on_fresh_thread;
using testing::MapFiles;
using testing::ViewHarness;

// No load and no frame has run here, so these are the values the record is built with. Later tests
// lean on them: the resolution starts at 2.0 and the generation at 0.
TEST(MapView, ANewViewHasNothingYet) {
  on_fresh_thread([] {
    ViewHarness h;
    const auto& options = h.view->options;
    EXPECT_EQ(options.pending_tiles.get_untracked(), 0u);
    EXPECT_EQ(options.stats.get_untracked(), Stats{});
    EXPECT_EQ(options.language.get_untracked(), std::nullopt);
    EXPECT_EQ(h.view->generation, 0u);
    EXPECT_TRUE(h.view->alive);
    const auto in = h.view->inner.borrow();
    EXPECT_EQ(in->style, nullptr);
    EXPECT_EQ(in->frame_count, 0u);
    EXPECT_EQ(in->resolution, 2.0);
    // With no canvas drawn yet the camera is the one for a 1 by 1 canvas, not one of size zero.
    EXPECT_EQ(h.view->camera(), orv_piece_map::camera::Camera::make(0, 0, 0, 0, 1, 1));
  });
}

// The check for "de" in between matters: the language starts as none, so without it a setter that
// did nothing would pass.
TEST(MapView, LanguageTextThenNoneLeavesNone) {
  on_fresh_thread([] {
    ViewHarness h;
    h.view->options.set_language("de");
    EXPECT_EQ(h.view->options.language.get_untracked(), "de");
    h.view->options.set_language(std::nullopt);
    EXPECT_EQ(h.view->options.language.get_untracked(), std::nullopt);
  });
}

TEST(MapView, ResetClearsContentAndKeepsTheFallbackDensity) {
  on_fresh_thread([] {
    ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    h.request_all(0);
    ASSERT_TRUE(h.settle_tiles());
    {
      // The block ends the mutable borrow before `report_error` and `reset` run on the same
      // record.
      auto in = h.view->inner.borrow_mut();
      // The value differs from the initial 2.0, so the check after the reset can tell a density
      // that was kept from one set back to its start.
      in->resolution = 1.0;
      in->label_job_tiles = 5;
      in->raster_queue.push_back({});
    }
    h.view->report_error("source x", "broken");
    // Read after the error report, so that a repaint asked for by the report cannot pass for the
    // one the reset must ask for.
    const std::uint64_t repaints = h.view->repaint.counter().get_untracked();

    h.view->reset();
    EXPECT_EQ(h.status(), MapStatus::loading()) << "even after Failed";
    EXPECT_EQ(h.map.attribution.get_untracked(), "");
    EXPECT_TRUE(h.view->attribution_entries.get_untracked().empty());
    // The generation starts at 0, so the steps up to and including this reset have raised it
    // twice.
    EXPECT_EQ(h.view->generation, 2u);
    EXPECT_GT(h.view->repaint.counter().get_untracked(), repaints);
    const auto in = h.view->inner.borrow();
    EXPECT_TRUE(in->tiles.empty() && in->sources.empty() && in->raster_queue.empty() && in->rasters.empty());
    EXPECT_EQ(in->style, nullptr);
    EXPECT_EQ(in->sprite, nullptr);
    EXPECT_EQ(in->label_job_tiles, 0u);
    EXPECT_EQ(in->resolution, 1.0);
  });
}

// The tiles the last frame placed belong to the style they were drawn
// with: a tap between a reload and the next frame finds none of them, even
// once the new style is in.
TEST(MapView, ATapBeforeTheFirstFrameOfAReloadedStyleFindsNoOldTiles) {
  on_fresh_thread([] {
    ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    h.map.zoom.set(1);
    orv_spec::DrawList list;
    // The first frame runs before the tiles have settled and the second after, so the second is
    // the one that can place loaded tiles for the taps below.
    MapView::draw_frame(h.view, list, 512, 384);
    ASSERT_TRUE(h.settle_tiles());
    MapView::draw_frame(h.view, list, 512, 384);
    // A point where the placed tiles answer features.
    std::optional<std::pair<double, double>> hit;
    // The search walks the canvas in 8 px steps, at most 48 rows of 64 points, and both loops end
    // at the first point that answers a feature.
    for (double y = 0; y < 384 && !hit; y += 8)
      for (double x = 0; x < 512 && !hit; x += 8) {
        h.view->tap_at(x, y);
        if (!h.view->options.tapped_features.get_untracked().empty()) hit = std::pair{x, y};
      }
    ASSERT_TRUE(hit);
    // Held here because the reset empties the record's own handle. Putting the same style back
    // means its layers would still match the old tiles, so an empty answer can only come from the
    // tiles being gone.
    const auto style = h.view->inner.borrow()->style;
    h.view->reset();
    // The style task's result, here before any frame has run.
    h.view->inner.borrow_mut()->style = style;
    h.view->tap_at(hit->first, hit->second);
    EXPECT_TRUE(h.view->options.tapped_features.get_untracked().empty());
    EXPECT_TRUE(h.view->inner.borrow()->placed_tiles.empty());
  });
}

// The status joins source and message with a colon, and the log line carries the same text behind
// a prefix of its own. The capture is set up before the report so that the line falls into it.
TEST(MapView, ErrorsAreLoggedAndShown) {
  on_fresh_thread([] {
    ViewHarness h;
    orv::testing::LogCapture log;
    h.view->report_error("style", "request failed: request timed out");
    EXPECT_EQ(h.status(), MapStatus::failed("style: request failed: request timed out"));
    EXPECT_EQ(log.lines(), (std::vector<orv::testing::CapturedLine>{
                               {orv::log::warn, std::string(kLogTarget),
                                "orv-piece-map: style: request failed: request timed out"}}));
  });
}

// The lookup is asked about each outcome in turn: a loaded slot, a pending one, a failed one, and
// a key with no slot at all. The last three look the same to the caller, a null tile.
TEST(MapView, OnlyLoadedSlotsAnswerTheLookup) {
  on_fresh_thread([] {
    ViewHarness h;
    const auto tile = std::make_shared<const orv_piece_map::render::DecodedTile>(TileId{1, 0, 0},
                                                                  std::vector<orv_piece_map::mvt::TileLayer>{});
    {
      auto in = h.view->inner.borrow_mut();
      in->tiles[{"s", {1, 0, 0}}] = TileSlot::loaded(tile);
      in->tiles[{"s", {1, 1, 0}}] = TileSlot::pending();
      in->tiles[{"s", {1, 0, 1}}] = TileSlot::failed();
    }
    EXPECT_EQ(h.view->loaded_tile("s", {1, 0, 0}), tile);
    EXPECT_EQ(h.view->loaded_tile("s", {1, 1, 0}), nullptr);
    EXPECT_EQ(h.view->loaded_tile("s", {1, 0, 1}), nullptr);
    EXPECT_EQ(h.view->loaded_tile("s", {1, 1, 1}), nullptr);
    h.view->inner.borrow_mut()->tiles.clear();  // nothing Pending is left for the harness to wait on
  });
}

// Only the flag is cleared and the scope is left alone, so the style's task runs to its end and
// has to notice for itself that the view is gone. The status staying at loading shows that neither
// a result nor an error was written.
TEST(MapView, ResultsAfterDisposalAreDropped) {
  on_fresh_thread([] {
    ViewHarness h;
    MapFiles::write(h.net);
    h.load(std::string(MapFiles::kStyle));
    h.view->alive = false;  // the piece went away while the style was fetched
    ASSERT_TRUE(h.settle([] { return live_map_tasks() == 0; }));
    EXPECT_EQ(h.status(), MapStatus::loading());
    EXPECT_EQ(h.view->inner.borrow()->style, nullptr);
    EXPECT_EQ(h.view->inner.borrow()->sprite, nullptr);
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

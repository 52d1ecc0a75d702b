// The frame over a loaded map: which sources are fetched at which zoom, the
// label image of an older viewport, and the raster pump and the label
// decision after a stale job; and the density fallback of raster painting.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "orv/spec/image/image_format.hpp"
#include "orv/piece_map_canvas/source/template_source.hpp"
#include "orv/piece_map_canvas/view/painting.hpp"
#include "orv/testing/log_capture.hpp"
#include "support/piece_scene.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::MapStatus;
using orv_pieces::testing::on_fresh_thread;
using testing::PieceScene;

// A source of zooms 6..14 that has no tiles.
class DeepSource : public source::TileSource {
 public:
  // These bounds leave zoom 3 below the range and zoom 16 above it, the two sides the test tries.
  std::uint8_t min_zoom() const override { return 6; }
  std::uint8_t max_zoom() const override { return 14; }
  std::optional<orv_piece_map::source::Bounds> bounds() const override { return std::nullopt; }
  std::optional<std::string> attribution() const override { return std::nullopt; }
  // The fetch ends without a tile. That is enough here, because the test reads which keys stand in
  // the tile table and not what became of them.
  Async<source::TileFetch> fetch(TileId) const override { co_return source::TileFetch(std::nullopt); }
};

// Collects the distinct tile zooms in the view's table for one source, whatever the state of the
// slots. An empty result means no tile of that source was asked for. The order follows the table,
// so tests compare the whole vector when they expect one zoom and search it when there may be
// more.
std::vector<std::uint8_t> zooms_of(const MapView& view, std::string_view source) {
  std::vector<std::uint8_t> zooms;
  for (const auto& [key, slot] : view.inner.borrow()->tiles)
    if (key.source == source && std::ranges::find(zooms, key.tile.z) == zooms.end()) zooms.push_back(key.tile.z);
  return zooms;
}

// True once the style is loaded, a label image exists and each raster has its bitmap with no
// raster job queued or running. The check for an empty raster table matters, since all_of is true
// over nothing. Tiles still on their way and a running label job are not looked at; tests that
// depend on those check them as well.
bool ready_and_painted(const MapView& view) {
  const auto in = view.inner.borrow();
  return view.options.state.status.get_untracked() == MapStatus::ready() && in->label_image && !in->rasters.empty() &&
         std::ranges::all_of(in->rasters, [](const auto& e) { return e.second.image.has_value(); }) &&
         in->raster_queue.empty() && in->raster_jobs == 0;
}

TEST(MapFrame, ASourceBelowItsMinZoomIsNeitherFetchedNorShownAndAboveItsMaxTakesTheMax) {
  on_fresh_thread([] {
    PieceScene scene(orv_piece_map::MapState::create(0, 0, 3));
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle([&] { return view->options.state.status.get_untracked() == MapStatus::ready(); }));
    // The source goes straight into the view's table, bypassing the style, once the map is ready.
    // The frames that follow then decide about it by its zoom range.
    view->inner.borrow_mut()->sources.emplace("deep", std::make_shared<DeepSource>());
    scene.frames(3);
    EXPECT_TRUE(zooms_of(*view, "deep").empty()) << "zoom 3 is below the source's 6";
    // 7.2 floors to 7, inside 6..14, so the source is asked for exactly that zoom.
    scene.map.zoom.set(7.2);
    scene.frames(3);
    EXPECT_EQ(zooms_of(*view, "deep"), std::vector<std::uint8_t>{7});
    scene.map.zoom.set(16);
    scene.frames(3);
    // Slots of zoom 7 may still be in the table from the step before, so the result is searched
    // for 14 and 16 instead of being compared as a whole.
    const auto zooms = zooms_of(*view, "deep");
    EXPECT_NE(std::ranges::find(zooms, 14), zooms.end());
    EXPECT_EQ(std::ranges::find(zooms, 16), zooms.end());
  });
}

// With a minimum of 16 over a maximum of 14 no zoom satisfies both bounds. The maximum has to win,
// or the source would be fetched at no zoom at all.
TEST(MapFrame, ASourceWithAnInvertedZoomRangeIsFetchedAtItsMaxZoom) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    source::SourceFields fields;
    fields.tiles = {"https://map.test/inverted/{z}/{x}/{y}"};
    fields.minzoom = 16;  // no maxzoom: 14
    h.view->inner.borrow_mut()->sources.emplace("inverted", source::build_template_source(h.net.client, fields).value());
    // Zoom 14 has 16384 tiles to a side, so the centre lies on the corner between tiles 8191 and
    // 8192. Files for 8190 to 8193 give two tiles on each side of it, in both directions.
    for (std::uint32_t x = 8190; x < 8194; ++x)  // around the centre at zoom 14
      for (std::uint32_t y = 8190; y < 8194; ++y)
        h.net.write(fmt::format("inverted/14/{}/{}", x, y), testing::square_tile("inverted", "x"));
    // 15 lies above the maximum of 14 and still below the declared minimum of 16, so taking the
    // minimum at its word would fetch nothing here.
    h.map.zoom.set(15);
    orv_spec::DrawList list;
    MapView::draw_frame(h.view, list, 512, 384);
    ASSERT_EQ(zooms_of(*h.view, "inverted"), std::vector<std::uint8_t>{14});
    ASSERT_TRUE(h.settle_tiles());
    for (const auto& [key, slot] : h.view->inner.borrow()->tiles)
      if (key.source == "inverted") {
        // Loaded, as opposed to Failed, shows that the requested addresses matched the files
        // written above, so zoom 14 was used in the URL as well as in the key.
        EXPECT_EQ(slot.state, TileSlot::State::Loaded) << key.tile.debug_text();
      }
  });
}

// A zoom a hair below a whole one, as an animation lands, takes the whole
// one's tiles; no zoom asks for tiles finer than 22.
TEST(MapFrame, TheTileZoomIsTheZoomFloorWithItsToleranceUpTo22) {
  // Its range reaches past each zoom in the table below, so the source's own limits play no part
  // in the result.
  class WideSource : public source::TileSource {
   public:
    std::uint8_t min_zoom() const override { return 0; }
    std::uint8_t max_zoom() const override { return 24; }
    std::optional<orv_piece_map::source::Bounds> bounds() const override { return std::nullopt; }
    std::optional<std::string> attribution() const override { return std::nullopt; }
    Async<source::TileFetch> fetch(TileId) const override { co_return source::TileFetch(std::nullopt); }
  };
  // 2.9995 is 0.0005 short of 3 and counts as 3, while 2.998 is 0.002 short and stays at 2. The
  // tolerance therefore has to lie between those two distances.
  const std::pair<double, std::uint8_t> cases[] = {{2.9995, 3}, {2.998, 2}, {7.0, 7}, {22.5, 22}};
  on_fresh_thread([&] {
    testing::ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    for (const auto& [zoom, tile_zoom] : cases) {
      // Each case has a source name of its own. As zooms_of filters by name, slots left by an
      // earlier case cannot mix into this one.
      const std::string name = fmt::format("wide {}", zoom);
      h.view->inner.borrow_mut()->sources.emplace(name, std::make_shared<WideSource>());
      h.map.zoom.set(zoom);
      orv_spec::DrawList list;
      MapView::draw_frame(h.view, list, 512, 384);
      EXPECT_EQ(zooms_of(*h.view, name), std::vector<std::uint8_t>{tile_zoom}) << zoom;
      // Removed again so that the draws of later cases do not ask for tiles of this source too.
      h.view->inner.borrow_mut()->sources.erase(name);
    }
  });
}

TEST(MapFrame, AStaleLabelImageIsDrawnIntoTheViewportItWasPaintedFor) {
  on_fresh_thread([] {
    PieceScene scene;
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle([&] { return ready_and_painted(*view); }));
    std::uint64_t label_id = 0;
    {
      // Changing the camera stored with the image, and not the view itself, makes the image look
      // as if it had been painted for a viewport of 400 by 300.
      auto in = view->inner.borrow_mut();
      in->label_camera.width = 400;
      in->label_camera.height = 300;
      in->label_job_running = true;  // keeps the old image on screen
      label_id = in->label_image->id();
    }
    view->repaint.notify();
    scene.run_posted();
    const auto& items = scene.items();
    // The frame may draw other images too, such as the rasters, so the label is found by the id of
    // its bitmap.
    const auto label = std::ranges::find_if(items, [&](const orv_spec::DrawItem& item) {
      const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value);
      return image && image->image_id == label_id;
    });
    ASSERT_NE(label, items.end());
    // The destination has to be the size the image was painted for. Stretching it to the present
    // viewport would move each label off its place.
    EXPECT_EQ(std::get<orv_spec::DrawItem::Image>(label->value).destination, (orv_geometry::Rect{0, 0, 400, 300}));
    // No job stands behind the flag, so the test lowers it itself.
    view->inner.borrow_mut()->label_job_running = false;
  });
}

// Going from 179.99 to -179.99 is a step of 0.02 degrees east, but subtracting the two longitudes
// gives -359.98, nearly a whole world of 2048 px at zoom 2. The shift of the old image has to use
// the short way round.
TEST(MapFrame, ALabelImageStaysOnItsPlacesWhenTheCameraCrossesTheAntimeridian) {
  on_fresh_thread([] {
    PieceScene scene(orv_piece_map::MapState::create(179.99, 0, 2));
    const auto view = scene.view();
    // Settled once nothing more can arrive: a late tile or sprite sheet
    // would rightly make the labels stale.
    ASSERT_TRUE(scene.settle([&] {
      if (!ready_and_painted(*view) || view->options.pending_tiles.get_untracked() != 0) return false;
      const auto in = view->inner.borrow();
      return in->sprite && !in->label_job_running && in->label_content == in->content_generation;
    }));
    // Kept to tell at the end whether another label job has started since.
    const std::uint64_t painted_frame = view->inner.borrow()->label_job_frame;
    view->inner.borrow_mut()->label_job_running = true;  // keeps the old image on screen
    scene.map.center.set({-179.99, 0});  // 0.02 degrees east: 0.11 px at zoom 2
    scene.run_posted();
    const auto& items = scene.items();
    const std::uint64_t label_id = view->inner.borrow()->label_image->id();
    const auto label = std::ranges::find_if(items, [&](const orv_spec::DrawItem& item) {
      const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value);
      return image && image->image_id == label_id;
    });
    ASSERT_NE(label, items.end());
    // The item before the label is read next, so the label must not be the first one.
    ASSERT_NE(label, items.begin());
    // The shift is expected as a transform directly in front of the image it applies to.
    const auto* moved = std::get_if<orv_spec::DrawItem::Transform>(&std::prev(label)->value);
    ASSERT_NE(moved, nullptr);
    // The world is 512 * 4 = 2048 px wide at zoom 2, so 0.02 degrees come to about 0.114 px. The
    // sign is negative because the picture moves left when the camera moves east.
    EXPECT_NEAR(moved->matrix.e, -0.02 / 360 * 512 * 4, 1e-6) << "not a world away";
    EXPECT_NEAR(moved->matrix.f, 0, 1e-6);
    view->inner.borrow_mut()->label_job_running = false;
    // With the flag down a stale image would get its new job within these ten frames, as the sixth
    // draw after the last job starts one. An unchanged job frame means the shift counts as no
    // staleness.
    scene.frames(10);
    EXPECT_EQ(view->inner.borrow()->label_job_frame, painted_frame) << "the labels are still current";
  });
}

// The text of a painted label image, with where it was drawn.
std::optional<orv_spec::DrawItem::Text> painted_label(const testing::ViewHarness& h, std::string_view text) {
  const auto in = h.view->inner.borrow();
  if (!in->label_image) return std::nullopt;
  // The test backend keeps the items each bitmap was rendered from under the id of the bitmap, so
  // a label's text and position can be read back without looking at pixels.
  const auto items = h.pieces.backend->rendered_items.find(in->label_image->id());
  if (items == h.pieces.backend->rendered_items.end()) return std::nullopt;
  for (const orv_spec::DrawItem& item : items->second)
    if (const auto* drawn = std::get_if<orv_spec::DrawItem::Text>(&item.value); drawn && drawn->text == text)
      return *drawn;
  return std::nullopt;
}

TEST(MapFrame, LabelsAreLaidOutWithTheBackendsTextMeasurement) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    testing::MapFiles::write(h.net);
    std::string style = testing::MapFiles::style();
    // The new layer goes in front of the last closing bracket of the style, so this needs the
    // layer list to be the last array in the fixture.
    style.insert(style.rfind(']'), R"(, {"id": "names", "type": "symbol", "source": "roads", "source-layer": "roads-a",
        "layout": {"text-field": "Road", "text-anchor": "left"}})");
    h.net.write("labels.json", style);
    int measured = 0;
    // The width is 200 whatever the size, so the expected offset of 200 / 2 = 100 follows from
    // this measurement and not from an estimate made from the font size. Other texts get no
    // answer.
    h.pieces.backend->text_measurer = [&](std::string_view text, double size) -> std::optional<orv_spec::TextMetrics> {
      if (text != "Road") return std::nullopt;
      ++measured;
      return orv_spec::TextMetrics{.layout_width = 200, .layout_height = size * 1.2};
    };
    h.map.zoom.set(2);
    h.load("https://map.test/labels.json");
    ASSERT_TRUE(h.settle([&] { return h.status() == MapStatus::ready(); }));
    // Each round draws a frame, because it is a draw that decides whether a label job starts. The
    // list itself is thrown away; the text is looked up in the finished bitmap.
    ASSERT_TRUE(h.settle([&] {
      orv_spec::DrawList list;
      MapView::draw_frame(h.view, list, 512, 384);
      return painted_label(h, "Road").has_value();
    }));
    EXPECT_GT(measured, 0);
    // Anchored by its left edge: the block is shifted by half its measured width.
    EXPECT_EQ(painted_label(h, "Road")->x, 100);
  });
}

// The number of tiles must not follow the viewport without limit, or one absurd size would fill
// the table and start a fetch for each tile.
TEST(MapFrame, AHugeViewportAsksForABoundedNumberOfTiles) {
  struct Case {
    double width, height, zoom;
  };
  // The first case is extreme in one direction only. In the second, width times height overflows a
  // double to infinity. In the third, the whole world of zoom 10 is in view, 1024 * 1024 =
  // 1,048,576 tiles, far above the cap.
  for (const Case& c : {Case{1e12, 384, 0}, Case{1e308, 1e308, 3}, Case{1e9, 1e9, 10}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at zoom " << c.zoom);
    on_fresh_thread([&] {
      testing::ViewHarness h;
      ASSERT_TRUE(h.load_test_map());
      h.map.zoom.set(c.zoom);
      orv_spec::DrawList list;
      MapView::draw_frame(h.view, list, c.width, c.height);
      // One cover may hold 4096 tiles, and with two sources that allows 8192 slots.
      EXPECT_LE(h.slots(), 2u * 4096) << "at most one capped cover per source";
    });
  }
}

TEST(MapFrame, AFullTileCacheDropsTheTilesFarthestInZoomFirstAndKeepsPendingOnes) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    {
      auto in = h.view->inner.borrow_mut();
      // Seen from zoom 10 the two groups are 8 and 2 zooms away. Together with the pending slot
      // they make 301 entries, more than the 256 the cache holds, so the draw below has to evict.
      for (std::uint32_t i = 0; i < 150; ++i) {
        // The rows run up to 37 although zoom 2 has four. These slots are just table entries, and
        // what counts is that the 150 keys differ.
        in->tiles[{"other", {2, i % 4, i / 4}}] = TileSlot::failed();
        in->tiles[{"other", {8, i, 0}}] = TileSlot::failed();
      }
      // Ten zooms away, this slot would be the first to go if distance alone decided.
      in->tiles[{"other", {0, 0, 0}}] = TileSlot::pending();
    }
    h.map.zoom.set(10);
    orv_spec::DrawList list;
    MapView::draw_frame(h.view, list, 512, 384);
    std::size_t far = 0, near = 0;
    bool pending = false;
    {
      const auto in = h.view->inner.borrow();
      // Eviction stops as soon as the bound is met and does not clear more than it must.
      EXPECT_EQ(in->tiles.size(), 256u);
      for (const auto& [key, slot] : in->tiles) {
        if (key.source != "other") continue;
        far += key.tile.z == 2;
        near += key.tile.z == 8;
        pending = pending || key.tile.z == 0;
      }
    }
    // The 150 near slots and the pending one leave room for at most 256 - 151 = 105 of the far
    // ones.
    EXPECT_EQ(near, 150u);
    EXPECT_LT(far, 150u);
    EXPECT_TRUE(pending) << "a pending tile is never evicted";
  });
}

// While the tiles of the current zoom are loading, their loaded ancestors are drawn in their
// place. Eviction has to count those as in use, or the map would lose the picture it is showing.
TEST(MapFrame, AFullTileCacheKeepsTheAncestorsStandingInForPendingTiles) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    h.request_all(1);
    ASSERT_TRUE(h.settle_tiles());
    {
      auto in = h.view->inner.borrow_mut();
      // These slots are at the very zoom the view is about to use, while the loaded tiles are one
      // zoom away. By distance alone the loaded ones would be dropped first, and 300 entries
      // exceed the bound of 256.
      for (std::uint32_t i = 0; i < 300; ++i) in->tiles[{"other", {2, i, 0}}] = TileSlot::failed();
    }
    // 2.5 floors to tile zoom 2. None of those tiles has arrived at the first draw, so the zoom 1
    // tiles stand in.
    h.map.zoom.set(2.5);
    orv_spec::DrawList list;
    MapView::draw_frame(h.view, list, 512, 384);
    const auto in = h.view->inner.borrow();
    ASSERT_FALSE(in->placed_tiles.empty());
    for (const auto& placed : in->placed_tiles) {
      const TileId id = placed.tile->id();
      EXPECT_EQ(id.z, 1) << "the tiles of zoom 2 are still on their way";
      // Being drawn is not enough: the key must still be in the table, or the next frame would
      // have nothing to draw in its place.
      EXPECT_TRUE(in->tiles.contains({placed.source, id})) << id.debug_text() << " is drawn and was evicted";
    }
  });
}

// A decoded tile whose point buffer takes `mib` MiB, reserved and never
// written, so it costs address space only.
SharedTile heavy_tile(TileId id, std::size_t mib) {
  auto storage = std::make_shared<orv_piece_map::mvt::LayerStorage>();
  // Shifting by 20 turns MiB into bytes, so 16 becomes 16,777,216, and the division gives the
  // number of points that fit. The weight lies in the capacity, as the vector stays empty; a
  // tile's byte count must include reserved space for this to work.
  storage->points.reserve((mib << 20) / sizeof(orv_piece_map::mvt::TilePoint));
  std::vector<orv_piece_map::mvt::TileLayer> layers(1);
  layers[0].name = "heavy";
  layers[0].storage = std::move(storage);
  return std::make_shared<const orv_piece_map::render::DecodedTile>(id, std::move(layers));
}

// Adds up the size of the decoded tiles in the table. Slots without a tile, such as pending or
// failed ones, add nothing.
std::size_t cached_bytes(const MapView& view) {
  std::size_t bytes = 0;
  for (const auto& [key, slot] : view.inner.borrow()->tiles)
    if (slot.tile) bytes += slot.tile->bytes();
  return bytes;
}

TEST(MapFrame, HeavyTilesAreEvictedFarthestInZoomFirstUntilTheCacheFitsItsBytesKeepingTheTileInView) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    h.map.zoom.set(10);
    orv_spec::DrawList list;
    MapView::draw_frame(h.view, list, 512, 384);
    ASSERT_TRUE(h.settle_tiles());
    // The first draw asked for the tiles; this one places those that have arrived, which fills
    // placed_tiles for the lookup below.
    MapView::draw_frame(h.view, list, 512, 384);
    TileKey in_view;
    {
      auto in = h.view->inner.borrow_mut();
      ASSERT_FALSE(in->placed_tiles.empty());
      in_view = {in->placed_tiles.front().source, in->placed_tiles.front().tile->id()};
      // The tile in view is swapped for the heaviest one of all, 64 MiB. Choosing victims by size
      // would take it first.
      in->tiles[in_view] = TileSlot::loaded(heavy_tile(in_view.tile, 64));
      // Ten tiles of 16 MiB in each group and the 64 MiB in view make 384 MiB against a limit of
      // 256. There are few slots, so it is the byte limit that forces the eviction and not the
      // limit on their number.
      for (std::uint32_t i = 0; i < 10; ++i) {
        in->tiles[{"other", {2, i % 4, i / 4}}] = TileSlot::loaded(heavy_tile({2, i % 4, i / 4}, 16));
        in->tiles[{"other", {8, i, 0}}] = TileSlot::loaded(heavy_tile({8, i, 0}, 16));
      }
    }
    ASSERT_GT(cached_bytes(*h.view), std::size_t{256} << 20);
    MapView::draw_frame(h.view, list, 512, 384);
    EXPECT_LE(cached_bytes(*h.view), std::size_t{256} << 20);
    std::size_t far = 0, near = 0;
    {
      const auto in = h.view->inner.borrow();
      for (const auto& [key, slot] : in->tiles) {
        if (key.source != "other") continue;
        far += key.tile.z == 2;
        near += key.tile.z == 8;
      }
      const auto kept = in->tiles.find(in_view);
      ASSERT_NE(kept, in->tiles.end()) << "the tile in view is never evicted";
      // The name shows that the slot still holds the tile put there, and not one dropped and
      // fetched again.
      EXPECT_EQ(kept->second.tile->layers().front().name, "heavy");
    }
    // The near group and the tile in view take 160 + 64 = 224 MiB, which leaves at most 32 MiB, or
    // two tiles, for the far group.
    EXPECT_LT(far, 10u);
    EXPECT_EQ(near, 10u) << "the tiles nearest in zoom go last";
  });
}

TEST(MapFrame, PanningOverAStalledNetworkCancelsTheFetchesOfTilesLongOutOfView) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    h.load(R"({"version": 8, "layers": [], "sources": {"deep": {"type": "vector", "maxzoom": 14,
               "tiles": ["https://map.test/deep/{z}/{x}/{y}.pbf"]}}})");
    ASSERT_TRUE(h.settle([&] { return h.status() == MapStatus::ready(); }));
    // From here on requests hang, so a slot leaves the pending state only if the view lets it go.
    h.net.network->set_stalled(true);
    h.map.zoom.set(10);
    std::size_t wanted = 0;
    // Two and a half tiles east per frame, round the world.
    for (int step = 0; step < 400; ++step) {
      // A tile of zoom 10 spans 360 / 1024 = 0.35 degrees, so a step of 0.9 lands on columns not
      // yet asked for. Over 400 steps the slots would far exceed the bound if none were released.
      h.map.center.set({-180 + step * 0.9, 0});
      orv_spec::DrawList list;
      MapView::draw_frame(h.view, list, 512, 384);
      // The largest cover of any step is allowed on top of the 256, since tiles in view are kept
      // even when the cache is full.
      wanted = std::max(wanted, h.view->camera().tile_cover(10).size());
    }
    EXPECT_LE(h.slots(), 256 + wanted) << "the cache keeps its bound while every fetch hangs";
    // The published counter must go down for a cancelled fetch just as for a finished one, or the
    // map would seem to be loading for ever.
    EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), h.count(TileSlot::State::Pending));
    // Dropping the slot alone would leave its task waiting on the network, so the tasks are
    // counted separately from the slots.
    EXPECT_LE(live_map_tasks(), 256 + wanted) << "the fetches let go were cancelled";
    // The tiles in view are still fetched, and the count returns to 0.
    h.net.network->set_stalled(false);
    ASSERT_TRUE(h.settle_tiles());
    EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), 0u);
  });
}

// Draws one frame and discards the list. Callers want what a frame does to the view: asking for
// tiles, evicting them and starting paint jobs.
void draw_512_by_384(testing::ViewHarness& h) {
  orv_spec::DrawList list;
  MapView::draw_frame(h.view, list, 512, 384);
}

// Draws until the labels are painted, with no label job or tile pending.
bool settle_labels(testing::ViewHarness& h) {
  // The borrow is taken after the draw and ends with the lambda, so it is not held while the next
  // frame or a finishing job changes the view.
  return h.settle([&] {
    draw_512_by_384(h);
    const auto in = h.view->inner.borrow();
    return in->label_image && !in->label_job_running && h.count(TileSlot::State::Pending) == 0;
  });
}

// Repainting labels is spaced out by counting draws since the last job, so a moving camera does
// not start one on each frame.
TEST(MapFrame, AStaleLabelImageIsRepaintedAtTheSixthDrawAfterTheLastJob) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    const auto draw = [&] { draw_512_by_384(h); };
    ASSERT_TRUE(settle_labels(h));
    draw();  // the tiles placed now are those of the last job
    std::uint64_t last_job = 0;
    {
      auto in = h.view->inner.borrow_mut();
      ASSERT_FALSE(in->label_job_running);
      in->label_camera.zoom += 1;  // stale from now on
      // Setting the job frame to the present count restarts the spacing here. With a count of 100,
      // draws 101 to 105 must wait and draw 106 starts the job.
      in->label_job_frame = last_job = in->frame_count;
    }
    for (int i = 1; i <= 5; ++i) {
      draw();
      const auto in = h.view->inner.borrow();
      EXPECT_EQ(in->label_job_frame, last_job) << "no job at draw " << i;
      // The tick matters when nothing else changes: without it no further draw would come and the
      // stale labels would stay.
      EXPECT_TRUE(in->label_tick.has_value()) << "a tick asks for the next decision";
    }
    draw();
    const auto in = h.view->inner.borrow();
    EXPECT_EQ(in->label_job_frame, last_job + 6) << "the sixth draw starts a job";
  });
}

// A label image turned by up to half a degree, or zoomed by up to a
// hundredth, still matches the camera: no job repaints it.
TEST(MapFrame, ALabelImageWithinItsTolerancesNeedsNoRepaint) {
  on_fresh_thread([] {
    testing::ViewHarness h;
    ASSERT_TRUE(h.load_test_map());
    const auto draw = [&] { draw_512_by_384(h); };
    ASSERT_TRUE(settle_labels(h));
    draw();
    // A copy, from which each case starts again, so the offsets of one case do not add to those of
    // the next.
    const auto painted = h.view->inner.borrow()->label_camera;
    struct Case {
      double turn, zoom;
      bool current;
    };
    // The stale case comes last: the job it starts would disturb the rest.
    for (const Case& c : {Case{0.4, 0, true}, Case{-0.4, 0.009, true}, Case{0.6, 0, false}}) {
      std::uint64_t last_job = 0;
      {
        auto in = h.view->inner.borrow_mut();
        in->label_camera = painted;
        in->label_camera.bearing += c.turn;
        in->label_camera.zoom += c.zoom;
        in->label_job_frame = last_job = in->frame_count;
      }
      // Six draws are what a stale image needs to get its job, so fewer would prove nothing for
      // the current ones.
      for (int i = 0; i < 6; ++i) draw();
      EXPECT_EQ(h.view->inner.borrow()->label_job_frame == last_job, c.current) << c.turn << ", " << c.zoom;
    }
  });
}

TEST(MapFrame, AViewTooLargeForLabelsAt2xGetsThemAtTheLargestDensityThatFitsAndSettles) {
  struct Case {
    double width, height, density;  // 0: below 2, as large as fits
  };
  // At 2x, 4000 x 4000 is 64,000,000 pixels, which the backends still
  // decode; 4096 x 4096 is a bitmap they could render but not decode.
  for (const Case& c : {Case{512, 384, 2}, Case{4000, 4000, 2}, Case{4096, 4096, 0}, Case{5000, 4000, 0},
                        Case{20000, 300, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    on_fresh_thread([&] {
      orv::testing::LogCapture log;
      testing::ViewHarness h;
      ASSERT_TRUE(h.load_test_map());
      const auto draw = [&] {
        orv_spec::DrawList list;
        MapView::draw_frame(h.view, list, c.width, c.height);
      };
      ASSERT_TRUE(h.settle([&] {
        draw();
        const auto in = h.view->inner.borrow();
        return in->label_image && !in->label_job_running && in->label_content == in->content_generation &&
               h.count(TileSlot::State::Pending) == 0;
      })) << "the labels are painted";
      const std::uint64_t last_job = h.view->inner.borrow()->label_job_frame;
      // Twenty draws are well past the spacing of six, so a reduced density mistaken for staleness
      // would show up as a new job.
      for (int i = 0; i < 20; ++i) draw();
      const auto in = h.view->inner.borrow();
      EXPECT_EQ(in->label_job_frame, last_job) << "current labels start no job";
      const auto& info = in->label_image->info();
      if (c.density == 2) {
        EXPECT_EQ(info.scale, 2);
      } else {
        EXPECT_LT(info.scale, 2);
        // The density has to be close to the strictest of the three limits: 2x, the longest side
        // and the pixel count. The one percent leaves room for rounding to whole pixels.
        EXPECT_GT(info.scale, 0.99 * std::min({2.0, 16384 / c.width, std::sqrt(64000000 / c.width / c.height)}));
      }
      EXPECT_LE(info.pixel_width, orv_spec::kMaxImageSide);
      EXPECT_LE(std::uint64_t{info.pixel_width} * info.pixel_height, orv_spec::kMaxImagePixels);
      // A failed label painting logs a line with this prefix. Finding none means the density was
      // chosen to fit beforehand, not reached by failed attempts.
      for (const std::string& line : log.messages()) EXPECT_FALSE(line.starts_with("orv-piece-map: labels: ")) << line;
    });
  }
}

// Whether every raster the view keeps draws its water square with the
// "pin" pattern of the sprite sheet.
bool rasters_show_the_pattern(const PieceScene& scene) {
  // The pattern counts as drawn when the items behind a raster's bitmap include the sprite sheet
  // by its image id. Without a sheet or without rasters the answer is false, so an empty table
  // does not pass.
  const auto in = scene.view()->inner.borrow();
  if (!in->sprite || !in->sprite->image || in->rasters.empty()) return false;
  const std::uint64_t sheet = in->sprite->image->id();
  return std::ranges::all_of(in->rasters, [&](const auto& entry) {
    if (!entry.second.image) return false;
    const auto items = scene.pieces.backend->rendered_items.find(entry.second.image->id());
    return items != scene.pieces.backend->rendered_items.end() &&
           std::ranges::any_of(items->second, [&](const orv_spec::DrawItem& item) {
             const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value);
             return image && image->image_id == sheet;
           });
  });
}

TEST(MapFrame, RastersPaintedBeforeTheSpriteSheetArrivedArePaintedAgainWithItsPatterns) {
  on_fresh_thread([] {
    PieceScene scene;
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle([&] { return ready_and_painted(*view); }));
    // The same map with its water patterned, and a sprite sheet that
    // answers long after the tiles have been painted.
    std::string style = testing::MapFiles::style();
    const std::string water = R"("filter": ["==", ["get", "kind"], "a"])";
    // Both replacements rely on the exact text of the fixture. If that text changes, find returns
    // npos and replace throws, so the test cannot go on with an unpatterned map.
    style.replace(style.find(water), water.size(), water + R"(, "paint": {"fill-pattern": "pin"})");
    const std::string sprite = R"("sprite": "https://map.test/sprite")";
    style.replace(style.find(sprite), sprite.size(), R"("sprite": "https://slow.test/sprite")");
    scene.net.write("patterned.json", style);
    const auto file = [&](const char* name) {
      std::ifstream in(scene.net.dir / name, std::ios::binary);
      return orv_part_http::client::Bytes(std::istreambuf_iterator<char>(in), {});
    };
    scene.net.network->add_route(
        [](std::string_view, std::string_view url) { return url.starts_with("https://slow.test/"); },
        [index = file("sprite@2x.json"), sheet = file("sprite@2x.png")](const auto& request)
            -> std::expected<orv_part_http::simulation::SimResponse, orv_part_http::client::HttpError> {
          if (request.url.ends_with("@2x.json")) return orv_part_http::simulation::SimResponse{.body = {index}};
          return orv_part_http::simulation::SimResponse{.body = {sheet}, .extra_delay = std::chrono::seconds(20)};
        });
    view->reset();
    view->load_style("https://map.test/patterned.json", std::nullopt);
    ASSERT_TRUE(scene.settle([&] { return ready_and_painted(*view) && view->inner.borrow()->sprite; }));
    // At this point the sprite's index is known and its image is not, the state in which a raster
    // is painted without its pattern and has to be marked for another painting.
    ASSERT_FALSE(view->inner.borrow()->sprite->image) << "the rasters were painted before the sheet arrived";
    EXPECT_TRUE(scene.settle([&] { return ready_and_painted(*view) && rasters_show_the_pattern(scene); }))
        << "the patterned water never appears";
  });
}

TEST(MapFrame, ARasterJobEndingAfterAResetStillStartsTheNextQueuedRaster) {
  on_fresh_thread([] {
    PieceScene scene;
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle([&] { return ready_and_painted(*view); }));
    RasterRequest queued;
    SharedStyle style;
    {
      auto in = view->inner.borrow_mut();
      style = in->style;
      queued.raster = {1, 0, 0};
      // The queued raster needs something to paint, so it borrows the first loaded tile of the
      // map.
      for (const auto& [key, slot] : in->tiles)
        if (slot.state == TileSlot::State::Loaded) {
          queued.tiles = {{key.source, slot.tile}};
          break;
        }
      // The counter stands for the job spawned below, which has to give its place back when it
      // ends. The queue is filled by hand and nothing here starts it.
      in->raster_jobs = 1;  // the stale job below
      in->raster_queue = {queued};
    }
    // The job receives the old generation while the view moves on to the next, which is how a
    // reset makes running work stale.
    const std::uint64_t stale = view->generation++;
    spawn_map_task(raster_paint_task(view, {0, 0, 0}, queued.tiles, style, nullptr, 2.0, stale));
    // The queued raster can appear only if the stale job, though its own result is dropped, still
    // lowers the counter and runs the pump.
    ASSERT_TRUE(scene.settle([&] { return view->inner.borrow()->rasters.contains(queued.raster); }))
        << "the pump ran after the stale job";
  });
}

TEST(MapFrame, ALabelJobEndingAfterAResetStillLetsTheNextLabelJobStart) {
  on_fresh_thread([] {
    PieceScene scene;
    const auto view = scene.view();
    ASSERT_TRUE(scene.settle_painted());
    ASSERT_TRUE(scene.settle([&] {  // nothing left that would draw again
      const auto in = view->inner.borrow();
      return in->label_content == in->content_generation && !in->label_tick && !in->pump_tick;
    }));
    LabelJob stale_job;
    std::uint64_t last_job = 0;
    {
      auto in = view->inner.borrow_mut();
      in->label_job_running = true;  // the stale job below
      in->label_camera.zoom += 1;    // the labels want repainting
      // The job gets the same changed camera, so it differs from a regular one in its generation
      // alone.
      stale_job.camera = in->label_camera;
      last_job = in->label_job_frame;
    }
    view->repaint.notify();
    // This frame finds the labels stale but a job running, so it starts none. It leaves the next
    // start to the end of that job.
    scene.run_posted();  // a frame that waits for the running job
    const std::uint64_t stale = view->generation++;
    spawn_map_task(label_paint_task(view, std::move(stale_job), stale));
    ASSERT_TRUE(scene.settle([&] { return !view->inner.borrow()->label_job_running; })) << "the stale job ended";
    // The test asks for no further frame, so the end of the stale job has to lead to the one that
    // starts its successor.
    ASSERT_TRUE(scene.settle([&] { return view->inner.borrow()->label_job_frame > last_job; }))
        << "a label job started after the stale one ended";
  });
}

// A label or raster bitmap painted for the style before a reset comes
// after it: the map keeps the bitmap it shows, and no camera or drawing of
// the old style comes with the stale one.
TEST(MapFrame, ABitmapPaintedBeforeAResetNeverReplacesTheOneShown) {
  for (const bool label : {true, false}) {
    SCOPED_TRACE(label ? "label" : "raster");
    on_fresh_thread([&] {
      PieceScene scene;
      const auto view = scene.view();
      ASSERT_TRUE(scene.settle([&] { return ready_and_painted(*view); }));
      ASSERT_TRUE(scene.settle([&] {  // nothing left that would draw again
        const auto in = view->inner.borrow();
        return in->label_content == in->content_generation && !in->label_tick && !in->pump_tick;
      }));
      TileId tile;
      std::vector<std::pair<std::string, TileId>> painted_from;
      std::uint64_t shown = 0;
      Camera camera;
      SharedStyle style;
      {
        auto in = view->inner.borrow_mut();
        style = in->style;
        camera = in->label_camera;
        // These are references into the table, so the tile and its sources are copied out before
        // the borrow ends.
        const auto& [painted, entry] = *in->rasters.begin();
        tile = painted;
        painted_from = entry.source_tiles;
        shown = label ? in->label_image->id() : entry.image->id();
        if (label) in->label_job_running = true;  // the stale job below
        else in->raster_jobs = 1;
      }
      SourceTiles tiles;
      // The stale raster is given the same tiles as the one on screen, so it has real content to
      // paint and its result could take that place.
      for (const auto& [source, id] : painted_from) tiles.emplace_back(source, view->loaded_tile(source, id));
      const std::uint64_t stale = view->generation++;
      if (label) {
        LabelJob job;
        job.camera = camera;
        // One zoom off the camera in use, so a stale job that wrote its camera into the view would
        // be noticed below even if the image stayed.
        job.camera.zoom += 1;
        spawn_map_task(label_paint_task(view, std::move(job), stale));
      } else {
        spawn_map_task(raster_paint_task(view, tile, tiles, style, nullptr, 2.0, stale));
      }
      ASSERT_TRUE(scene.settle([&] {
        const auto in = view->inner.borrow();
        return !in->label_job_running && in->raster_jobs == 0;
      })) << "the stale job ended";
      // A few more frames give a wrongly accepted bitmap the chance to be shown before the ids are
      // compared.
      scene.frames(3);
      const auto in = view->inner.borrow();
      if (label) {
        EXPECT_EQ(in->label_image->id(), shown);
        EXPECT_EQ(in->label_camera.zoom, camera.zoom);
      } else {
        ASSERT_TRUE(in->rasters.contains(tile));
        EXPECT_EQ(in->rasters.at(tile).image->id(), shown);
      }
    });
  }
}

// A backend that cannot paint the map's bitmaps fails the same drawing the
// same way every time: the map settles on the fallback it has instead of
// asking again on every frame, and asks again once the view changes.
TEST(MapFrame, PaintingsThatFailAreNotAskedAgainWhileTheViewStaysTheSame) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    PieceScene scene;
    // Set before the map first paints, so no earlier bitmap exists to fall back on.
    scene.pieces.backend->render_failure = orv_spec::ExportError::failed("device lost");
    const auto view = scene.view();
    // Each failed painting logs a line, so the number of lines with a given prefix serves as the
    // number of attempts.
    const auto failures = [&](std::string_view what) {
      return std::ranges::count_if(log.messages(), [&](const std::string& line) { return line.starts_with(what); });
    };
    // Both kinds must have failed at least once, or settling would prove nothing. No pending frame
    // means the view has stopped asking to be drawn.
    ASSERT_TRUE(scene.settle([&] {
      const auto in = view->inner.borrow();
      return view->options.state.status.get_untracked() == MapStatus::ready() &&
             view->options.pending_tiles.get_untracked() == 0 && in->raster_queue.empty() && in->raster_jobs == 0 &&
             !in->label_job_running && failures("orv-piece-map: labels: ") > 0 &&
             failures("orv-piece-map: raster ") > 0 && scene.pieces.backend->pending_frames() == 0;
    })) << "the map never settled";
    const std::uint64_t drawn = view->inner.borrow()->frame_count;
    const auto labels = failures("orv-piece-map: labels: "), rasters = failures("orv-piece-map: raster ");
    view->repaint.notify();  // as any unrelated change would
    // The 600 frames would expose a retry tied to drawing, and the ten seconds on the clock one
    // tied to a timer.
    scene.frames(600);
    scene.net.clock->advance(std::chrono::seconds(10));
    scene.run_posted();
    EXPECT_EQ(view->inner.borrow()->frame_count, drawn + 1) << "one draw, then nothing more";
    EXPECT_EQ(scene.pieces.backend->pending_frames(), 0u);
    EXPECT_EQ(failures("orv-piece-map: labels: "), labels);
    EXPECT_EQ(failures("orv-piece-map: raster "), rasters);
    for (const std::string& line : log.messages()) EXPECT_EQ(line.find("exceeded the re-run cap"), line.npos) << line;

    // A new size is a new drawing, for which the earlier failure says nothing, so the labels are
    // tried again.
    scene.resize(600, 400);
    ASSERT_TRUE(scene.settle([&] { return failures("orv-piece-map: labels: ") > labels; }))
        << "a new viewport asks for its labels";
  });
}

// A raster whose painting failed is asked again once it has been out of
// view, so a failure that has passed heals where the user looks again.
TEST(MapFrame, ARasterThatFailedIsPaintedWhenItComesBackIntoView) {
  on_fresh_thread([] {
    orv::testing::LogCapture log;
    PieceScene scene(orv_piece_map::MapState::create(-135, 0, 2));
    scene.pieces.backend->render_failure = orv_spec::ExportError::failed("device lost");
    const auto view = scene.view();
    // A failed raster stays in the table without an image. That entry is what keeps later frames
    // from asking for it again.
    ASSERT_TRUE(scene.settle([&] {
      const auto in = view->inner.borrow();
      return view->options.pending_tiles.get_untracked() == 0 && !in->rasters.empty() && in->raster_queue.empty() &&
             in->raster_jobs == 0 &&
             std::ranges::none_of(in->rasters, [](const auto& e) { return e.second.image.has_value(); });
    })) << "every raster failed";
    // The backend works from here on, so what holds the raster back during the next 60 frames is
    // the remembered failure alone.
    scene.pieces.backend->render_failure.reset();
    scene.frames(60);
    EXPECT_FALSE(ready_and_painted(*view)) << "a failed raster in view is not asked again";

    scene.map.center.set({135, 0});  // the other side of the world
    // One frame without the raster in view must be enough to forget its failure.
    scene.frames(1);
    scene.map.center.set({-135, 0});
    EXPECT_TRUE(scene.settle([&] { return ready_and_painted(*view); })) << "the rasters back in view are painted";
  });
}

// Paint times are judged in groups of six. Five slow ones decide nothing and are kept; six
// averaging 200 ms switch to 1x; six averaging 150 ms leave the density alone but are cleared, so
// the next group starts afresh.
TEST(MapPainting, SixSlowPaintsSwitchToOneXOnce) {
  struct Case {
    std::vector<double> samples;
    bool switched;
    std::size_t left;  // samples kept afterwards
  };
  const Case cases[] = {
      {{200, 200, 200, 200, 200}, false, 5},
      {{200, 200, 200, 200, 200, 200}, true, 0},
      {{150, 150, 150, 150, 150, 150}, false, 0},
  };
  for (const Case& c : cases) {
    orv::testing::LogCapture log;
    MapViewInner in{orv_part_http::client::HttpClient()};
    // An empty entry, enough to see whether the switch throws away the rasters painted at the old
    // density.
    in.rasters[{1, 0, 0}] = {};
    bool switched = false;
    // The call stands left of the operator so that each sample is recorded; the other way round,
    // evaluation would stop at the first true.
    for (double ms : c.samples) switched = note_paint_time(in, ms) || switched;
    EXPECT_EQ(switched, c.switched);
    EXPECT_EQ(in.resolution, c.switched ? 1.0 : 2.0);
    EXPECT_EQ(in.rasters.empty(), c.switched);
    EXPECT_EQ(in.paint_samples.size(), c.left);
    EXPECT_EQ(log.contains("orv-piece-map: rasters average 200 ms to paint at 2x; switching to 1x"), c.switched);
    if (c.switched) {
      // There is no lower step than 1x, so even 500 ms must neither report another switch nor
      // start a new group.
      EXPECT_FALSE(note_paint_time(in, 500)) << "at 1x no samples are kept";
      EXPECT_TRUE(in.paint_samples.empty());
    }
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

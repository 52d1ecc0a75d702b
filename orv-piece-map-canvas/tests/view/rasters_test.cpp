// The raster grid of a frame: exact blits, ancestor parts and child
// quarters standing in, the queue nearest to the centre first, and the
// cache bound that keeps visible and painting rasters.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <map>
#include <set>

#include "orv/piece_map_canvas/view/map_view.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::camera::CoverEntry;
using orv_spec::DrawItem;

// The image carries an id, a square size and no pixel bytes. The ancestor test depends on the
// side, because the part cut out is measured in image pixels.
CanvasImage image(std::uint64_t id, std::uint32_t side) {
  return CanvasImage(id, orv_core::ImageInfo{side, side}, {});
}

// The tile has no layers, since the expectations here compare tile ids and never look at map
// content.
SharedTile decoded(TileId id) {
  return std::make_shared<const orv_piece_map::render::DecodedTile>(id, std::vector<orv_piece_map::mvt::TileLayer>{});
}

// The source name "s" must be the one Grid::show uses. An entry counts as exact when its source
// names and tile ids equal those of the shown tile, pair by pair, so another name here would turn
// exact hits into repaint requests.
RasterEntry painted(TileId from, std::uint64_t id, std::uint32_t side = 1024, std::uint64_t used = 0) {
  return {{{"s", from}}, image(id, side), used, false};
}

// The pointers point into the list, so they are valid until the list is changed or replaced. Items
// of other kinds are skipped and the drawing order is kept.
std::vector<const DrawItem::Image*> images(const orv_spec::DrawList& list) {
  std::vector<const DrawItem::Image*> out;
  for (const DrawItem& item : list.items())
    if (const auto* i = std::get_if<DrawItem::Image>(&item.value)) out.push_back(i);
  return out;
}

// One frame's worth of state. The list and the cache survive a call to draw(), so a test that
// draws twice resets the list itself before it reads the images.
struct Grid {
  MapViewInner in{orv_part_http::client::HttpClient()};
  Camera camera;
  std::vector<DisplayTile> tiles;
  orv_spec::DrawList list;
  std::size_t draw() { return MapView::draw_rasters(in, list, camera, tiles); }
  // With loaded false the tile keeps an empty source list: it belongs to the frame but has nothing
  // to paint from.
  void show(TileId tile, bool loaded = true) {
    DisplayTile d{CoverEntry{tile, 0}, {}};
    if (loaded) d.tiles.emplace_back("s", decoded(tile));
    tiles.push_back(std::move(d));
  }
};

TEST(MapRasters, AnExactRasterIsBlittedAndGrowsHalfAPixelWhenTurned) {
  for (double bearing : {0.0, 30.0}) {
    Grid g;
    // At zoom 1 the world is 1024 px wide and its middle falls at 512, 512 on the canvas, so tile
    // 1/1/1 covers 512 to 1024 both ways. Turned, the rectangle becomes 511.5, 511.5 with sides of
    // 513.
    g.camera = Camera::make(0, 0, 1, bearing, 1024, 1024);
    g.show({1, 1, 1});
    g.in.rasters[{1, 1, 1}] = painted({1, 1, 1}, 7);
    EXPECT_EQ(g.draw(), 1u);
    const auto drawn = images(g.list);
    ASSERT_EQ(drawn.size(), 1u);
    const double grow = bearing == 0 ? 0 : 0.5;
    EXPECT_EQ(drawn[0]->destination, (orv_geometry::Rect{512 - grow, 512 - grow, 512 + 2 * grow, 512 + 2 * grow}));
    EXPECT_TRUE(g.in.raster_queue.empty());
  }
}

TEST(MapRasters, AWorldShownTwiceAsksForEachOfItsTilesOnce) {
  Grid g;
  // At zoom 0 the world is 512 px wide, so in a 1024 px viewport the first copy spans 256 to 768
  // and the copy with wrap 1 starts at 768. Both are in view and share one TileId, hence one
  // raster.
  g.camera = Camera::make(0, 0, 0, 0, 1024, 512);
  for (std::int32_t wrap : {0, 1}) {
    DisplayTile d{CoverEntry{{0, 0, 0}, wrap}, {}};
    d.tiles.emplace_back("s", decoded({0, 0, 0}));
    g.tiles.push_back(std::move(d));
  }
  g.draw();
  ASSERT_EQ(g.in.raster_queue.size(), 1u) << "the second copy would paint the same raster again";

  g.in.raster_queue.clear();
  g.in.rasters[{0, 0, 0}] = painted({0, 0, 0}, 7);
  g.list = {};
  EXPECT_EQ(g.draw(), 2u) << "once painted, it shows at both copies";
  EXPECT_TRUE(g.in.raster_queue.empty());
}

TEST(MapRasters, AMissingRasterShowsTheMatchingPartOfAnAncestor) {
  Grid g;
  g.camera = Camera::make(0, 0, 5, 0, 512, 512);
  g.show({5, 17, 18});
  // The ancestor is two levels up: 17 >> 2 and 18 >> 2 are both 4, leaving column 1 and row 2 of a
  // 4 by 4 split. A 1024 px image gives parts of 256 px, so the source starts at 256, 512.
  g.in.rasters[{3, 4, 4}] = painted({3, 4, 4}, 3, 1024);
  EXPECT_EQ(g.draw(), 1u);
  const auto drawn = images(g.list);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_TRUE(drawn[0]->source.has_value());
  EXPECT_EQ(*drawn[0]->source, (orv_geometry::Rect{256 * 1, 256 * 2, 256, 256}));
  ASSERT_EQ(g.in.raster_queue.size(), 1u);
  EXPECT_EQ(g.in.raster_queue[0].raster, (TileId{5, 17, 18}));
}

TEST(MapRasters, ChildQuartersStandInBelowZoom22) {
  Grid g;
  g.camera = Camera::make(0, 0, 2, 0, 512, 512);
  g.show({2, 1, 1});
  // The ids follow the expected drawing order, north-west, north-east, south-west, south-east, so
  // the loop below can check that order by counting.
  g.in.rasters[{3, 2, 2}] = painted({3, 2, 2}, 1);
  g.in.rasters[{3, 3, 2}] = painted({3, 3, 2}, 2);
  g.in.rasters[{3, 2, 3}] = painted({3, 2, 3}, 3);
  g.in.rasters[{3, 3, 3}] = painted({3, 3, 3}, 4);
  EXPECT_EQ(g.draw(), 4u);
  const auto drawn = images(g.list);
  ASSERT_EQ(drawn.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(drawn[i]->image_id, i + 1);
  EXPECT_EQ(drawn[1]->destination, (orv_geometry::Rect{0, -256, 256, 256})) << "the east quarter of the square at -256, -256";

  Grid deepest;
  deepest.camera = Camera::make(0, 0, 22, 0, 512, 512);
  // The tile sits at the middle of the world, in view, and its child at level 23 is in the cache
  // with an image. The zoom limit alone keeps it from being drawn.
  deepest.show({22, 1u << 21, 1u << 21});
  deepest.in.rasters[{23, 1u << 22, 1u << 22}] = painted({23, 1u << 22, 1u << 22}, 9);
  EXPECT_EQ(deepest.draw(), 0u) << "no child level below zoom 22";
}

TEST(MapRasters, APaintingEntryIsNeitherRequestedNorEvicted) {
  Grid g;
  g.camera = Camera::make(0, 0, 3, 0, 512, 512);
  g.show({3, 3, 3});
  // The entry was started from tile 2/1/1, so its sources do not match the loaded tile and it has
  // no image yet. Without the painting flag this mismatch would queue a request.
  g.in.rasters[{3, 3, 3}] = {{{"s", {2, 1, 1}}}, std::nullopt, 0, true};
  g.draw();
  EXPECT_TRUE(g.in.raster_queue.empty());
}

TEST(MapRasters, RequestsQueueNearestFirstAndTheCacheKeepsVisibleAndPaintingRasters) {
  Grid g;
  g.camera = Camera::make(0, 0, 3, 0, 512, 512);
  // The far tile is shown first on purpose. Its centre lies at -1536, -1536 and that of 3/4/4 at
  // 512, 512, while the viewport's centre is 256, 256, so the queue must reverse the order of
  // showing.
  g.show({3, 0, 0});
  g.show({3, 4, 4});
  g.in.frame_count = 100;
  // Forty rasters exceed the bound of 32 by eight. Their last use is 0 to 39, all before frame
  // 100, and none stands in for a shown tile. Raster 0 is the oldest but is painting, so 1 to 8 go
  // and 9 is the first to stay.
  for (std::uint32_t i = 0; i < 40; ++i) g.in.rasters[{8, i, 0}] = painted({8, i, 0}, i + 1, 16, i);
  g.in.rasters[{8, 0, 0}].painting = true;
  g.draw();
  ASSERT_EQ(g.in.raster_queue.size(), 2u);
  EXPECT_EQ(g.in.raster_queue[0].raster, (TileId{3, 4, 4}));
  EXPECT_EQ(g.in.rasters.size(), 32u);
  EXPECT_TRUE(g.in.rasters.contains({8, 0, 0})) << "painting";
  for (std::uint32_t i = 1; i <= 8; ++i) EXPECT_FALSE(g.in.rasters.contains({8, i, 0})) << i;
  EXPECT_TRUE(g.in.rasters.contains({8, 9, 0}));
}

TEST(MapRasters, TheCacheBoundKeepsTheStandInsTheFrameDrew) {
  Grid g;
  g.camera = Camera::make(0, 0, 2, 0, 1024, 1024);
  // The children were last used in frame 1 and this is frame 5, so what protects them is that
  // drawing marks them as used before the cache is trimmed.
  g.in.frame_count = 5;
  for (std::uint32_t x = 0; x < 3; ++x)
    for (std::uint32_t y = 0; y < 3; ++y) {
      g.show({2, x, y});
      for (std::uint32_t i = 0; i < 4; ++i) {
        // Bit 0 of i picks the column and bit 1 the row, so i = 2 is the south-west quarter.
        const TileId child{3, 2 * x + (i & 1), 2 * y + (i >> 1)};
        g.in.rasters[child] = painted(child, 1 + g.in.rasters.size(), 1024, 1);
      }
    }
  // This is the 37th raster. Removing it leaves 36, still above the bound of 32, because the rest
  // were drawn in this frame.
  g.in.rasters[{9, 0, 0}] = painted({9, 0, 0}, 99, 1024, 1);
  EXPECT_EQ(g.draw(), 36u) << "four quarters for each of the nine tiles";
  EXPECT_FALSE(g.in.rasters.contains({9, 0, 0})) << "the unused raster goes";
  for (const DrawItem::Image* drawn : images(g.list))
    EXPECT_TRUE(std::ranges::any_of(g.in.rasters, [&](const auto& e) { return e.second.image->id() == drawn->image_id; }))
        << "image " << drawn->image_id << " was drawn and released in the same frame";
}

// Random frames over a random raster cache, against the grid's steps
// written out plainly: which images are drawn where and from which part,
// the queue of requests, and which rasters the cache bound removes.
TEST(MapRasters, RandomFramesDrawQueueAndEvictAsThePlainStepsDo) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 rng(seed);
    // n must not be zero, as the remainder would divide by it. The loop that changes the cache
    // therefore checks that there are tiles before it picks one.
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    Grid g;
    g.camera = Camera::make(pick(360) - 180.0, pick(120) - 60.0, pick(8) + pick(10) / 10.0, pick(3) ? 0 : 30, 700, 500);
    std::uint64_t next_image = 1;
    for (int frame = 0; frame < 12; ++frame) {
      if (pick(3) == 0) g.camera = g.camera.panned_by(pick(600) - 300.0, pick(400) - 200.0);
      const auto z = static_cast<std::uint8_t>(std::clamp(std::floor(g.camera.zoom), 0.0, 22.0));
      g.tiles.clear();
      std::map<TileId, SourceTiles> found;  // every copy of a tile finds the same source tiles
      for (const CoverEntry& entry : g.camera.tile_cover(z, 40)) {
        auto [source_tiles, fresh] = found.try_emplace(entry.tile);
        // Loaded at its own zoom, drawn from an ancestor's tile, or not loaded at all.
        const std::uint32_t up = std::min<std::uint32_t>(pick(3), entry.tile.z);
        if (fresh && pick(4) != 0)
          source_tiles->second.emplace_back("s", decoded({static_cast<std::uint8_t>(entry.tile.z - up),
                                                          entry.tile.x >> up, entry.tile.y >> up}));
        g.tiles.push_back({entry, source_tiles->second});
      }
      // The cache changes: rasters of shown tiles, their ancestors and children appear,
      // are painted from other tiles, start painting, or go.
      for (int change = 0, n = static_cast<int>(pick(8)); change < n && !g.tiles.empty(); ++change) {
        const DisplayTile& d = g.tiles[pick(static_cast<std::uint32_t>(g.tiles.size()))];
        TileId tile = d.cover.tile;
        const std::uint32_t up = std::min<std::uint32_t>(pick(6), tile.z);
        // The step down to a child stops at level 22. A child is reached whatever the value of up,
        // so the next choice may give it the sources of its parent.
        if (pick(4) == 0 && tile.z < 22) {
          tile = {static_cast<std::uint8_t>(tile.z + 1), tile.x * 2 + pick(2), tile.y * 2 + pick(2)};
        } else {
          tile = {static_cast<std::uint8_t>(tile.z - up), tile.x >> up, tile.y >> up};
        }
        RasterEntry entry;
        // Copying the shown tile's sources makes an exact match even where it is drawn from an
        // ancestor, or has no sources at all. The other branch matches just when the tile was
        // loaded at its own zoom.
        if (up == 0 && pick(2) == 0) {
          for (const auto& [name, t] : d.tiles) entry.source_tiles.emplace_back(name, t->id());
        } else {
          entry.source_tiles.emplace_back("s", tile);
        }
        const std::uint32_t sides[] = {0, 1, 256, 1024, 4096};
        // The continue leaves the switch and goes to the next change, so an erased tile is not
        // stored again below. Case 1 has no image, which tests entries that match but cannot be
        // drawn yet.
        switch (pick(4)) {
          case 0: g.in.rasters.erase(tile); continue;
          case 1: entry.painting = true; break;
          default: entry.image = image(next_image++, sides[pick(5)]);
        }
        // The value is drawn without regard to the frame counter. Where the two happen to be
        // equal, the entry counts as used in this frame and is not removed.
        entry.last_used = pick(20);
        g.in.rasters[tile] = std::move(entry);
      }
      // The extra rasters lie at level 20, far below the tiles in view, so they serve to push the
      // cache over its bound.
      for (std::uint32_t i = 0, extra = pick(3) == 0 ? 30 : 0; i < extra; ++i)
        g.in.rasters[{20, pick(1000), pick(1000)}] = painted({20, 0, 0}, next_image++, 16, pick(20));
      // The counter moves before the cache is copied, so the model and draw() stamp rasters with
      // the same number.
      ++g.in.frame_count;

      // The model, on a copy of the cache.
      auto model = g.in.rasters;
      struct Blit {
        std::uint64_t id;
        std::optional<orv_geometry::Rect> source;
        orv_geometry::Rect destination;
      };
      std::vector<Blit> blits;
      std::vector<std::pair<double, TileId>> requests;
      // The set visible shields rasters from removal, loaded or not, while asked stops the second
      // copy of a tile from being requested again.
      std::set<TileId> visible, asked;
      const auto centre = orv_piece_map::lonlat_to_world(g.camera.lon, g.camera.lat);
      const double k = std::exp2(g.camera.zoom);
      for (const DisplayTile& d : g.tiles) {
        const auto [x, y, tz] = std::tuple{d.cover.tile.x, d.cover.tile.y, d.cover.tile.z};
        // World units span 512 at level 0, so a tile at level 3 has s = 64. A wrap of 1 moves it
        // by the whole world, 8 columns at that level.
        const double s = 512 / std::exp2(tz);
        const double X = ((x + d.cover.wrap * std::exp2(tz)) * s - centre.x) * k + g.camera.width / 2;
        const double Y = (y * s - centre.y) * k + g.camera.height / 2, S = s * k;
        visible.insert(d.cover.tile);
        const auto entry = model.find(d.cover.tile);
        bool same = entry != model.end() && entry->second.source_tiles.size() == d.tiles.size();
        for (std::size_t i = 0; same && i < d.tiles.size(); ++i)
          same = entry->second.source_tiles[i] == std::pair{d.tiles[i].first, d.tiles[i].second->id()};
        if (same) {
          entry->second.last_used = g.in.frame_count;
          if (entry->second.image) {
            const double grow = g.camera.bearing != 0 ? 0.5 : 0;
            blits.push_back({entry->second.image->id(), std::nullopt, {X - grow, Y - grow, S + 2 * grow, S + 2 * grow}});
            continue;
          }
        } else if (!d.tiles.empty() && (entry == model.end() || !entry->second.painting) &&
                   asked.insert(d.cover.tile).second) {  // a second copy of the world asks nothing more
          // The distance is measured before the bearing is applied, which changes nothing, as
          // turning about the viewport's centre keeps distances to it. The square orders the tiles
          // as the distance would.
          const double dx = X + S / 2 - g.camera.width / 2, dy = Y + S / 2 - g.camera.height / 2;
          requests.emplace_back(dx * dx + dy * dy, d.cover.tile);
        }
        bool drawn = false;
        // The nearest ancestor with an image wins, up to four levels away. Its sources are not
        // compared, so an outdated raster may still stand in.
        for (std::uint32_t j = 1; j <= 4 && j <= tz && !drawn; ++j) {
          const auto up = model.find({static_cast<std::uint8_t>(tz - j), x >> j, y >> j});
          if (up == model.end() || !up->second.image) continue;
          up->second.last_used = g.in.frame_count;
          const double w = up->second.image->info().pixel_width / std::exp2(j);
          const double h = up->second.image->info().pixel_height / std::exp2(j);
          blits.push_back({up->second.image->id(),
                           orv_geometry::Rect{w * (x - (x >> j << j)), h * (y - (y >> j << j)), w, h}, {X, Y, S, S}});
          drawn = true;
        }
        // Children are tried after the ancestors have failed. Missing quarters are left open, so a
        // tile may give fewer than four images.
        if (drawn || tz >= 22) continue;
        const double half = S / 2;
        const std::pair<std::uint32_t, std::uint32_t> quarters[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& [qx, qy] : quarters) {
          const auto child = model.find({static_cast<std::uint8_t>(tz + 1), 2 * x + qx, 2 * y + qy});
          if (child == model.end() || !child->second.image) continue;
          child->second.last_used = g.in.frame_count;
          blits.push_back({child->second.image->id(), std::nullopt, {X + qx * half, Y + qy * half, half, half}});
        }
      }
      // Tiles at equal distance keep the order of the cover, so the sort has to be stable for the
      // queue to be compared place by place.
      std::ranges::stable_sort(requests, {}, &std::pair<double, TileId>::first);
      std::vector<std::pair<std::uint64_t, TileId>> candidates;
      for (const auto& [tile, entry] : model)
        if (!entry.painting && !visible.contains(tile) && entry.last_used != g.in.frame_count)
          candidates.emplace_back(entry.last_used, tile);
      std::ranges::sort(candidates);
      // The bound yields to what must stay: with 50 rasters and 10 candidates, 18 are too many but
      // 10 go and 40 remain.
      const std::size_t removed =
          model.size() > 32 ? std::min(model.size() - 32, candidates.size()) : 0;

      g.list = {};
      const std::string at = "seed " + std::to_string(seed) + " frame " + std::to_string(frame);
      ASSERT_EQ(g.draw(), blits.size()) << at;
      const auto drawn = images(g.list);
      ASSERT_EQ(drawn.size(), blits.size()) << at;
      for (std::size_t i = 0; i < blits.size(); ++i) {
        EXPECT_EQ(drawn[i]->image_id, blits[i].id) << at << " image " << i;
        EXPECT_EQ(drawn[i]->source, blits[i].source) << at << " image " << i;
        const orv_geometry::Rect& r = drawn[i]->destination;
        const orv_geometry::Rect& e = blits[i].destination;
        EXPECT_TRUE(std::abs(r.x - e.x) < 1e-6 && std::abs(r.y - e.y) < 1e-6 && std::abs(r.width - e.width) < 1e-6 &&
                    std::abs(r.height - e.height) < 1e-6)
            << at << " image " << i;
      }
      // Nothing here clears the queue between frames, so this also checks that draw() replaces the
      // old requests instead of adding to them.
      ASSERT_EQ(g.in.raster_queue.size(), requests.size()) << at;
      for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(g.in.raster_queue[i].raster, requests[i].second) << at;
      ASSERT_EQ(g.in.rasters.size(), model.size() - removed) << at;
      for (const auto& [tile, entry] : model) {
        const auto kept = g.in.rasters.find(tile);
        if (entry.painting || visible.contains(tile)) {
          ASSERT_NE(kept, g.in.rasters.end()) << at << ": painting and visible rasters stay";
        }
        if (kept != g.in.rasters.end()) {
          EXPECT_EQ(kept->second.last_used, entry.last_used) << at;
        }
      }
      // The least recently used go first; among equals either may.
      std::uint64_t newest_gone = 0, oldest_kept = UINT64_MAX;
      // The starting values make the check pass when no candidate was removed or none was kept.
      for (const auto& [used, tile] : candidates) {
        if (g.in.rasters.contains(tile)) oldest_kept = std::min(oldest_kept, used);
        else newest_gone = std::max(newest_gone, used);
      }
      EXPECT_LE(newest_gone, oldest_kept) << at;
    }
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

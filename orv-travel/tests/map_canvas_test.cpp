// The application with the map canvas over the offline world map, headless
// on the FakeBackend: the maps load through the in-process route, draw from
// the archive and mark themselves ready. Answers arrive in real time from
// the timer thread, so each wait polls with a deadline.

#include "orv/travel/map_canvas.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <thread>

#include <fmt/format.h>
#include <vector>

#include "orv/core/image/thread_images.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/http/client/simulation_slot.hpp"
#include "orv/piece_map_canvas/source/offline_map.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/city_table.hpp"
#include "orv/travel/texts.hpp"
#include "support/map_run.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

namespace fs = std::filesystem;
namespace canvas = orv_piece_map_canvas;
using canvas::view::TileSlot;
using orv_piece_map::MapStatus;
using orv_spec::DrawItem;
using testing::MapRun;


std::size_t fills_of(std::span<const DrawItem> items, const orv_spec::Paint& paint) {
  return std::ranges::count_if(items, [&](const DrawItem& item) {
    const auto* fill = std::get_if<DrawItem::Fill>(&item.value);
    return fill && fill->paint == paint;
  });
}

std::size_t images_in(std::span<const DrawItem> items) {
  return std::ranges::count_if(items, [](const DrawItem& item) { return std::holds_alternative<DrawItem::Image>(item.value); });
}

// Every bitmap the map had painted, as the backend received it.
std::vector<DrawItem> rendered(const orv::testing::FakeBackend& fake) {
  std::vector<DrawItem> all;
  for (const auto& [image, items] : fake.rendered_items) all.insert(all.end(), items.begin(), items.end());
  return all;
}

// The style's land colour, #f2efe7, and the pins' teal.
const orv_spec::Paint kLand(orv_spec::Rgba{242.0 / 255.0, 239.0 / 255.0, 231.0 / 255.0, 1.0});
const orv_spec::Paint kTeal(orv_spec::Rgba{kPinTeal.r, kPinTeal.g, kPinTeal.b, kPinTeal.a});

// The state of the view's tiles: how many of each kind, and the deepest zoom.
struct TileCensus {
  std::size_t loaded = 0, failed = 0, pending = 0;
  int deepest = -1;
};
TileCensus census(const canvas::view::MapView& view) {
  TileCensus out;
  for (const auto& [key, slot] : view.inner.borrow()->tiles) {
    out.deepest = std::max(out.deepest, static_cast<int>(key.tile.z));
    (slot.state == TileSlot::State::Loaded ? out.loaded : slot.state == TileSlot::State::Failed ? out.failed
                                                                                               : out.pending)++;
  }
  return out;
}

TEST(TravelMapCanvas, TheWorldMapDrawsOfflineWithEveryPinAndShowsTheHint) {
  testing::on_fresh_thread([] {
    MapRun run("en");
    const bool ready = run.run_until([&] { return run.app.find("map_ready").has_value(); });
    const auto* world = run.view_at(0.7);
    ASSERT_TRUE(ready) << "the world map never got ready: " << run.describe(world);
    ASSERT_TRUE(world);
    EXPECT_EQ(run.app.state->world.state.status.get_untracked(), MapStatus::ready());
    EXPECT_EQ(world->options.pending_tiles.get_untracked(), 0u);
    EXPECT_TRUE(world->options.frame_summary.get_untracked().complete);
    EXPECT_FALSE(world->options.interacted.get_untracked());
    EXPECT_FALSE(run.app.shows(testing::plain(message("map_unavailable").resolve())));
    EXPECT_FALSE(run.app.shows(testing::plain(message("map_loading").resolve())));

    // The app's camera over the archive's world tiles, every one there.
    const TileCensus tiles = census(*world);
    EXPECT_GT(tiles.loaded, 0u);
    EXPECT_EQ(tiles.failed, 0u);
    EXPECT_EQ(tiles.deepest, 0) << "zoom 0.7 draws level 0";

    // The canvas shows painted tiles and the 28 pins (tail and head in teal
    // each); the paintings hold the land.
    const auto& items = run.canvas_items(*world);
    EXPECT_GT(images_in(items), 0u);
    EXPECT_EQ(fills_of(items, kTeal), 2u * kCityTable.size());
    EXPECT_GT(fills_of(rendered(run.app.backend.fake()), kLand), 0u);
  });
}

TEST(TravelMapCanvas, ACityMapOverzoomsTheDeepestTilesWithoutErrors) {
  testing::on_fresh_thread([] {
    MapRun run("ja");
    run.app.env.set("ORV_DEEPLINK", "city-9");
    const bool ready = run.run_until([&] { return run.app.find("city_map_ready").has_value(); });
    const auto* city = run.view_at(11.5);
    ASSERT_TRUE(ready) << "the city map never got ready: " << run.describe(city);
    ASSERT_TRUE(city);
    EXPECT_EQ(run.app.text("trip_title"), "バンコク");
    EXPECT_EQ(city->options.language.get_untracked(), "ja");
    EXPECT_EQ(city->options.state.status.get_untracked(), MapStatus::ready());
    EXPECT_EQ(city->options.pending_tiles.get_untracked(), 0u);
    EXPECT_FALSE(run.app.shows(testing::plain(message("city_map_unavailable").resolve())));

    // Only the archive's deepest level is asked for, and every tile came.
    const TileCensus tiles = census(*city);
    EXPECT_GT(tiles.loaded, 0u);
    EXPECT_EQ(tiles.failed, 0u);
    EXPECT_EQ(tiles.deepest, 6);
    // Bangkok stands on land: the overzoomed paintings fill it.
    EXPECT_GT(images_in(run.canvas_items(*city)), 0u);
    EXPECT_GT(fills_of(rendered(run.app.backend.fake()), kLand), 0u);
  });
}

TEST(TravelMapCanvas, ACityMapOpenedAfterTheWorldMapLoadsItsOwnTiles) {
  testing::on_fresh_thread([] {
    MapRun run("en");
    bool left_the_world_map = false;
    const bool ready = run.run_until([&] {
      if (!left_the_world_map && run.app.find("map_ready") && canvas::view::live_map_tasks() == 0) {
        left_the_world_map = true;
        run.app.go({AppRoute::city_page(9)});
      }
      return left_the_world_map && run.app.find("city_map_ready").has_value();
    });
    ASSERT_TRUE(left_the_world_map) << "the world map never got ready: " << run.describe(run.view_at(0.7));
    const auto* city = run.view_at(11.5);
    ASSERT_TRUE(ready) << "the city map never got ready: " << run.describe(city);
    EXPECT_GT(census(*city).loaded, 0u);
  });
}

// The world view flies the drawn map back over the whole box of cities
// from wherever the zoom buttons left it.
TEST(TravelMapCanvas, TheWorldViewFliesTheZoomedWorldMapBackOverEveryCity) {
  testing::on_fresh_thread([] {
    MapRun run("en");
    enum class Stage { loading, zoomed, world } stage = Stage::loading;
    const auto zoom = [&] { return run.app.state->world.state.zoom.get_untracked(); };
    double start_zoom = 0;
    const bool flown = run.run_until([&] {
      if (stage == Stage::loading && run.app.find("map_ready")) {
        start_zoom = zoom();
        for (int i = 0; i < 3; ++i) run.app.press("map_zoom_in");
        stage = Stage::zoomed;
      } else if (stage == Stage::zoomed && zoom() > start_zoom + 2.5 && run.app.find("map_ready")) {
        // Only from a camera the buttons really moved: the world view's
        // zoom alone would pass for a flight back.
        run.app.press("map_world");
        stage = Stage::world;
      }
      // Over once the map has drawn everything at the camera it flew to.
      return stage == Stage::world && zoom() < 1.5 && run.app.find("map_ready").has_value();
    });
    EXPECT_TRUE(flown) << "stage " << static_cast<int>(stage) << ", zoom " << zoom() << " from " << start_zoom;
  });
}

// What a session keeps of its maps: the views alive, their tiles, the
// images the backend holds for them, the reactive and tree nodes.
struct MapsKept {
  std::size_t views = 0, tiles = 0, images = 0, reactive_nodes = 0, tree_nodes = 0;
  friend bool operator==(const MapsKept&, const MapsKept&) = default;
  friend std::ostream& operator<<(std::ostream& out, const MapsKept& k) {
    return out << k.views << " views, " << k.tiles << " tiles, " << k.images << " images, " << k.reactive_nodes
               << " reactive nodes, " << k.tree_nodes << " tree nodes";
  }
};

// Every city's map opened from the world map and left for it again, round
// after round: a map goes with its page, and the session ends holding what
// it held after the first round.
TEST(TravelMapCanvas, EveryCitysMapVisitedAgainKeepsNothingOfTheMapsLeft) {
  testing::on_fresh_thread([] {
    MapRun run("en", std::chrono::seconds(120));
    auto made = std::make_shared<std::vector<std::weak_ptr<canvas::view::MapView>>>();
    set_map_view_factory(map_canvas_view_factory({}, [made](const auto& view) { made->push_back(view); }));
    const auto kept = [&] {
      MapsKept k;
      for (const auto& weak : *made)
        if (const auto view = weak.lock()) {
          ++k.views;
          k.tiles += view->inner.borrow()->tiles.size();
        }
      const auto images = orv_core::image::thread_images();
      for (std::uint64_t id = 1; id < images->next_image(); ++id)
        k.images += run.app.backend.fake().image_record(id).has_value();
      k.reactive_nodes = orv_reactive::Runtime::current().node_count();
      k.tree_nodes = orv_core::shell::with_tree(
          [](orv_core::tree::NodeOps& ops) { return dynamic_cast<orv_core::tree::Tree&>(ops).node_count(); });
      return k;
    };
    constexpr std::uint64_t kRounds = 2;
    std::uint64_t visits = 0;
    bool on_city = false;
    std::vector<MapsKept> after_round;
    const bool done = run.run_until([&] {
      if (canvas::view::live_map_tasks() != 0) return false;
      if (on_city) {
        if (run.app.find("city_map_ready")) {
          run.app.go({});
          on_city = false;
        }
        return false;
      }
      if (!run.app.find("map_ready")) return false;
      if (visits > 0 && visits % kCityCount == 0 && after_round.size() < visits / kCityCount)
        after_round.push_back(kept());
      if (visits == kRounds * kCityCount) return true;
      run.app.go({AppRoute::city_page(visits++ % kCityCount)});
      on_city = true;
      return false;
    });
    ASSERT_TRUE(done) << visits << " visits";
    ASSERT_EQ(after_round.size(), kRounds);
    EXPECT_EQ(after_round[0].views, 1u) << "the world map alone";
    EXPECT_EQ(after_round.back(), after_round.front());
  });
}

TEST(TravelMapCanvas, TheOfflineMapIsServedUnlessAStyleIsChosen) {
  testing::on_fresh_thread([] {
    orv::testing::ScopedEnv env;
    const auto& slot = orv_part_http::client::default_simulation_slot();
    env.set("ORV_MAP_STYLE_URL", "https://tiles.example/styles/liberty");
    const fs::path missing = fs::temp_directory_path() / "orv-travel-no-map";
    EXPECT_TRUE(install_map_canvas(missing)) << "a chosen style needs no offline map";

    env.unset("ORV_MAP_STYLE_URL");
    EXPECT_EQ(install_map_canvas(missing).error(), "offline map: no style.json in " + missing.string());
    ASSERT_TRUE(install_map_canvas(ORV_TRAVEL_WORLD_MAP));
    ASSERT_TRUE(slot->simulation());
    EXPECT_TRUE(slot->simulation()->intercepts("GET", std::string(kDefaultMapStyleUrl)));
    EXPECT_EQ(offline_world_map_dir().filename(), "world-map");
    set_map_view_factory({});
  });
}

}  // namespace
}  // namespace orv_travel

// The application with the map canvas over the offline world map, headless
// on the FakeBackend: the maps load through the in-process route, draw from
// the archive and mark themselves ready. Answers arrive in real time from
// the timer thread, so each wait polls with a deadline.

#include "orv/travel/map_canvas.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <fmt/format.h>
#include <vector>

#include "orv/http/client/simulation_slot.hpp"
#include "orv/piece_map_canvas/source/offline_map.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/travel/cities.hpp"
#include "orv/travel/city_table.hpp"
#include "orv/travel/texts.hpp"
#include "orv/testing/ui_loop.hpp"
#include "support/travel_run.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

namespace fs = std::filesystem;
namespace canvas = orv_piece_map_canvas;
using canvas::view::TileSlot;
using orv_piece_map::MapStatus;
using orv_spec::DrawItem;

const fs::path kWorldMap = ORV_TRAVEL_WORLD_MAP;

// The application with the real map view, run in real time, keeping every
// view it made.
struct MapRun {
  orv::testing::UiLoop loop;  // outlives the application that posts to it
  testing::TravelRun app;
  std::shared_ptr<std::vector<std::shared_ptr<canvas::view::MapView>>> views =
      std::make_shared<std::vector<std::shared_ptr<canvas::view::MapView>>>();

  explicit MapRun(const char* locale) : app(locale, loop, std::chrono::seconds(20)) {
    app.env.unset("ORV_MAP_STYLE_URL");
    // What a native canvas asks for when its column leaves the size open.
    app.backend.fake().native_sizes["orv.canvas"] = {800, 480};
    const auto installed = install_map_canvas(kWorldMap);
    EXPECT_TRUE(installed) << installed.error();
    // The same client and route, watched.
    set_map_view_factory(map_canvas_view_factory({}, [views = views](const auto& view) { views->push_back(view); }));
  }
  ~MapRun() { set_map_view_factory({}); }

  // Starts the application and runs it until `done` holds and no map task
  // is left (checked every frame); false when the time limit came first.
  bool run_until(std::function<bool()> done) {
    auto reached = std::make_shared<bool>(false);
    auto check = std::make_shared<std::function<void()>>();
    *check = [this, done = std::move(done), reached, weak = std::weak_ptr(check)] {
      if (done() && canvas::view::live_map_tasks() == 0) {
        *reached = true;
        app.backend.fake().quit();
      } else if (const auto again = weak.lock()) {
        loop.post_delayed(std::chrono::milliseconds(16), [again] { (*again)(); });
      }
    };
    loop.post_delayed(std::chrono::milliseconds(16), [check] { (*check)(); });
    app.start();
    return *reached;
  }

  // The view whose camera is at `zoom`.
  const canvas::view::MapView* view_at(double zoom) const {
    for (const auto& view : *views)
      if (view->options.state.zoom.get_untracked() == zoom) return view.get();
    return nullptr;
  }
  std::string describe(const canvas::view::MapView* view) const {
    if (!view) return "no view";
    const auto status = view->options.state.status.get_untracked();
    return fmt::format("status {} '{}', {} pending, complete {}, {} tiles, {} map tasks, {} frames {}x{}",
                       static_cast<int>(status.kind), status.message, view->options.pending_tiles.get_untracked(),
                       view->options.frame_summary.get_untracked().complete, view->inner.borrow()->tiles.size(),
                       canvas::view::live_map_tasks(), view->inner.borrow()->frame_count, view->inner.borrow()->viewport_width, view->inner.borrow()->viewport_height);
  }
  // The items the backend last received for the view's canvas.
  const std::vector<DrawItem>& canvas_items(const canvas::view::MapView& view) {
    const auto handle =
        orv_core::shell::with_tree([&](orv_core::tree::NodeOps& tree) { return tree.native_view(view.node); });
    static const std::vector<DrawItem> none;
    auto& drawn = app.backend.fake().canvas_items;
    const auto found = handle ? drawn.find(*handle) : drawn.end();
    return found == drawn.end() ? none : found->second;
  }
};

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

TEST(TravelMapCanvas, TheOfflineMapIsServedUnlessAStyleIsChosen) {
  testing::on_fresh_thread([] {
    orv::testing::ScopedEnv env;
    const auto& slot = orv_part_http::client::default_simulation_slot();
    env.set("ORV_MAP_STYLE_URL", "https://tiles.example/styles/liberty");
    const fs::path missing = fs::temp_directory_path() / "orv-travel-no-map";
    EXPECT_TRUE(install_map_canvas(missing)) << "a chosen style needs no offline map";

    env.unset("ORV_MAP_STYLE_URL");
    EXPECT_EQ(install_map_canvas(missing).error(), "offline map: no style.json in " + missing.string());
    ASSERT_TRUE(install_map_canvas(kWorldMap));
    ASSERT_TRUE(slot->simulation());
    EXPECT_TRUE(slot->simulation()->intercepts("GET", std::string(kDefaultMapStyleUrl)));
    EXPECT_EQ(offline_world_map_dir().filename(), "world-map");
    set_map_view_factory({});
  });
}

}  // namespace
}  // namespace orv_travel

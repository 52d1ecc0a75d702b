/*
 * Serves a folder with a style and its archive to an HTTP client through a SimulationSlot, and
 * checks what comes back. serve_offline_map gives an empty slot a network, or adds its route to
 * the one already installed, and a client built on the same slot then reaches the files. The first
 * test follows the path from style to decoded tile in real time, so it polls for its answers. The
 * second drives a manual clock and polls directly.
 */
#include "orv/piece_map_canvas/source/offline_map.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "orv/http/client/client.hpp"
#include "orv/http/simulation/manual_clock.hpp"
#include "orv/http/simulation/network.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map_canvas/source/http_get.hpp"
#include "orv/piece_map_canvas/source/open_source.hpp"
#include "orv/testing/eventually.hpp"
#include "orv/testing/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orv_piece_map_canvas::source;
using orv_part_http::client::ClientConfig;
using orv_part_http::client::SimulationSlot;

const fs::path kWorldMap = ORV_WORLD_MAP_DIR;

// Polls on this thread while the answers arrive in real time from the
// timer thread; none within ten seconds is a failure.
template <class T>
std::optional<T> wait(orv_piece_map::Async<T> future) {
  // Filled by the poll that finds the future ready, which also makes the predicate true. The waker
  // is empty, so progress is noticed by asking again.
  std::optional<T> answer;
  const auto answered = [&] {
    auto poll = future.poll(orv_async::Waker{});
    if (poll.is_ready()) answer = std::move(poll.value());
    return answer.has_value();
  };
  EXPECT_TRUE(orv::testing::eventually(answered, std::chrono::seconds(10))) << "no answer within ten seconds";
  // Still empty after a timeout, because EXPECT_TRUE records the failure without leaving the
  // function. Callers therefore test the optional before the result inside it.
  return answer;
}

// Sharing the slot is what lets this client reach the routes served into it; the rest of the
// config keeps its defaults.
HttpClient client_of(std::shared_ptr<SimulationSlot> slot) {
  ClientConfig config;
  config.simulation_slot = std::move(slot);
  return HttpClient::from_config(std::move(config));
}

TEST(OfflineMapTest, TheWorldMapLoadsFromTheReservedHostWithoutAnyClockToAdvance) {
  ASSERT_TRUE(fs::exists(kWorldMap / "world.pmtiles")) << "run scripts/setup and build orv-world-map";
  auto slot = std::make_shared<SimulationSlot>();
  const auto style_url = serve_offline_map(kWorldMap, slot);
  ASSERT_TRUE(style_url) << style_url.error();
  EXPECT_EQ(*style_url, "https://map.orv.invalid/style.json");
  EXPECT_FALSE(slot->simulation()->intercepts("GET", "https://tiles.example/style.json"))
      << "other hosts still go to the real network";

  const HttpClient client = client_of(slot);
  const auto style = wait(map_http_get(HttpRequest::get(*style_url), client));
  // Two things can be missing: the optional is empty after a timeout, and the result inside it may
  // hold an error. The message reads error() only in the second case.
  ASSERT_TRUE(style && *style) << (style && !*style ? style->error().to_string() : "");
  ASSERT_EQ((*style)->status, 200);
  const auto document = orv_json::parse((*style)->text());
  ASSERT_TRUE(document);
  const auto parsed = orv_piece_map::style::parse_style(*document);
  ASSERT_TRUE(parsed);

  // The style's archive opens by ranges and serves its tiles.
  const auto opened = wait(open_source(client, parsed->sources.at("world")));
  ASSERT_TRUE(opened && *opened) << (opened && !*opened ? opened->error().to_string() : "");
  const auto& world = **opened;
  EXPECT_EQ(world->min_zoom(), 0);
  EXPECT_EQ(world->max_zoom(), 6);
  EXPECT_EQ(world->attribution(), "Made with Natural Earth");
  // The order is zoom, column, row. Zoom 6 has 64 columns of 5.625 degrees, so column 34 starts at
  // 11.25 degrees east, and row 22 lies between about 45 and 49 degrees north.
  const auto tile = wait(world->fetch({6, 34, 22}));
  ASSERT_TRUE(tile && *tile && **tile);
  const auto layers = orv_piece_map::mvt::decode_tile(***tile);
  ASSERT_TRUE(layers) << layers.error().to_string();
  EXPECT_EQ(layers->size(), 4u);
}

TEST(OfflineMapTest, JoinsTheSlotsSimulatedNetworkOrChangesNothing) {
  const orv::testing::TempFolder temp("orv-offline-map");
  const fs::path& folder = temp.path();

  // The folder holds no style.json yet, so the call must fail and leave the slot without a
  // simulation.
  auto empty_slot = std::make_shared<SimulationSlot>();
  EXPECT_EQ(serve_offline_map(folder, empty_slot).error(), "offline map: no style.json in " + folder.string());
  EXPECT_EQ(empty_slot->simulation(), nullptr);

  // A slot that already simulates keeps its network and gains the route.
  std::ofstream(folder / "style.json") << R"({"version": 8, "sources": {}, "layers": []})";
  auto clock = std::make_shared<orv_part_http::simulation::ManualClock>();
  auto network = orv_part_http::simulation::SimulatedNetwork::create(clock);
  auto slot = std::make_shared<SimulationSlot>();
  slot->install(network);
  ASSERT_TRUE(serve_offline_map(folder, slot));
  EXPECT_EQ(slot->simulation(), network);
  EXPECT_TRUE(network->intercepts("GET", "https://map.orv.invalid/style.json"));
  auto answer = map_http_get(HttpRequest::get("https://map.orv.invalid/style.json"), client_of(slot));
  // This network runs on the manual clock, so the answer stays pending until run_all moves it.
  EXPECT_TRUE(answer.poll(orv_async::Waker{}).is_pending());
  clock->run_all();
  const auto style = answer.poll(orv_async::Waker{});
  ASSERT_TRUE(style.is_ready() && style.value());
  EXPECT_EQ(style.value()->status, 200);
}

}  // namespace

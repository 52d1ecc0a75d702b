// The map of the loading tests once more, served by a real HTTP server on
// 127.0.0.1 through the platform transport: a ranged server, then one that
// ignores ranges. Skipped while the platform has no transport. Then the map
// view piece over it, framed until everything is painted, against a golden
// dump of its frame (ORV_UPDATE_GOLDEN=1 rewrites it).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/piece_scene.hpp"
#include "support/range_server.hpp"
#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::MapStatus;
using orv_pieces::testing::on_fresh_thread;
using testing::MapFiles;
using testing::MapNetwork;
using testing::PieceScene;
using testing::platform_client;
using testing::RangeServer;
using testing::ViewHarness;

TEST(MapLoopback, TheMapLoadsOverTheRealTransport) {
  for (const bool ignore_range : {false, true}) {
    on_fresh_thread([&] {
      ViewHarness h(platform_client());
      RangeServer server(h.net.dir, ignore_range);
      ASSERT_TRUE(server.running());
      MapFiles::write(h.net, "a", server.base());
      h.load(server.base() + "style.json");
      ASSERT_TRUE(h.settle([&] { return h.status().kind != MapStatus::Kind::Loading; }));
      if (h.status().message.find("not supported on this platform") != std::string::npos)
        GTEST_SKIP() << "the platform has no HTTP transport yet";

      EXPECT_EQ(h.status(), MapStatus::ready());
      EXPECT_EQ(h.map.attribution.get_untracked(), "© OpenStreetMap contributors · Roads a");
      EXPECT_EQ(server.requests_to("/world-a.pmtiles"), 1u);
      h.request_all();
      ASSERT_TRUE(h.settle_tiles());
      EXPECT_EQ(h.count(TileSlot::State::Loaded), 42u);
      EXPECT_EQ(h.view->options.pending_tiles.get_untracked(), 0u);
      EXPECT_EQ(server.requests_to("/world-a.pmtiles"), ignore_range ? 1u : 1u + 21u + 6u)
          << "a server that ignores ranges sends the archive once";
    });
  }
}

// The frame's items, then what each image in it was painted from: its size
// in pixels, its scale and the kinds of its items.
std::string dump_frame(const PieceScene& scene) {
  std::string out = testing::dump_items(scene.items());
  for (const auto& item : scene.items()) {
    const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value);
    if (!image) continue;
    const auto info = scene.pieces.backend->image_record(image->image_id);
    const auto painted = scene.pieces.backend->rendered_items.find(image->image_id);
    if (!info || painted == scene.pieces.backend->rendered_items.end()) {
      out += "image not painted\n";
      continue;
    }
    std::map<std::string, int> kinds;  // sorted: a painting's order is its own test's concern
    for (const auto& painted_item : painted->second) {
      const std::string line = testing::dump_items({&painted_item, 1});
      ++kinds[line.substr(0, line.find_first_of(" \n"))];
    }
    out += fmt::format("painted {}x{} at {}:", info->pixel_width, info->pixel_height, info->scale);
    for (const auto& [kind, count] : kinds) out += fmt::format(" {} {}", count, kind);
    out += "\n";
  }
  return out;
}

TEST(MapLoopback, ThePieceFramesTheServedMapUntilEverythingIsPainted) {
  on_fresh_thread([] {
    MapNetwork files;
    RangeServer server(files.dir, false);
    ASSERT_TRUE(server.running());
    MapFiles::write(files, "a", server.base());
    PieceScene scene(orv_piece_map::MapState::create(0, 0, 0), testing::SceneSource{server.base() + "style.json",
                                                                                    platform_client()});
    const auto flips = testing::count_complete_flips(scene.view()->options);
    ASSERT_TRUE(scene.settle_painted());
    scene.frames(3);
    EXPECT_EQ(*flips, 1) << "complete turns true once and stays";
    EXPECT_FALSE(scene.view()->options.interacted.get_untracked());

    const std::string dump = dump_frame(scene);
    const std::filesystem::path golden = std::filesystem::path(ORV_MAP_GOLDEN_DIR) / "loopback_frame.txt";
    if (const char* update = std::getenv("ORV_UPDATE_GOLDEN"); update && std::string_view(update) == "1") {
      std::ofstream(golden) << dump;
      GTEST_SKIP() << "wrote " << golden;
    }
    std::ifstream in(golden);
    ASSERT_TRUE(in) << "no golden at " << golden;
    EXPECT_EQ(dump, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

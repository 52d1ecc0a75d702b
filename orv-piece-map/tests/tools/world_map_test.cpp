// The offline world map the build makes: the archive and style in
// build/world-map, read back with the map's own reader and tools.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map/writer/world_tiles.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/temp_folder.hpp"
#include "support/memory_archive.hpp"
#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orv_piece_map;
using orv_piece_map::testing::MemoryArchive;
using orv_piece_map::testing::run_tool;
using orv_piece_map::testing::ToolRun;

constexpr std::uint8_t kMaxZoom = 6;
constexpr std::uint64_t kTileCount = (4 * 4 * 4 * 4 * 4 * 4 * 4 - 1) / 3;  // zooms 0..6

const fs::path kDir = ORV_WORLD_MAP_DIR;


class WorldMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kDir / "world.pmtiles"))
        << kDir << " has no world map; run scripts/setup (it fetches the npm package world-atlas), "
        << "configure again and build the target orv-world-map";
    memory.file = [] {
      const std::string bytes = orv::testing::file_contents(kDir / "world.pmtiles");
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }();
    auto opened = memory.open();
    ASSERT_TRUE(opened) << opened.error().to_string();
    archive = *opened;
  }
  MemoryArchive memory;
  std::shared_ptr<source::PmtilesSource> archive;
};

TEST_F(WorldMapTest, HeaderSuitsTheMap) {
  const auto& h = archive->header();
  EXPECT_EQ(h.min_zoom, 0) << "a higher minimum would make the world view fetch thousands of tiles";
  EXPECT_EQ(h.max_zoom, kMaxZoom);
  EXPECT_EQ(h.tile_type, 1);
  EXPECT_EQ(h.tile_compression, 2);
  EXPECT_EQ(h.internal_compression, 2);
  EXPECT_EQ(h.addressed_tiles_count, kTileCount);
  EXPECT_LT(h.tile_entries_count, kTileCount) << "runs of equal ocean tiles";
  EXPECT_LE(h.root_dir_offset + h.root_dir_length, 16384u);
  EXPECT_LE(h.metadata_offset + h.metadata_length, 16384u);
  EXPECT_EQ(memory.ranges.size(), 1u) << "opening takes one read";
  EXPECT_EQ(archive->attribution(), "Made with Natural Earth");
  EXPECT_NEAR(h.min_lon, -180, 1e-6);
  EXPECT_NEAR(h.max_lat, 85.0511, 1e-3);
}

TEST_F(WorldMapTest, EveryTileReadsBackAndDecodesWithTheFourLayers) {
  std::size_t labels = 0;
  for (std::uint8_t z = 0; z <= kMaxZoom; ++z)
    for (std::uint32_t x = 0; x < (1u << z); ++x)
      for (std::uint32_t y = 0; y < (1u << z); ++y) {
        const auto bytes = MemoryArchive::fetch(archive, {z, x, y});
        ASSERT_TRUE(bytes && *bytes) << int(z) << "/" << x << "/" << y;
        const auto layers = mvt::decode_tile(**bytes);
        ASSERT_TRUE(layers) << layers.error().to_string();
        ASSERT_EQ(layers->size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*layers)[i].name, writer::kWorldLayers[i]);
        if (z == 0) {
          EXPECT_EQ((*layers)[1].features.size(), 1u) << "the land";
          EXPECT_EQ((*layers)[2].features.size(), 1u) << "the borders";
          labels = (*layers)[3].features.size();
        }
      }
  EXPECT_GT(labels, 200u) << "one label per named country";
  EXPECT_EQ(MemoryArchive::fetch(archive, {kMaxZoom + 1, 0, 0}).value(), std::nullopt);
}

TEST_F(WorldMapTest, StyleDrawsTheArchiveLayersWithMatchingZooms) {
  const auto document = orv_json::parse(orv::testing::file_contents(kDir / "style.json"));
  ASSERT_TRUE(document) << document.error().message;
  const auto style = style::parse_style(*document);
  ASSERT_TRUE(style) << style.error().to_string();
  EXPECT_FALSE(style->sprite);
  ASSERT_EQ(style->sources.size(), 1u);
  const auto* world = style->sources.begin()->second.vector();
  ASSERT_TRUE(world);
  EXPECT_EQ(world->url, "pmtiles://https://map.orv.invalid/world.pmtiles");
  EXPECT_EQ(world->minzoom, archive->header().min_zoom);
  EXPECT_EQ(world->maxzoom, archive->header().max_zoom);
  for (const auto& layer : style->layers) {
    if (!layer.source_layer) continue;
    EXPECT_NE(std::ranges::find(writer::kWorldLayers, *layer.source_layer), writer::kWorldLayers.end())
        << layer.id << " draws " << *layer.source_layer << ", which no tile has";
  }
}

TEST_F(WorldMapTest, ToolsReadTheArchiveAndTheStyle) {
  const std::string archive_path = (kDir / "world.pmtiles").string();
  const ToolRun header = run_tool(std::string(ORV_PMTILES) + " " + archive_path);
  EXPECT_EQ(header.status, 0) << header.out;
  EXPECT_NE(header.out.find(R"("min_zoom":0,"max_zoom":6)"), std::string::npos) << header.out;
  EXPECT_NE(header.out.find(R"("attribution":"Made with Natural Earth")"), std::string::npos);

  const orv::testing::TempFolder temp("orv-world-map");
  const fs::path& scratch = temp.path();
  const std::string tile = (scratch / "tile.mvt").string();
  EXPECT_EQ(run_tool(std::string(ORV_PMTILES) + " " + archive_path + " 3 4 2 > " + tile).status, 0);
  const ToolRun dump = run_tool(std::string(ORV_MVT_DUMP) + " " + tile);
  EXPECT_EQ(dump.status, 0) << dump.out;
  EXPECT_NE(dump.out.find(R"("name":"country_labels")"), std::string::npos);

  const ToolRun style = run_tool(std::string(ORV_STYLE_CHECK) + " " + (kDir / "style.json").string());
  EXPECT_EQ(style.status, 0) << style.out;

  // Made again from the same data, the archive has the same bytes.
  const ToolRun tiles = run_tool(std::string(ORV_TILES_BUILD) + " " + ORV_WORLD_ATLAS + " " + (scratch / "tiles").string() +
                            " --max-zoom 6 --attribution 'Made with Natural Earth'");
  EXPECT_EQ(tiles.status, 0) << tiles.out;
  const ToolRun pack = run_tool(std::string(ORV_PMTILES_PACK) + " " + (scratch / "tiles").string() + " " +
                           (scratch / "again.pmtiles").string());
  EXPECT_EQ(pack.status, 0) << pack.out;
  EXPECT_TRUE(orv::testing::file_contents(scratch / "again.pmtiles") ==
              orv::testing::file_contents(kDir / "world.pmtiles"));
}

// The world data's tiles and their archive, read by a checker of the public
// formats written with Python's standard library alone.
TEST(WorldMapToolsTest, AnIndependentReaderAcceptsTheTilesAndTheArchive) {
  const fs::path python = "/usr/bin/python3";
  if (!fs::exists(python)) GTEST_SKIP() << "no /usr/bin/python3";
  const fs::path checker = fs::path(__FILE__).parent_path() / "check_archive.py";
  const orv::testing::TempFolder temp("orv-world-check");
  const fs::path tiles = temp.path() / "tiles", archive = temp.path() / "world.pmtiles";
  const ToolRun built =
      run_tool(std::string(ORV_TILES_BUILD) + " " + ORV_WORLD_ATLAS + " " + tiles.string() + " --max-zoom 3");
  ASSERT_EQ(built.status, 0) << built.out;
  const ToolRun packed = run_tool(std::string(ORV_PMTILES_PACK) + " " + tiles.string() + " " + archive.string());
  ASSERT_EQ(packed.status, 0) << packed.out;
  const ToolRun checked = run_tool(python.string() + " " + checker.string() + " " + archive.string() + " " + tiles.string());
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_EQ(checked.out, "checked 85 tiles\n");
}

TEST(WorldMapToolsTest, BadInputGetsAnErrorAndNoArchive) {
  const orv::testing::TempFolder temp("orv-world-tools");
  const fs::path& scratch = temp.path();
  const auto put = [&](const fs::path& relative, std::string_view text) {
    fs::create_directories((scratch / relative).parent_path());
    std::ofstream(scratch / relative) << text;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // in the tile folder
    std::string error;
  } cases[] = {
      {"no tiles", {{"notes.txt", "x"}, {"0/0/a.mvt", ""}}, "no Z/X/Y.mvt tiles in"},
      {"a column past the zoom's edge", {{"1/2/0.mvt", ""}}, "tile 1/2/0 lies outside its zoom"},
      {"a zoom too deep", {{"31/0/0.mvt", ""}}, "zoom 31 is above 30"},
      {"one tile under two names", {{"1/1/0.mvt", "a"}, {"1/1/00.mvt", "b"}}, "tile 1/1/0 appears twice"},
      {"metadata that is not an object", {{"0/0/0.mvt", ""}, {"metadata.json", "[1]"}}, "metadata.json is not a JSON object"},
  };
  for (const auto& c : cases) {
    fs::remove_all(scratch / "tiles");
    for (const auto& [path, text] : c.files) put(fs::path("tiles") / path, text);
    const ToolRun pack = run_tool(std::string(ORV_PMTILES_PACK) + " " + (scratch / "tiles").string() + " " +
                             (scratch / "out.pmtiles").string());
    EXPECT_EQ(pack.status, 1 << 8) << c.name;
    EXPECT_NE(pack.out.find("orv-pmtiles-pack: " + c.error), std::string::npos) << c.name << ": " << pack.out;
    EXPECT_FALSE(fs::exists(scratch / "out.pmtiles")) << c.name;
  }

  put("bad.json", R"({"type":"Topology","arcs":[],"objects":{"land":{"type":"Polygon","arcs":[[0]]}}})");
  const ToolRun tiles = run_tool(std::string(ORV_TILES_BUILD) + " " + (scratch / "bad.json").string() + " " +
                            (scratch / "cut").string());
  EXPECT_EQ(tiles.status, 1 << 8);
  EXPECT_EQ(tiles.out, "orv-tiles-build: " + (scratch / "bad.json").string() + ": TopoJSON: arc index 0 out of range\n");
  const ToolRun missing = run_tool(std::string(ORV_TILES_BUILD) + " " + (scratch / "none.json").string() + " " +
                              (scratch / "cut").string());
  EXPECT_EQ(missing.out,
            "orv-tiles-build: cannot read " + (scratch / "none.json").string() + ": No such file or directory\n");
  const ToolRun reused = run_tool(std::string(ORV_TILES_BUILD) + " " + (scratch / "bad.json").string() + " " +
                             (scratch / "tiles").string());
  EXPECT_EQ(reused.out, "orv-tiles-build: " + (scratch / "tiles").string() + " is not empty; give a new or empty folder\n");
}

// A zoom or column folder that cannot be listed fails the run wherever it
// comes in the listing, instead of its tiles going missing from an archive
// reported whole. Root lists any folder, so it drops its rights in a user
// namespace of its own.
TEST(WorldMapToolsTest, AFolderThatCannotBeListedIsAnErrorAndLeavesNoArchive) {
  std::string as_user;
  if (::geteuid() == 0) {
    if (run_tool("unshare -U true").status != 0) GTEST_SKIP() << "root lists any folder and cannot leave its rights";
    as_user = "unshare -U ";
  }
  const orv::testing::TempFolder temp("orv-world-tools");
  const fs::path& scratch = temp.path();
  const fs::path tiles = scratch / "tiles";
  for (const char* tile : {"0/0/0.mvt", "1/0/0.mvt", "1/1/1.mvt", "2/1/1.mvt", "2/2/3.mvt", "3/5/5.mvt", "4/9/9.mvt"}) {
    fs::create_directories((tiles / tile).parent_path());
    std::ofstream(tiles / tile).put('x');
  }
  struct Case {
    const char* folder;
  } cases[] = {{"0"}, {"1"}, {"2"}, {"3"}, {"1/1"}, {"2/2"}};
  for (const auto& c : cases) {
    fs::remove(scratch / "out.pmtiles");
    fs::permissions(tiles / c.folder, fs::perms::none);
    const ToolRun pack = run_tool(as_user + ORV_PMTILES_PACK + " " + tiles.string() + " " + (scratch / "out.pmtiles").string());
    fs::permissions(tiles / c.folder, fs::perms::owner_all);
    EXPECT_EQ(pack.status, 1 << 8) << c.folder << ": " << pack.out;
    EXPECT_EQ(pack.out, "orv-pmtiles-pack: cannot list " + (tiles / c.folder).string() + ": Permission denied\n")
        << c.folder;
    EXPECT_FALSE(fs::exists(scratch / "out.pmtiles")) << c.folder;
  }
}

// The archive is written under a name of its own and renamed into place:
// a link planted beside the archive, where a fixed name would put the new
// bytes, leads nowhere, and a file it points to keeps its content.
TEST(WorldMapToolsTest, PackingNeverWritesThroughALinkPlantedBesideTheArchive) {
  const orv::testing::TempFolder temp("orv-world-tools");
  const fs::path& scratch = temp.path();
  fs::create_directories(scratch / "tiles/0/0");
  std::ofstream(scratch / "tiles/0/0/0.mvt").put('x');
  std::ofstream(scratch / "victim") << "precious";
  fs::create_symlink(scratch / "victim", scratch / "out.pmtiles.partial");

  const ToolRun pack = run_tool(std::string(ORV_PMTILES_PACK) + " " + (scratch / "tiles").string() + " " +
                                (scratch / "out.pmtiles").string());
  EXPECT_EQ(pack.status, 0) << pack.out;
  EXPECT_EQ(orv::testing::file_contents(scratch / "victim"), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch / "out.pmtiles")));
}

// On a full disk each tool says which file it could not write and fails,
// and the packer leaves neither an archive nor its partial file. The limit
// lets no file grow at all; the signal that going past it sends is ignored,
// so the tools meet the refused write as they would on a full disk.
TEST(WorldMapToolsTest, AFullDiskIsAnErrorAndLeavesNoArchive) {
  const orv::testing::TempFolder temp("orv-world-tools");
  const fs::path& scratch = temp.path();
  const std::string full = "trap '' XFSZ; ulimit -f 0; ";
  fs::create_directories(scratch / "tiles/0/0");
  std::ofstream(scratch / "tiles/0/0/0.mvt").put('x');

  const ToolRun pack = run_tool(full + ORV_PMTILES_PACK + " " + (scratch / "tiles").string() + " " +
                                (scratch / "out.pmtiles").string());
  EXPECT_EQ(pack.status, 1 << 8) << pack.out;
  EXPECT_NE(pack.out.find("orv-pmtiles-pack: cannot write " + (scratch / "out.pmtiles").string() + ": "),
            std::string::npos)
      << pack.out;
  for (const auto& entry : fs::directory_iterator(scratch)) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("out.pmtiles") || name.starts_with(".orv-pmtiles-pack-")) << entry.path();
  }

  // One square country: its tile is small enough to wait in the stream's
  // buffer until the file is closed.
  std::ofstream(scratch / "square.json")
      << R"({"type":"Topology","arcs":[[[0,0],[10,0],[10,10],[0,10],[0,0]]],"objects":{)"
      << R"("land":{"type":"Polygon","arcs":[[0]]},"countries":{"type":"GeometryCollection",)"
      << R"("geometries":[{"type":"Polygon","arcs":[[0]],"properties":{"name":"Square"}}]}}})";
  const ToolRun tiles = run_tool(full + ORV_TILES_BUILD + " " + (scratch / "square.json").string() + " " +
                                 (scratch / "cut").string() + " --max-zoom 0");
  EXPECT_EQ(tiles.status, 1 << 8) << tiles.out;
  EXPECT_EQ(tiles.out, "orv-tiles-build: cannot write " + (scratch / "cut/0/0/0.mvt").string() + ": File too large\n");
  EXPECT_FALSE(fs::exists(scratch / "cut")) << "a folder of some tiles would pack as if whole";
  // A folder that was there, empty, stays and is left empty.
  fs::create_directory(scratch / "empty");
  const ToolRun into_empty = run_tool(full + ORV_TILES_BUILD + " " + (scratch / "square.json").string() + " " +
                                      (scratch / "empty").string() + " --max-zoom 0");
  EXPECT_EQ(into_empty.status, 1 << 8) << into_empty.out;
  EXPECT_TRUE(fs::is_directory(scratch / "empty"));
  EXPECT_TRUE(fs::is_empty(scratch / "empty"));
}

}  // namespace

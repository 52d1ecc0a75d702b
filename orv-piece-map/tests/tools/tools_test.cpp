#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "orv/piece_map/source/pmtiles_format.hpp"
#include "support/proto_writer.hpp"
#include "support/tool_run.hpp"

namespace {

using namespace orv_piece_map::testing;

class ToolsTest : public ToolTest {
 protected:
  using ToolTest::write;
  std::string write(const std::string& name, const Bytes& bytes) {
    return write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};

Bytes sample_tile() {
  LayerSpec layer;
  layer.name = "places";
  layer.keys = {"name"};
  layer.values = {string_value("Kyoto")};
  layer.features = {feature_message(3, {0, 0}, 1, {command(1, 1), zigzag32(10), zigzag32(20)})};
  return tile_message({layer_message(layer)});
}

TEST_F(ToolsTest, MvtDumpPrintsLayersAsJsonForRawAndGzippedTiles) {
  const std::string expected =
      R"({"layers":[{"name":"places","version":2,"extent":4096,"features":[{"id":3.0,"type":"Point",)"
      R"("properties":{"name":"Kyoto"},"geometry":[[[10.0,20.0]]]}]}]})"
      "\n";
  for (const auto& bytes : {sample_tile(), gzip(sample_tile())}) {
    ToolRun r = run_tool(std::string(ORV_MVT_DUMP) + " " + write("tile.mvt", bytes));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
  }
  const std::string bad_path = write("bad.mvt", Bytes{0x1B});
  ToolRun bad = run_tool(std::string(ORV_MVT_DUMP) + " " + bad_path);
  EXPECT_NE(bad.status, 0);
  EXPECT_EQ(bad.out, "orv-mvt-dump: " + bad_path + ": invalid: mvt: wire type 3\n");
}

// The most memory `command` held resident, in KiB, run by a shell of its
// own so that no other tool the suite ran is counted.
long peak_resident_kib(const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// A small tile whose features all name one long key prints that key once
// per feature: the dump is written out as it goes, not held whole.
TEST_F(ToolsTest, MvtDumpOfAFewKilobytesDoesNotHoldItsWholeOutputInMemory) {
  const auto peak_for = [&](std::size_t features) {
    LayerSpec layer;
    layer.keys = {std::string(64 << 10, 'k')};
    layer.values = {string_value("v")};
    layer.features.assign(features, feature_message(std::nullopt, {0, 0}, 1, {command(1, 1), zigzag32(1), zigzag32(1)}));
    const std::string tile = write("wide.mvt", tile_message({layer_message(layer)}));
    return peak_resident_kib(std::string(ORV_MVT_DUMP) + " " + tile + " > /dev/null");
  };
  // Against one feature's dump, as a sanitizer's runtime alone takes more
  // than the bound: about 250 MiB of output from a tile of about 100 KiB.
  const long one = peak_for(1), wide = peak_for(4000);
  ASSERT_GT(one, 0) << "the dump failed";
  ASSERT_GT(wide, 0) << "the dump failed";
  EXPECT_LT(wide - one, 64 << 10);
}

// A legacy "none" is the "any" of its branches negated. Converted through a
// copy of its branches per level, a filter nesting it a hundred levels deep
// over a list of about a megabyte held a hundred copies of the list at once.
TEST_F(ToolsTest, StyleCheckOfADeeplyNestedLegacyFilterHoldsItsListOnce) {
  std::string list = R"(["in", "k")";
  for (int i = 0; i < 100'000; ++i) list += ", \"v" + std::to_string(i) + "\"";
  list += "]";
  const auto peak_for = [&](int levels) {
    std::string filter = list;
    for (int i = 0; i < levels; ++i) filter = R"(["none", )" + filter + "]";
    const std::string style = write("nested.json", R"({"version": 8, "layers": [{"id": "a", "type": "fill", "filter": )" +
                                                       filter + "}]}");
    return peak_resident_kib(std::string(ORV_STYLE_CHECK) + " " + style + " > " + style + ".out");
  };
  const long flat = peak_for(0), nested = peak_for(120);
  ASSERT_GT(flat, 0) << "the check failed";
  ASSERT_GT(nested, 0) << "the check failed";
  EXPECT_LT(nested - flat, 32 << 10);
}

TEST_F(ToolsTest, PmtilesPrintsTheHeaderAndWritesTiles) {
  ArchiveSpec spec;
  spec.tiles = {{orv_piece_map::source::tile_id(1, 1, 0), sample_tile()}};
  spec.metadata = R"({"attribution":"test"})";
  const std::string archive = write("a.pmtiles", pmtiles_archive(spec));
  ToolRun header = run_tool(std::string(ORV_PMTILES) + " " + archive);
  EXPECT_EQ(header.status, 0);
  EXPECT_NE(header.out.find(R"("tile_type":1)"), std::string::npos) << header.out;
  EXPECT_NE(header.out.find(R"("metadata":{"attribution":"test"})"), std::string::npos) << header.out;
  ToolRun tile = run_tool(std::string(ORV_PMTILES) + " " + archive + " 1 1 0");
  EXPECT_EQ(tile.status, 0);
  const Bytes expected = sample_tile();
  EXPECT_EQ(tile.out, std::string(expected.begin(), expected.end()));
  ToolRun absent = run_tool(std::string(ORV_PMTILES) + " " + archive + " 1 0 0");
  EXPECT_NE(absent.status, 0);
  EXPECT_EQ(absent.out, "orv-pmtiles: the archive has no tile 1/0/0\n");
  const std::string broken_path = write("x.pmtiles", Bytes(10, 0));
  ToolRun broken = run_tool(std::string(ORV_PMTILES) + " " + broken_path);
  EXPECT_EQ(broken.out, "orv-pmtiles: " + broken_path + ": invalid: PMTiles: header shorter than 127 bytes\n");
  const std::string empty_path = write("empty.pmtiles", Bytes());
  ToolRun empty = run_tool(std::string(ORV_PMTILES) + " " + empty_path);
  EXPECT_EQ(empty.out, "orv-pmtiles: invalid: PMTiles: " + empty_path + " is empty\n");
}

// Output sent to a full disk fails the run with the reason, whatever the
// tool prints: a tile's layers, a style's summary, an archive's header or
// one of its tiles.
TEST_F(ToolsTest, ToolsFailWhenTheirOutputCannotBeWritten) {
  ArchiveSpec spec;
  spec.tiles = {{orv_piece_map::source::tile_id(1, 1, 0), sample_tile()}};
  const std::string archive = write("a.pmtiles", pmtiles_archive(spec));
  const std::string tile = write("tile.mvt", sample_tile());
  const std::string style = write("style.json", R"({"version": 8, "sources": {}, "layers": []})");
  struct Case {
    std::string name, command;
  };
  const Case cases[] = {
      {"orv-mvt-dump", std::string(ORV_MVT_DUMP) + " " + tile},
      {"orv-style-check", std::string(ORV_STYLE_CHECK) + " " + style},
      {"orv-pmtiles", std::string(ORV_PMTILES) + " " + archive},
      {"orv-pmtiles", std::string(ORV_PMTILES) + " " + archive + " 1 1 0"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run_tool(c.command).status, 0) << c.command;
    const ToolRun full = run_tool("{ " + c.command + " > /dev/full; }");
    EXPECT_EQ(full.status, 1 << 8) << c.command;
    EXPECT_EQ(full.out, c.name + ": cannot write the output: No space left on device\n") << c.command;
  }
}

TEST_F(ToolsTest, PmtilesRefusesArchivesWhoseRangesLie) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  struct Case {
    const char* name;
    std::size_t field;
    std::uint64_t value;
    const char* tile;  // empty: only open
    std::string out;
  };
  // 128 bytes: the header and a one-byte root directory at 127.
  Bytes cut = pmtiles_archive({});
  cut.resize(128);
  set_header_field(cut, 8, 127);
  set_header_field(cut, 16, 1);
  const Case cases[] = {
      {"root length wraps", 16, kMax, "", "a.pmtiles: invalid: PMTiles: offset 127 + 18446744073709551615 overflows 64 bits\n"},
      {"root offset past the end", 8, 1u << 20, "", "a.pmtiles ends before byte 1048576: the archive is cut short\n"},
      {"tile data past the end", 56, kMax - 1, " 0 0 0", "a.pmtiles ends before byte 18446744073709551614: the archive is cut short\n"},
      {"tile data wraps", 56, kMax, " 0 0 0", "a.pmtiles: invalid: PMTiles: offset 18446744073709551615 + 1 overflows 64 bits\n"},
  };
  for (const Case& c : cases) {
    Bytes archive = c.tile[0] ? pmtiles_archive({}) : cut;
    set_header_field(archive, c.field, c.value);
    const std::string path = write("a.pmtiles", archive);
    ToolRun r = run_tool(std::string(ORV_PMTILES) + " " + path + c.tile);
    EXPECT_EQ(r.status, 1 << 8) << c.name << ": exits with 1, no abort";
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.name << ": " << r.out;
  }
}

}  // namespace

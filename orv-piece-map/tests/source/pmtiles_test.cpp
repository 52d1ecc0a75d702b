#include <gtest/gtest.h>

#include <charconv>

#include "orv/piece_map/source/pmtiles_source.hpp"
#include "support/proto_writer.hpp"

namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::source;
using namespace orv_piece_map::testing;

struct TileIdCase {
  std::uint8_t z;
  std::uint32_t x, y;
  std::uint64_t id;
};

TEST(PmtilesFormat, TileIdsFollowTheHilbertCurve) {
  const TileIdCase cases[] = {{0, 0, 0, 0},  {1, 0, 0, 1},  {1, 0, 1, 2},  {1, 1, 1, 3}, {1, 1, 0, 4},
                              {2, 0, 0, 5},  {2, 3, 0, 20}, {2, 3, 3, 15}, {3, 1, 2, 34}};
  for (const auto& c : cases) EXPECT_EQ(tile_id(c.z, c.x, c.y), c.id) << int(c.z) << "/" << c.x << "/" << c.y;
}

TEST(PmtilesFormat, DirectoriesDecodeWithBackToBackOffsets) {
  auto entries = parse_directory(directory_bytes({{10, 0, 5, 3}, {20, 5, 7, 1}, {21, 100, 1, 0}}));
  ASSERT_TRUE(entries) << entries.error().to_string();
  EXPECT_EQ(*entries, (std::vector<DirectoryEntry>{{10, 0, 5, 3}, {20, 5, 7, 1}, {21, 100, 1, 0}}));
  EXPECT_EQ(find_entry(*entries, 9), nullptr);
  EXPECT_EQ(find_entry(*entries, 12)->tile_id, 10u);
  EXPECT_EQ(find_entry(*entries, 25)->tile_id, 21u);
}

TEST(PmtilesFormat, MalformedDirectoriesAreRefused) {
  struct Case {
    Bytes bytes;
    std::string message;
  };
  const Case cases[] = {
      {Bytes{}, "truncated"},
      {Bytes{0}, "entry count does not fit the directory"},
      {Bytes{50, 0, 0, 0}, "entry count does not fit the directory"},
      {Bytes{1, 0, 1, 5, 0}, "offset 0 for the first entry"},
      {Bytes{1, 0, 1, 0, 1}, "entry length 0"},
      {Bytes{1, 0, 1, 5}, "truncated"},
      {ProtoWriter().varint(1).varint(0).varint(1ull << 33).varint(1).varint(1).out, "run length too large"},
      {Bytes{1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 1, 1, 1}, "varint too long"},
      {ProtoWriter().varint(2).varint(~0ull).varint(1).varint(1).varint(1).varint(1).varint(1).varint(1).varint(1).out,
       "tile id overflow"},
  };
  for (const auto& c : cases) {
    auto result = parse_directory(c.bytes);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().to_string(), "invalid: PMTiles directory: " + c.message);
  }
}

TEST(PmtilesFormat, HeaderChecksComeInOrder) {
  Bytes archive = pmtiles_archive({});
  EXPECT_TRUE(parse_pmtiles_header(archive));
  const auto error = [](Bytes b) { return parse_pmtiles_header(b).error().to_string(); };
  EXPECT_EQ(error(Bytes(archive.begin(), archive.begin() + 126)), "invalid: PMTiles: header shorter than 127 bytes");
  Bytes magic = archive;
  magic[0] = 'X';
  EXPECT_EQ(error(magic), "invalid: PMTiles: bad magic");
  Bytes version = archive;
  version[7] = 2;
  EXPECT_EQ(error(version), "unsupported: PMTiles version 2");
  Bytes compression = archive;
  compression[98] = 5;
  EXPECT_EQ(error(compression), "invalid: PMTiles: compression 5");
  auto header = parse_pmtiles_header(archive);
  EXPECT_EQ(header->min_lon, -180);
  EXPECT_EQ(header->max_lat, 85);
}

// Serves an archive from memory the way an HTTP server would.
struct FakeServer {
  explicit FakeServer(Bytes bytes) : file(std::move(bytes)) {}
  Bytes file;
  bool honour_ranges = true;
  int requests = 0;
  std::vector<std::string> ranges;

  RangeGet getter() {
    return [this](const std::string&, const std::string& range) -> std::expected<HttpAnswer, MapError> {
      ++requests;
      ranges.push_back(range);
      if (!honour_ranges) return HttpAnswer{200, file};
      std::uint64_t first = 0, last = 0;
      const auto dash = range.find('-');
      std::from_chars(range.data() + 6, range.data() + dash, first);
      std::from_chars(range.data() + dash + 1, range.data() + range.size(), last);
      if (first >= file.size()) return HttpAnswer{416, {}};
      last = std::min<std::uint64_t>(last, file.size() - 1);
      return HttpAnswer{206, Bytes(file.begin() + first, file.begin() + last + 1)};
    };
  }
};

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(PmtilesSource, OpensWithOneRequestAndFetchesTiles) {
  ArchiveSpec spec;
  spec.tiles = {{tile_id(0, 0, 0), bytes_of("world")}, {tile_id(1, 1, 0), bytes_of("north-east")}};
  spec.metadata = R"({"attribution":"© Test Data","name":"t"})";
  spec.internal_compression = 2;
  FakeServer server(pmtiles_archive(spec));
  auto source = PmtilesSource::open(server.getter(), "https://example.test/a.pmtiles");
  ASSERT_TRUE(source) << source.error().to_string();
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(server.ranges[0], "bytes=0-16383");
  EXPECT_EQ((*source)->attribution(), "© Test Data");
  EXPECT_EQ((*source)->fetch({1, 1, 0}).value(), bytes_of("north-east"));
  EXPECT_EQ((*source)->fetch({1, 0, 0}).value(), std::nullopt);
  EXPECT_EQ((*source)->fetch({15, 0, 0}).value(), std::nullopt) << "above max zoom";
  EXPECT_EQ(server.requests, 2) << "absent tiles cost no request";
}

TEST(PmtilesSource, RunsShareBytesAndLeavesAreCached) {
  ArchiveSpec spec;
  for (std::uint64_t id = 1; id <= 20; ++id) spec.tiles[id] = bytes_of("tile-" + std::to_string(id));
  spec.leaf_size = 4;
  spec.padding = 20000;  // tile data beyond the first read
  spec.tile_compression = 2;
  for (auto& [id, bytes] : spec.tiles) bytes = gzip(bytes);
  FakeServer server(pmtiles_archive(spec));
  auto source = PmtilesSource::open(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  const auto expected = [](std::uint8_t z, std::uint32_t x, std::uint32_t y) {
    return bytes_of("tile-" + std::to_string(tile_id(z, x, y)));
  };
  EXPECT_EQ((*source)->fetch({2, 0, 0}).value(), expected(2, 0, 0));
  const int after_first = server.requests;
  EXPECT_EQ((*source)->fetch({2, 1, 0}).value(), expected(2, 1, 0));  // id 6: the same leaf (5..8)
  EXPECT_EQ(server.requests, after_first + 1);
  EXPECT_EQ((*source)->cached_leaves(), 1u);

  server.honour_ranges = false;  // a server that ignores ranges still serves the right slice
  EXPECT_EQ((*source)->fetch({2, 1, 1}).value(), expected(2, 1, 1));
}

TEST(PmtilesSource, OpeningFailuresNameTheirCause) {
  ArchiveSpec raster;
  raster.tile_type = 2;
  FakeServer a(pmtiles_archive(raster));
  EXPECT_EQ(PmtilesSource::open(a.getter(), "u").error().to_string(),
            "unsupported: PMTiles tile type 2 (only MVT archives draw)");
  ArchiveSpec broken_metadata;
  broken_metadata.metadata = "{\"a\":";
  FakeServer b(pmtiles_archive(broken_metadata));
  EXPECT_EQ(PmtilesSource::open(b.getter(), "u").error().to_string(),
            "invalid: PMTiles metadata: EOF while parsing a value at line 1 column 5");
  ArchiveSpec array_metadata;
  array_metadata.metadata = "[1]";
  FakeServer c(pmtiles_archive(array_metadata));
  EXPECT_EQ(PmtilesSource::open(c.getter(), "u").value()->attribution(), std::nullopt);
  ArchiveSpec no_metadata;
  no_metadata.metadata = "";
  FakeServer d(pmtiles_archive(no_metadata));
  EXPECT_TRUE(PmtilesSource::open(d.getter(), "u").value()->metadata().is_null());
  FakeServer missing(Bytes{});
  EXPECT_EQ(PmtilesSource::open(missing.getter(), "https://x/a.pmtiles").error().to_string(),
            "https://x/a.pmtiles answered 416");
}

TEST(PmtilesSource, ShortRangeAnswersFailBeyondTheFirstRead) {
  auto get = [&](const std::string&, const std::string&) -> std::expected<HttpAnswer, MapError> {
    return HttpAnswer{206, Bytes(100, 1)};
  };
  EXPECT_EQ(read_range(get, "u", 0, 16384).value().size(), 100u) << "a small archive answers all it has";
  EXPECT_EQ(read_range(get, "u", 20000, 200).error().to_string(), "invalid: PMTiles: u answered fewer bytes than asked");
  EXPECT_TRUE(read_range(get, "u", 5, 0).value().empty());
}

TEST(PmtilesSource, LeafCyclesEndAtTheDepthLimit) {
  // The root and the leaf it points to are one directory whose entry points
  // back at that same leaf.
  const Bytes cycle = directory_bytes({{0, 0, 5, 0}});
  ASSERT_EQ(cycle.size(), 5u);
  Bytes file = pmtiles_archive({});
  file.resize(127);
  const auto put = [&](std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(8, 127);         // root directory
  put(16, cycle.size());
  put(32, 0);          // no metadata
  put(40, 127);        // leaf section starts at the root itself
  file.insert(file.end(), cycle.begin(), cycle.end());
  FakeServer server(file);
  auto source = PmtilesSource::open(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  EXPECT_EQ((*source)->fetch({0, 0, 0}).error().to_string(), "invalid: PMTiles: leaf directories nested too deep");
}

}  // namespace

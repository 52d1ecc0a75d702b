/*
 * Tests a PMTiles reader from the bottom up: tile ids, directories, header and compression codes
 * as pure functions, then the source that opens an archive and fetches tiles, then the range
 * parsing beneath it. Most source tests build an archive in memory, serve it through a FakeServer,
 * open it with open_now and read it with fetch_now, so futures finish within the call. The
 * server's request count and list of ranges are the shared state that shows which reads were
 * saved. Tests of concurrent fetches wrap the same getter in a gate and poll by hand. Malformed
 * archives are made by overwriting header fields at byte offsets and appending hand-built
 * directories.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <limits>
#include <random>

#include <fmt/format.h>

#include "orv/piece_map/source/pmtiles_source.hpp"
#include "support/memory_archive.hpp"
#include "support/proto_writer.hpp"

namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::source;
using namespace orv_piece_map::testing;

// One tile and the id it must map to. Ids number the tiles of zoom 0 first, then those of zoom 1
// and so on, so an id alone tells both the zoom and the place on that zoom's curve.
struct TileIdCase {
  std::uint8_t z;
  std::uint32_t x, y;
  std::uint64_t id;
};

TEST(PmtilesFormat, TileIdsFollowTheHilbertCurve) {
  constexpr std::uint32_t kLast26 = (1u << 26) - 1, kLast31 = (1u << 31) - 1;
  // Zoom 3 starts after the 1 + 4 + 16 = 21 tiles above it, so id 34 for 3/1/2 is place 13 on its
  // curve. Zoom 2 runs from 5 at its corner 0/0 to 20 at 3/0, which pins down both ends of the
  // curve and so its orientation.
  const TileIdCase cases[] = {
      {0, 0, 0, 0},  {1, 0, 0, 1},  {1, 0, 1, 2},  {1, 1, 1, 3}, {1, 1, 0, 4},
      {2, 0, 0, 5},  {2, 3, 0, 20}, {2, 3, 3, 15}, {3, 1, 2, 34},
      // Deep zooms, where the curve's quarter sizes pass 32 bits: each zoom's
      // first id follows the (4^z - 1) / 3 tiles above it, its last id ends
      // where the next zoom starts.
      {12, 0, 0, 5592405},
      {12, 4095, 0, 22369620},
      {12, 2200, 1343, 19866004},
      {26, 0, 0, 1501199875790165},
      {26, kLast26, kLast26, 4503599627370495},
      {26, kLast26, 0, 6004799503160660},
      {26, 35000000, 22000000, 5331251178014037},
      // The deepest zoom whose ids fit 64 bits.
      {31, 0, 0, 1537228672809129301},
      {31, 0, kLast31, 3074457345618258602},
      {31, kLast31, 0, 6148914691236517204},
      {31, 1234567890, 987654321, 5369150126902342146},
  };
  // The zoom is a std::uint8_t, which a stream would print as a character; the cast to int makes
  // the message readable.
  for (const auto& c : cases) EXPECT_EQ(tile_id(c.z, c.x, c.y), c.id) << int(c.z) << "/" << c.x << "/" << c.y;
}

TEST(PmtilesFormat, DirectoriesDecodeWithBackToBackOffsets) {
  // Fields are tile id, offset, length and run length. The second entry's offset 5 is the first
  // one's 0 + 5, which the format stores as "right after the previous"; the third one's 100 leaves
  // a gap and must be stored outright, so both forms are decoded here.
  auto entries = parse_directory(directory_bytes({{10, 0, 5, 3}, {20, 5, 7, 1}, {21, 100, 1, 0}}));
  ASSERT_TRUE(entries) << entries.error().to_string();
  EXPECT_EQ(*entries, (std::vector<DirectoryEntry>{{10, 0, 5, 3}, {20, 5, 7, 1}, {21, 100, 1, 0}}));
  // Lookup takes the last entry that starts at or before the id. Nothing starts by 9. The run of 3
  // from 10 covers 10 to 12. The entry at 21 has run length 0, which marks a pointer to a leaf, so
  // it answers for id 25 too, although no run reaches that far.
  EXPECT_EQ(find_entry(*entries, 9), nullptr);
  EXPECT_EQ(find_entry(*entries, 12)->tile_id, 10u);
  EXPECT_EQ(find_entry(*entries, 25)->tile_id, 21u);
}

TEST(PmtilesFormat, MalformedDirectoriesAreRefused) {
  struct Case {
    Bytes bytes;
    std::string message;
  };
  // A directory is a count followed by columns: id deltas, run lengths, lengths, then offsets
  // stored plus one, with 0 for "right after the previous entry". So {1, 0, 1, 5, 0} has no
  // previous entry to follow. In the last case the stored 2^64 - 1 means offset 2^64 - 2, and
  // adding the length 5 for the second entry wraps. The tile id case wraps likewise, by adding 1
  // to 2^64 - 1.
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
      {ProtoWriter().varint(2).varint(0).varint(1).varint(1).varint(1).varint(5).varint(5).varint(~0ull).varint(0).out,
       "offset overflow"},
  };
  for (const auto& c : cases) {
    auto result = parse_directory(c.bytes);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().to_string(), "invalid: PMTiles directory: " + c.message);
  }
  // A cap on the entries is checked against the stated count.
  const Bytes three = directory_bytes({{0, 0, 5, 1}, {1, 5, 5, 1}, {2, 10, 5, 1}});
  // The cap is inclusive: three entries pass a cap of three and fail a cap of two.
  EXPECT_EQ(parse_directory(three, 3).value().size(), 3u);
  EXPECT_EQ(parse_directory(three, 2).error().to_string(), "invalid: PMTiles directory: more than 2 entries");
}

TEST(PmtilesFormat, EveryTruncationOfADirectoryIsRefused) {
  // The large values take several bytes as varints, so the prefixes end inside a number as well as
  // between numbers and between columns. The count comes first and still promises three entries,
  // so a cut at a clean boundary is a truncation too.
  const Bytes whole = directory_bytes({{10, 0, 5, 3}, {300, 5, 70000, 1}, {1ull << 40, 1ull << 35, 1, 0}});
  ASSERT_TRUE(parse_directory(whole));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    auto result = parse_directory(std::span(whole).first(length));
    ASSERT_FALSE(result) << "prefix of " << length << " bytes of " << whole.size();
    EXPECT_TRUE(result.error().to_string().starts_with("invalid: PMTiles directory: ")) << result.error().to_string();
  }
}

TEST(PmtilesFormat, HeaderChecksComeInOrder) {
  // Each case below damages a copy of this archive in one place, so the message can come from that
  // check alone.
  Bytes archive = pmtiles_archive({});
  EXPECT_TRUE(parse_pmtiles_header(archive));
  const auto error = [](Bytes b) { return parse_pmtiles_header(b).error().to_string(); };
  EXPECT_EQ(error(Bytes(archive.begin(), archive.begin() + 126)), "invalid: PMTiles: header shorter than 127 bytes");
  Bytes magic = archive;
  magic[0] = 'X';
  EXPECT_EQ(error(magic), "invalid: PMTiles: bad magic");
  Bytes version = archive;
  // An unknown version is reported as unsupported and not as invalid: the file may be sound, but
  // this reader can't interpret it. The magic before it is still intact.
  version[7] = 2;
  EXPECT_EQ(error(version), "unsupported: PMTiles version 2");
  Bytes compression = archive;
  compression[98] = 5;
  EXPECT_EQ(error(compression), "invalid: PMTiles: compression 5");
  auto header = parse_pmtiles_header(archive);
  EXPECT_EQ(header->min_lon, -180);
  EXPECT_EQ(header->max_lat, 85);
}

// Distinct values in every field, so that each is seen read from its own
// bytes and in full.
TEST(PmtilesFormat, HeaderFieldsDecodeFromTheirOffsets) {
  // Starting from a built archive keeps the magic and version valid; the fields after them are
  // then overwritten one by one.
  Bytes b = pmtiles_archive({});
  b.resize(kPmtilesHeaderSize);
  // Writes the low `width` bytes of a value, least significant first, as the header stores its
  // integers. Negative coordinates are cast to 32 bits before the call, and their two's complement
  // pattern is what lands in the file.
  const auto put = [&b](std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // Both the top and the bottom byte of field i hold i + 1. A read that drops the upper half,
  // reverses the bytes or starts at a neighbouring field therefore gives another number: the first
  // field, for instance, must read as 0x0100000000000001.
  for (std::uint64_t i = 0; i < 11; ++i) put(8 + 8 * i, ((i + 1) << 56) | (i + 1), 8);
  // In order: clustered, internal compression, tile compression, tile type, minimum zoom, maximum
  // zoom. The two compressions differ, so swapping them would show.
  const std::uint8_t bytes[] = {2, 1, 2, 1, 3, 14};  // from offset 96
  std::copy(std::begin(bytes), std::end(bytes), b.begin() + 96);
  // Coordinates are stored as signed 32-bit integers in units of 1e-7 degrees, so -1705000000 must
  // come back as -170.5. A reader that took the field as unsigned would give a large positive
  // longitude.
  put(102, static_cast<std::uint32_t>(-1705000000), 4);
  put(106, static_cast<std::uint32_t>(-802500000), 4);
  put(110, 1701250000, 4);
  put(114, 805000000, 4);
  b[118] = 7;
  put(119, 125000000, 4);
  put(123, static_cast<std::uint32_t>(-457500000), 4);

  const auto h = parse_pmtiles_header(b).value();
  const std::uint64_t longs[] = {h.root_dir_offset,  h.root_dir_length,   h.metadata_offset,
                                 h.metadata_length,  h.leaf_dirs_offset,  h.leaf_dirs_length,
                                 h.tile_data_offset, h.tile_data_length,  h.addressed_tiles_count,
                                 h.tile_entries_count, h.tile_contents_count};
  for (std::uint64_t i = 0; i < 11; ++i) EXPECT_EQ(longs[i], ((i + 1) << 56) | (i + 1)) << "field " << i;
  EXPECT_FALSE(h.clustered);  // only the byte 1 means clustered
  EXPECT_EQ(h.internal_compression, 1);
  EXPECT_EQ(h.tile_compression, 2);
  EXPECT_EQ(h.tile_type, 1);
  EXPECT_EQ(h.min_zoom, 3);
  EXPECT_EQ(h.max_zoom, 14);
  EXPECT_DOUBLE_EQ(h.min_lon, -170.5);
  EXPECT_DOUBLE_EQ(h.min_lat, -80.25);
  EXPECT_DOUBLE_EQ(h.max_lon, 170.125);
  EXPECT_DOUBLE_EQ(h.max_lat, 80.5);
  EXPECT_EQ(h.center_zoom, 7);
  EXPECT_DOUBLE_EQ(h.center_lon, 12.5);
  EXPECT_DOUBLE_EQ(h.center_lat, -45.75);
  b[96] = 1;
  EXPECT_TRUE(parse_pmtiles_header(b).value().clustered);
}

TEST(PmtilesFormat, CompressionCodesExpandAsStated) {
  const Bytes plain{'t', 'i', 'l', 'e'};
  const Bytes packed = gzip(plain);
  struct Case {
    std::uint8_t code;
    Bytes in, out;
  };
  // Code 1 means "none", so gzip bytes pass through packed: a stated code wins over what the data
  // looks like. Under code 0 the data decides. The lone 0x1F is the first byte of the gzip magic
  // without the second, so the check has to test the length before it looks at both.
  const Case cases[] = {
      {1, packed, packed},
      {2, packed, plain},
      // Not stated: gzip when the data says so, else as it is.
      {0, packed, plain},
      {0, plain, plain},
      {0, Bytes{0x1F}, Bytes{0x1F}},
  };
  for (const Case& c : cases) {
    auto expanded = decompress_archive_data(c.code, c.in);
    ASSERT_TRUE(expanded) << int(c.code) << ": " << expanded.error().to_string();
    EXPECT_EQ(*expanded, c.out) << int(c.code);
  }
  // The refusal follows from the code alone; the gzip data handed in is not tried as a fallback.
  EXPECT_EQ(decompress_archive_data(3, packed).error().to_string(), "unsupported: PMTiles brotli compression");
  EXPECT_EQ(decompress_archive_data(4, packed).error().to_string(), "unsupported: PMTiles zstd compression");
}

// Serves an archive from memory the way an HTTP server would.
struct FakeServer {
  explicit FakeServer(Bytes bytes) : file(std::move(bytes)) {}
  Bytes file;
  // Read at each request, so a test can open an archive with ranges honoured and then switch them
  // off for later fetches. When false, the answer is status 200 with the whole file, whatever
  // range was asked.
  bool honour_ranges = true;
  int requests = 0;
  std::vector<std::string> ranges;

  // The returned getter captures this server by pointer, so the server must outlive every source
  // opened over it. Requests are counted and their ranges kept before the answer is chosen, so
  // refused ones are counted as well.
  RangeGet getter() {
    return immediate_range_get([this](const std::string&, const std::string& range) -> std::expected<HttpAnswer, MapError> {
      ++requests;
      ranges.push_back(range);
      if (!honour_ranges) return HttpAnswer{200, file, {}};
      const auto slice = requested_slice(range, file.size());
      // A range that starts at or past the end of the file, or that doesn't parse, has no slice to
      // give and is answered 416. One that merely runs past the end is shortened to what the file
      // holds.
      if (!slice) return HttpAnswer{416, {}, {}};
      return HttpAnswer{206,
                        Bytes(file.begin() + static_cast<std::ptrdiff_t>(slice->first),
                              file.begin() + static_cast<std::ptrdiff_t>(slice->end)),
                        content_range_of(*slice, file.size())};
    });
  }
};

// The archive's futures complete at once over an immediate getter.
PmtilesSource::Opened open_now(RangeGet get, std::string url) {
  return poll_now(PmtilesSource::open(std::move(get), std::move(url))).value();
}
// The result has two layers: an error if the read failed, otherwise an optional that is empty when
// the archive has no such tile. An absent tile is a successful answer, which is why the tests
// compare `.value()` with std::nullopt.
PmtilesSource::Fetched fetch_now(const std::shared_ptr<PmtilesSource>& source, camera::TileId tile) {
  return poll_now(PmtilesSource::fetch(source, tile)).value();
}

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(PmtilesSource, OpensWithOneRequestAndFetchesTiles) {
  ArchiveSpec spec;
  // These are ids 0 and 4. Tile 1/0/0 has id 1, which falls in the gap between them, so the root
  // directory read at opening is enough to answer that it is absent. Tile 15/0/0 is turned away by
  // its zoom.
  spec.tiles = {{tile_id(0, 0, 0), bytes_of("world")}, {tile_id(1, 1, 0), bytes_of("north-east")}};
  spec.metadata = R"({"attribution":"© Test Data","name":"t"})";
  spec.internal_compression = 2;
  FakeServer server(pmtiles_archive(spec));
  auto source = open_now(server.getter(), "https://example.test/a.pmtiles");
  ASSERT_TRUE(source) << source.error().to_string();
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(server.ranges[0], "bytes=0-16383");
  EXPECT_EQ((*source)->attribution(), "© Test Data");
  EXPECT_EQ(fetch_now(*source, {1, 1, 0}).value(), bytes_of("north-east"));
  EXPECT_EQ(fetch_now(*source, {1, 0, 0}).value(), std::nullopt);
  EXPECT_EQ(fetch_now(*source, {15, 0, 0}).value(), std::nullopt) << "above max zoom";
  EXPECT_EQ(server.requests, 2) << "absent tiles cost no request";
}

TEST(PmtilesSource, RunsShareBytesAndLeavesAreCached) {
  ArchiveSpec spec;
  for (std::uint64_t id = 1; id <= 20; ++id) spec.tiles[id] = bytes_of("tile-" + std::to_string(id));
  spec.leaf_size = 4;
  spec.padding = 20000;  // tile data beyond the first read
  spec.tile_compression = 2;
  // Each tile is packed on its own, since a fetch reads the bytes of one tile and must be able to
  // expand them without its neighbours.
  for (auto& [id, bytes] : spec.tiles) bytes = gzip(bytes);
  FakeServer server(pmtiles_archive(spec));
  auto source = open_now(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  const auto expected = [](std::uint8_t z, std::uint32_t x, std::uint32_t y) {
    return bytes_of("tile-" + std::to_string(tile_id(z, x, y)));
  };
  EXPECT_EQ(fetch_now(*source, {2, 0, 0}).value(), expected(2, 0, 0));
  // Taken after the first fetch has brought in the leaf, so the next difference counts the tile
  // read alone.
  const int after_first = server.requests;
  EXPECT_EQ(fetch_now(*source, {2, 1, 0}).value(), expected(2, 1, 0));  // id 6: the same leaf (5..8)
  EXPECT_EQ(server.requests, after_first + 1);
  EXPECT_EQ((*source)->cached_leaves(), 1u);

  server.honour_ranges = false;  // a server that ignores ranges still serves the right slice
  // Id 7 is in the cached leaf as well, so what is asked for is the tile. The answer is the whole
  // file with status 200, and the source must cut the tile out at its absolute offset rather than
  // take the body's first bytes.
  EXPECT_EQ(fetch_now(*source, {2, 1, 1}).value(), expected(2, 1, 1));
}

TEST(PmtilesSource, LeavesPastTheCacheBudgetAreReadAgainPerFetch) {
  ArchiveSpec spec;
  for (std::uint64_t id = 1; id <= 12; ++id) spec.tiles[id] = bytes_of("tile-" + std::to_string(id));
  spec.leaf_size = 4;
  spec.padding = 20000;  // leaves and tiles beyond the first read
  // The twelve tiles make leaves 1..4, 5..8 and 9..12. With room for 6 entries, the first leaf
  // read takes 4; a second would bring the total to 8 and is used without being kept.
  FakeServer server(pmtiles_archive(spec));
  auto source = open_now(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  (*source)->limit_leaf_cache(6);  // room for one leaf of four entries
  // The requests a fetch of the zoom-2 tile with this id costs.
  const auto requests_for = [&](std::uint64_t id) {
    const int before = server.requests;
    // Searches the 16 tiles of zoom 2 for the one with this id, as the tests have the map from
    // tile to id but not its inverse. Ids outside 5..20 would match nothing and cost 0 requests.
    for (std::uint32_t x = 0; x < 4; ++x)
      for (std::uint32_t y = 0; y < 4; ++y)
        if (tile_id(2, x, y) == id) {
          EXPECT_EQ(fetch_now(*source, {2, x, y}).value(), bytes_of("tile-" + std::to_string(id)));
        }
    return server.requests - before;
  };
  EXPECT_EQ(requests_for(5), 2) << "its leaf (5..8), then the tile";
  EXPECT_EQ(requests_for(6), 1) << "the cached leaf";
  EXPECT_EQ(requests_for(9), 2) << "its leaf (9..12) finds no room";
  EXPECT_EQ(requests_for(10), 2) << "and is read again";
  // The leaf kept is still 5..8: a leaf that finds no room does not push out one already cached.
  EXPECT_EQ((*source)->cached_leaves(), 1u);
}

TEST(PmtilesSource, OpeningFailuresNameTheirCause) {
  ArchiveSpec raster;
  raster.tile_type = 2;
  FakeServer a(pmtiles_archive(raster));
  EXPECT_EQ(open_now(a.getter(), "u").error().to_string(),
            "unsupported: PMTiles tile type 2 (only MVT archives draw)");
  ArchiveSpec broken_metadata;
  // Cut off after the colon, so the parser's own message, with its line and column, has to come
  // through behind the reader's prefix.
  broken_metadata.metadata = "{\"a\":";
  FakeServer b(pmtiles_archive(broken_metadata));
  EXPECT_EQ(open_now(b.getter(), "u").error().to_string(),
            "invalid: PMTiles metadata: EOF while parsing a value at line 1 column 5");
  ArchiveSpec array_metadata;
  array_metadata.metadata = "[1]";
  FakeServer c(pmtiles_archive(array_metadata));
  // Metadata that is valid JSON but not an object has no attribution to give, and that is no
  // reason to refuse the tiles.
  EXPECT_EQ(open_now(c.getter(), "u").value()->attribution(), std::nullopt);
  ArchiveSpec no_metadata;
  no_metadata.metadata = "";
  FakeServer d(pmtiles_archive(no_metadata));
  EXPECT_TRUE(open_now(d.getter(), "u").value()->metadata().is_null());
  // An empty file refuses even the first byte; the refusal is told as it came.
  FakeServer empty(Bytes{});
  EXPECT_EQ(open_now(empty.getter(), "https://x/a.pmtiles").error().to_string(), "https://x/a.pmtiles answered 416");
  // These seven bytes are a correct magic, so what is refused is the length. The first range asks
  // for 16384 bytes and gets 7; the short answer itself is accepted, and the header check then
  // rejects it.
  FakeServer short_file(bytes_of("PMTiles"));
  EXPECT_EQ(open_now(short_file.getter(), "u").error().to_string(), "invalid: PMTiles: header shorter than 127 bytes");
}

// The source keeps its metadata read as JSON, which takes up to eight times
// its text: metadata past 16 MiB, however well it compresses, is refused.
TEST(PmtilesSource, MetadataPastSixteenMebibytesIsRefused) {
  constexpr std::size_t kLimit = std::size_t{16} << 20;
  for (const std::uint8_t compression : {1, 2}) {
    ArchiveSpec spec;
    spec.internal_compression = compression;
    // Two brackets around kLimit - 2 spaces make exactly 16 MiB of valid JSON, which must open.
    // The single space inserted further down makes it one byte too long. Gzipped, that text
    // shrinks to a small fraction, so the second round shows that the limit applies to the
    // expanded size.
    spec.metadata = "[" + std::string(kLimit - 2, ' ') + "]";
    FakeServer at(pmtiles_archive(spec));
    auto opened = open_now(at.getter(), "u");
    ASSERT_TRUE(opened) << opened.error().to_string();
    EXPECT_TRUE((*opened)->metadata().is_array());
    spec.metadata.insert(1, " ");
    FakeServer over(pmtiles_archive(spec));
    auto refused = open_now(over.getter(), "u");
    ASSERT_FALSE(refused) << "compression " << int{compression};
    EXPECT_EQ(refused.error().to_string(), "invalid: PMTiles metadata: larger than 16 MiB");
  }
}

// The source keeps its root directory while it lives. A gzipped root of
// tens of kilobytes can expand to 16 million entries (384 MiB): one larger
// than the leaf cache may keep in all is refused, one of that size opens.
TEST(PmtilesSource, ARootLargerThanTheLeafCacheIsRefused) {
  const auto archive_with_root = [](std::size_t entries) {
    // Every tile id 0, runs and lengths 1, offsets back to back from 0.
    Bytes root = ProtoWriter().varint(entries).out;
    // One byte per value: the id deltas are 0, the run lengths and lengths are 1. The first offset
    // is stored as 1, meaning offset 0, and the zeros after it mean "right after the previous
    // entry". This writes the columns directly, without a vector of entries, and the repeated
    // bytes compress very well.
    root.insert(root.end(), entries, 0);
    root.insert(root.end(), 2 * entries, 1);
    root.push_back(1);
    root.insert(root.end(), entries - 1, 0);
    const Bytes packed = writer::gzip(root);
    Bytes file = pmtiles_archive({});
    // Keeps the header alone and drops the directory and data built with it. The fields that
    // described those parts must then be pointed at the new root: its offset at byte 8, its packed
    // length at byte 16.
    file.resize(127);
    set_header_field(file, 8, 127);
    set_header_field(file, 16, packed.size());
    set_header_field(file, 32, 0);  // no metadata
    file[97] = 2;                   // internal compression gzip
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
  };
  constexpr std::size_t kBudget = PmtilesSource::kLeafCacheEntries;
  // One entry over the budget must fail during opening, since the root is read there; with exactly
  // the budget the archive opens.
  FakeServer over(archive_with_root(kBudget + 1));
  auto refused = open_now(over.getter(), "u");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), fmt::format("invalid: PMTiles directory: more than {} entries", kBudget));
  FakeServer at(archive_with_root(kBudget));
  auto opened = open_now(at.getter(), "u");
  ASSERT_TRUE(opened) << opened.error().to_string();
}

TEST(PmtilesSource, ShortRangeAnswersFailBeyondTheFirstRead) {
  // Answers 100 bytes to whatever is asked and names no range, so the outcome depends only on the
  // offset and length requested. From offset 0 fewer bytes are accepted, because the first read
  // asks for a fixed size that a small file can't fill. At 20000 the length comes from the
  // archive, and a short answer means missing data.
  auto get = immediate_range_get([&](const std::string&, const std::string&) -> std::expected<HttpAnswer, MapError> {
    return HttpAnswer{206, Bytes(100, 1), {}};
  });
  const auto read = [&](std::uint64_t offset, std::uint64_t length) {
    return poll_now(read_range(get, "u", offset, length)).value();
  };
  EXPECT_EQ(read(0, 16384).value().size(), 100u) << "a small archive answers all it has";
  EXPECT_EQ(read(20000, 200).error().to_string(), "invalid: PMTiles: u answered fewer bytes than asked");
  EXPECT_TRUE(read(5, 0).value().empty());
}

TEST(PmtilesSource, AnswersForOtherBytesThanAskedFail) {
  struct Case {
    const char* name;
    std::uint16_t status;
    std::optional<std::string> content_range;
    std::size_t body;
    std::string error;  // empty: the read succeeds
  };
  // The read asks for 200 bytes from 20000, so it ends before 20200. A partial answer must name
  // that range, if it names one, and fit its stated total: 20100 is too small. A whole-file answer
  // carries no range and is sliced instead, so a body of 20100 bytes ends too early while 30000 is
  // enough. The key in the address must appear as *** in the errors.
  const Case cases[] = {
      {"the asked range", 206, "bytes 20000-20199/90000", 200, ""},
      {"no Content-Range to check", 206, std::nullopt, 200, ""},
      {"an unknown total", 206, "bytes 20000-20199/*", 200, ""},
      {"the unit in capitals", 206, "BYTES 20000-20199/90000", 200, ""},
      {"another start", 206, "bytes 0-199/90000", 200,
       "invalid: PMTiles: https://x/a.pmtiles?key=*** answered the range bytes 0-199/90000 for bytes=20000-20199"},
      {"more bytes than named", 206, "bytes 20000-20099/90000", 200,
       "invalid: PMTiles: https://x/a.pmtiles?key=*** answered the range bytes 20000-20099/90000 for bytes=20000-20199"},
      {"a range past the total", 206, "bytes 20000-20199/20100", 200,
       "invalid: PMTiles: https://x/a.pmtiles?key=*** answered the range bytes 20000-20199/20100 for bytes=20000-20199"},
      {"a whole file ending early", 200, std::nullopt, 20100,
       "invalid: PMTiles: https://x/a.pmtiles?key=*** answered fewer bytes than asked"},
      {"a whole file", 200, std::nullopt, 30000, ""},
      {"a refusal", 500, std::nullopt, 0, "https://x/a.pmtiles?key=*** answered 500"},
      {"a file ending before the range", 416, std::nullopt, 0, "https://x/a.pmtiles?key=*** answered 416"},
  };
  for (const Case& c : cases) {
    const Bytes body(c.body, 7);
    auto result = range_bytes(c.status, c.content_range, body, "https://x/a.pmtiles?key=SECRET", 20000, 200);
    EXPECT_EQ(result ? "" : result.error().to_string(), c.error) << c.name;
    if (result) {
      // Also checks that a 30000-byte whole-file answer has been cut to the 200 bytes asked.
      EXPECT_EQ(result->size(), 200u) << c.name;
    }
  }
}

// Tiles 1..20 reading "tile-<id>", in leaves of four, their data past the first read.
ArchiveSpec tiles_in_leaves() {
  ArchiveSpec spec;
  for (std::uint64_t id = 1; id <= 20; ++id) spec.tiles[id] = bytes_of("tile-" + std::to_string(id));
  spec.leaf_size = 4;
  spec.padding = 20000;
  return spec;
}

TEST(PmtilesSource, AServerIgnoringRangesIsAskedOnce) {
  FakeServer server(pmtiles_archive(tiles_in_leaves()));
  server.honour_ranges = false;
  auto source = open_now(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  // This row has ids 10, 11, 14 and 15, which lie in two different leaves. With four tiles and two
  // leaves needed, a count of one request shows that directories and tiles alike are taken from
  // the kept file.
  for (std::uint32_t x = 0; x < 4; ++x)
    EXPECT_EQ(fetch_now(*source, {2, x, 3}).value(), bytes_of("tile-" + std::to_string(tile_id(2, x, 3))));
  EXPECT_EQ(server.requests, 1) << "the whole file came with the first answer";
}

TEST(PmtilesSource, ZoomsAreLimitedToThirty) {
  ArchiveSpec spec;
  spec.min_zoom = 31;
  spec.max_zoom = 255;
  FakeServer server(pmtiles_archive(spec));
  auto source = open_now(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  EXPECT_EQ((*source)->min_zoom(), 30);
  EXPECT_EQ((*source)->max_zoom(), 30);
  EXPECT_EQ((*source)->header().max_zoom, 255) << "the header itself is kept as read";
}

TEST(PmtilesSource, AnInvertedZoomRangeServesItsMaxZoomOnly) {
  ArchiveSpec spec;
  spec.tiles = {{tile_id(1, 0, 0), bytes_of("one")}, {tile_id(2, 0, 0), bytes_of("two")}};
  // With the minimum above the maximum, the lower bound used for serving drops to the maximum, so
  // zoom 1 is the one zoom served. Tile 2/0/0 is packed but must still be reported as absent.
  spec.min_zoom = 3;
  spec.max_zoom = 1;
  FakeServer server(pmtiles_archive(spec));
  auto source = open_now(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  EXPECT_EQ((*source)->min_zoom(), 3) << "reported as read";
  EXPECT_EQ(fetch_now(*source, {1, 0, 0}).value(), bytes_of("one"));
  const int before = server.requests;
  EXPECT_EQ(fetch_now(*source, {2, 0, 0}).value(), std::nullopt) << "above max zoom";
  EXPECT_EQ(fetch_now(*source, {0, 0, 0}).value(), std::nullopt) << "below both";
  EXPECT_EQ(server.requests, before) << "zooms outside cost no request";
}

// Random archives whose headers state any zoom range, holding tiles at any
// zoom up to 31, asked for tiles at zooms up to 40, against the plain rule:
// the zooms are clamped to 30, an inverted range serves its maximum only,
// and a tile in range is served exactly when it was packed. A request
// deeper than 30 never reaches the curve, whose zoom stops at 31, so it
// cannot be answered with a shallower tile; nothing out of range is read.
TEST(PmtilesSource, ZoomRangesServeExactlyThePackedTilesInRange) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937_64 rng(seed);
    // Draws from 0 to n - 1; n must be at least 1, or n - 1 would wrap.
    const auto below = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); };
    // One draw in three lands on the top four values, limit - 3 to limit, and the rest are spread
    // over 0 to limit. A plain uniform draw would seldom hit the zooms around 30 and 31, where
    // clamping matters.
    const auto zoom = [&](std::uint64_t limit) {
      return static_cast<std::uint8_t>(below(3) == 0 ? limit - below(4) : below(limit + 1));
    };
    const auto tile_at = [&](std::uint8_t z) {
      // Coordinates are 32 bits wide, so from zoom 32 on the side stops at 2^32. At zoom 40 the
      // true side of 2^40 would yield numbers that the casts below cut short.
      const std::uint64_t side = z >= 32 ? std::uint64_t{1} << 32 : std::uint64_t{1} << z;
      return camera::TileId{z, static_cast<std::uint32_t>(below(side)), static_cast<std::uint32_t>(below(side))};
    };
    ArchiveSpec spec;
    spec.min_zoom = below(2) ? zoom(34) : static_cast<std::uint8_t>(below(256));
    spec.max_zoom = below(2) ? zoom(34) : static_cast<std::uint8_t>(below(256));
    spec.leaf_size = below(2) ? 0 : 1 + below(4);
    spec.tiles.clear();
    std::vector<camera::TileId> packed;
    for (int n = 1 + static_cast<int>(below(12)); n > 0; --n) {
      const camera::TileId t = tile_at(zoom(31));
      // The text of a tile names its own coordinates, so a wrong tile served shows in the
      // comparison. A tile drawn twice, which is likely at zoom 0 with its single tile, is kept
      // once in both the archive and the list.
      if (spec.tiles.try_emplace(tile_id(t.z, t.x, t.y), bytes_of(fmt::format("{}/{}/{}", t.z, t.x, t.y))).second)
        packed.push_back(t);
    }
    MemoryArchive memory{pmtiles_archive(spec)};
    const auto archive = memory.open();
    ASSERT_TRUE(archive) << "seed " << seed << ": " << archive.error().to_string();
    const std::uint8_t high = std::min<std::uint8_t>(spec.max_zoom, 30);
    // Taking the smaller of the two bounds expresses the inverted case: a minimum of 12 with a
    // maximum of 5 gives 5..5. A minimum of 31 with a maximum of 40 gives 30..30.
    const std::uint8_t low = std::min<std::uint8_t>({spec.min_zoom, 30, high});
    std::vector<camera::TileId> probes = packed;
    for (const camera::TileId& t : packed) {
      // The same column and row at a deeper zoom would find the packed tile if the zoom were
      // ignored or cut down. With tiles packed up to zoom 31, these probes reach 40. The next line
      // adds the parent tile, whose column and row are halved.
      probes.push_back({static_cast<std::uint8_t>(t.z + 1 + below(9)), t.x, t.y});  // deeper, same numbers
      if (t.z > 0) probes.push_back({static_cast<std::uint8_t>(t.z - 1), t.x >> 1, t.y >> 1});
    }
    for (int n = 0; n < 8; ++n) probes.push_back(tile_at(zoom(40)));
    for (const camera::TileId& t : probes) {
      const std::size_t reads = memory.ranges.size();
      const auto got = MemoryArchive::fetch(*archive, t);
      const std::string where = fmt::format("seed {} tile {}/{}/{} zooms {}..{}", seed, t.z, t.x, t.y,
                                            int(spec.min_zoom), int(spec.max_zoom));
      ASSERT_TRUE(got) << where << ": " << got.error().to_string();
      const bool in_range = t.z >= low && t.z <= high;
      // Reads inside the range may go to a leaf before finding nothing, so the request count is
      // checked further down for zooms outside the range alone.
      const bool held = std::ranges::find(packed, t) != packed.end();
      if (in_range && held) {
        ASSERT_TRUE(*got) << where;
        EXPECT_EQ(**got, bytes_of(fmt::format("{}/{}/{}", t.z, t.x, t.y))) << where;
      } else {
        EXPECT_EQ(*got, std::nullopt) << where;
      }
      if (!in_range) {
        EXPECT_EQ(memory.ranges.size(), reads) << where << ": out of range costs no read";
      }
    }
  }
}

// Answers are held back until the test opens the gate, so fetches stay in
// flight together.
struct Gate {
  // Points at the test's flag, which must outlive the gate. The waker is not kept, so opening the
  // gate wakes nobody: the test has to poll the fetch again itself.
  const bool* open;
  orv_async::Poll<bool> poll(const orv_async::Waker&) {
    if (*open) return true;
    return orv_async::pending;
  }
};

// The address and range are taken by value because the coroutine may be suspended long after the
// caller's strings are gone. The flag is shared by pointer so that the test can change it while
// the answer waits.
AnswerFuture behind(const bool* open, RangeGet get, std::string url, std::string range) {
  auto answer = get(url, range);  // the server counts the request now
  Gate gate{open};
  co_await std::move(gate);
  co_return co_await std::move(answer);
}

TEST(PmtilesSource, FetchesInFlightShareALeafRead) {
  FakeServer server(pmtiles_archive(tiles_in_leaves()));
  // The gate starts open because opening the archive through open_now has to finish at once.
  bool open = true;
  RangeGet held = [&, get = server.getter()](const std::string& url, const std::string& range) {
    return behind(&open, get, url, range);
  };
  auto source = open_now(held, "u");
  ASSERT_TRUE(source) << source.error().to_string();
  const auto expected = [](std::uint32_t x, std::uint32_t y) { return bytes_of("tile-" + std::to_string(tile_id(2, x, y))); };
  const orv_async::Waker none;

  // Ids 5..8 share a leaf: the second fetch waits for the first one's read.
  open = false;
  server.requests = 0;
  auto first = PmtilesSource::fetch(*source, {2, 0, 0});
  auto second = PmtilesSource::fetch(*source, {2, 1, 0});
  // The first poll sends the leaf request and stops at the gate. The second fetch finds that leaf
  // already on its way and waits for it without sending its own.
  EXPECT_TRUE(first.poll(none).is_pending());
  EXPECT_TRUE(second.poll(none).is_pending());
  open = true;
  // With the gate open, this poll finishes the leaf read and goes on to the tile without another
  // pause. The second fetch then has its entry and needs just its own tile.
  EXPECT_EQ(first.poll(none).value().value(), expected(0, 0));
  EXPECT_EQ(second.poll(none).value().value(), expected(1, 0));
  EXPECT_EQ(server.requests, 3) << "one leaf, two tiles";

  // A dropped reader hands the leaf read on to the fetch still waiting.
  open = false;
  server.requests = 0;
  std::vector<camera::TileId> leaf_13_to_16;
  for (std::uint32_t x = 0; x < 4; ++x)
    for (std::uint32_t y = 0; y < 4; ++y)
      if ((tile_id(2, x, y) - 1) / 4 == 3) leaf_13_to_16.push_back({2, x, y});
  ASSERT_EQ(leaf_13_to_16.size(), 4u);
  std::optional<Async<PmtilesSource::Fetched>> dropped = PmtilesSource::fetch(*source, leaf_13_to_16[0]);
  auto waiting = PmtilesSource::fetch(*source, leaf_13_to_16[1]);
  server.ranges.clear();
  EXPECT_TRUE(dropped->poll(none).is_pending());
  EXPECT_TRUE(waiting.poll(none).is_pending());
  ASSERT_EQ(server.requests, 1) << "the second fetch waits for the first one's leaf";
  // Destroys the fetch in the middle of its leaf read. If the others kept waiting for a result
  // from it, `waiting` would stay pending for good; it must take over and send the request again.
  dropped.reset();
  open = true;
  EXPECT_EQ(waiting.poll(none).value().value(), expected(leaf_13_to_16[1].x, leaf_13_to_16[1].y));
  ASSERT_EQ(server.requests, 3) << "the waiting fetch read the leaf itself, then its tile";
  // The first range is the dropped fetch's leaf read. The same range again shows that the waiting
  // fetch repeated that read before it asked for its tile.
  EXPECT_EQ(server.ranges[1], server.ranges[0]);
}

// Bytes that malloc has handed out and not got back. glibc serves large blocks by mmap and counts
// them in a separate field, hblkhd; without it, a decoded leaf of many megabytes could go unseen.
std::size_t heap_in_use() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A leaf is bounded as the root is: one of more entries than the whole
// leaf cache could keep is refused, one of that many is read.
TEST(PmtilesSource, ALeafLargerThanTheLeafCacheIsRefused) {
  const auto archive_with_leaf = [](std::size_t entries) {
    // Every tile id 0, runs and lengths 1, offsets back to back from 0.
    Bytes leaf = ProtoWriter().varint(entries).out;
    leaf.insert(leaf.end(), entries, 0);
    leaf.insert(leaf.end(), 2 * entries, 1);
    leaf.push_back(1);
    leaf.insert(leaf.end(), entries - 1, 0);
    const Bytes packed_leaf = writer::gzip(leaf);
    // A single entry with run length 0 makes the root point to the leaf. Its offset 0 counts from
    // the start of the leaf section and its length is the packed size.
    const Bytes root = writer::gzip(directory_bytes({{0, 0, static_cast<std::uint32_t>(packed_leaf.size()), 0}}));
    Bytes file = pmtiles_archive({});
    file.resize(127);
    const std::uint64_t leaves_at = 127 + root.size(), tiles_at = leaves_at + packed_leaf.size();
    set_header_field(file, 8, 127);
    set_header_field(file, 16, root.size());
    set_header_field(file, 32, 0);  // no metadata
    set_header_field(file, 40, leaves_at);
    set_header_field(file, 48, packed_leaf.size());
    set_header_field(file, 56, tiles_at);
    file[97] = 2;  // internal compression gzip
    file[98] = 1;  // tiles as they are
    file.insert(file.end(), root.begin(), root.end());
    file.insert(file.end(), packed_leaf.begin(), packed_leaf.end());
    // The entries cover one byte each, back to back, so the tile data needs as many bytes as there
    // are entries. They share tile id 0, and filling the data with one letter gives the same tile
    // whichever of them the lookup picks.
    file.resize(tiles_at + entries, 't');
    return file;
  };
  constexpr std::size_t kBudget = PmtilesSource::kLeafCacheEntries;
  FakeServer over(archive_with_leaf(kBudget + 1));
  // Opening succeeds even with the oversized leaf, because a leaf is read when a fetch first needs
  // it. The refusal therefore belongs to the fetch.
  auto source = open_now(over.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  auto refused = fetch_now(*source, {0, 0, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), fmt::format("invalid: PMTiles directory: more than {} entries", kBudget));
  FakeServer at(archive_with_leaf(kBudget));
  source = open_now(at.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  auto fetched = fetch_now(*source, {0, 0, 0});
  ASSERT_TRUE(fetched) << fetched.error().to_string();
  EXPECT_EQ(fetched.value(), Bytes{'t'});
}

// A leaf past the cache budget is read again for every fetch through it;
// while the fetch waits for its tile it keeps the entry it found, not the
// leaf. Otherwise an archive of gzipped leaves, a few KiB each and tens of
// MiB decoded, takes that much again for every tile in view.
TEST(PmtilesSource, FetchesWaitingForTheirTilesHoldNoUncachedLeaf) {
  // A million entries (24 MB decoded), the last running over every tile below.
  std::vector<RawEntry> entries;
  for (std::uint32_t i = 0; i < 1'000'000; ++i) entries.push_back({i, i, 1, 1});
  // The last entry starts at id 999999 and runs for 2^32 - 1 ids. Zoom 12 starts at id 5592405, so
  // the eight tiles below fall in that one run and any copy of the leaf answers for them.
  entries.back().run_length = std::numeric_limits<std::uint32_t>::max();
  const Bytes leaf = gzip(directory_bytes(entries));
  std::vector<camera::TileId> tiles;
  std::vector<RawEntry> pointers;
  for (std::uint32_t i = 0; i < 8; ++i) {
    tiles.push_back({12, 0, i});
    // Every tile gets a pointer to its own copy of the leaf. Pointers to one shared copy would let
    // the fetches share a read, and the test would no longer show what each fetch holds on its
    // own.
    pointers.push_back({tile_id(12, 0, i), i * leaf.size(), static_cast<std::uint32_t>(leaf.size()), 0});
  }
  // A directory stores ids as differences and so needs them ascending, while the curve doesn't
  // follow the order of the rows. Sorting shuffles the offsets, which is harmless because the
  // copies are identical.
  std::ranges::sort(pointers, {}, &RawEntry::tile_id);
  const Bytes root = gzip(directory_bytes(pointers));
  Bytes file = pmtiles_archive({});
  file.resize(127);
  file[97] = 2;  // gzipped directories
  // The tile section starts where the file ends; no tile data is appended, since the tile answers
  // stay behind the closed gate until the test is over.
  const std::uint64_t leaves_at = 127 + root.size(), tiles_at = leaves_at + 8 * leaf.size();
  set_header_field(file, 8, 127);
  set_header_field(file, 16, root.size());
  set_header_field(file, 32, 0);  // no metadata
  set_header_field(file, 40, leaves_at);
  set_header_field(file, 56, tiles_at);
  file.insert(file.end(), root.begin(), root.end());
  for (int i = 0; i < 8; ++i) file.insert(file.end(), leaf.begin(), leaf.end());
  FakeServer server(file);
  const bool open = true, closed = false;
  RangeGet tiles_held = [&, get = server.getter()](const std::string& url, const std::string& range) {
    // Passing the largest possible size keeps the range from being shortened, so its start can be
    // compared with the tile section. Leaf reads go through the open gate and tile reads stop at
    // the closed one, which leaves each fetch waiting exactly after its lookup.
    const auto slice = requested_slice(range, std::numeric_limits<std::uint64_t>::max());
    return behind(slice && slice->first >= tiles_at ? &closed : &open, get, url, range);
  };
  auto source = open_now(tiles_held, "u");
  ASSERT_TRUE(source) << source.error().to_string();
  (*source)->limit_leaf_cache(0);

  const orv_async::Waker none;
  std::vector<Async<PmtilesSource::Fetched>> fetches;
  // Measured after opening, so the file and the root directory are not counted. One decoded leaf
  // alone is about 24 MB and eight would be about 192 MB, so even a single leaf still held would
  // pass the bound of 16 MiB.
  const std::size_t before = heap_in_use();
  for (const camera::TileId& tile : tiles) {
    fetches.push_back(PmtilesSource::fetch(*source, tile));
    EXPECT_TRUE(fetches.back().poll(none).is_pending());
  }
  EXPECT_EQ(server.requests, 1 + 2 * 8) << "the first read, then each fetch's leaf and its tile";
  EXPECT_LT(heap_in_use() - before, std::size_t{16} << 20);
}

TEST(PmtilesSource, LeafCyclesEndAtTheDepthLimit) {
  // The root and the leaf it points to are one directory whose entry points
  // back at that same leaf.
  const Bytes cycle = directory_bytes({{0, 0, 5, 0}});
  // The count and the four fields take one byte each, which makes the entry's length of 5 the size
  // of the directory itself. Without that match the entry would not point back at exactly these
  // bytes.
  ASSERT_EQ(cycle.size(), 5u);
  Bytes file = pmtiles_archive({});
  file.resize(127);
  set_header_field(file, 8, 127);  // root directory
  set_header_field(file, 16, cycle.size());
  set_header_field(file, 32, 0);  // no metadata
  set_header_field(file, 40, 127);  // leaf section starts at the root itself
  file.insert(file.end(), cycle.begin(), cycle.end());
  FakeServer server(file);
  auto source = open_now(server.getter(), "u");
  ASSERT_TRUE(source) << source.error().to_string();
  EXPECT_EQ(fetch_now(*source, {0, 0, 0}).error().to_string(), "invalid: PMTiles: leaf directories nested too deep");
}

// The root points to a chain of `levels` leaves, each of one entry pointing
// to the next; the last leaf (or the root, without leaves) holds tile 0.
Bytes leaf_chain(int levels) {
  const Bytes tile_entry = directory_bytes({{0, 0, 1, 1}});
  // Five bytes hold as long as the offset plus one fits a one-byte varint, that is, up to 126.
  // Offsets are 5 * level here, so the chain must stay short; the check on each leaf's size would
  // catch a longer one.
  const auto pointer_to = [](std::uint64_t offset) { return directory_bytes({{0, offset, 5, 0}}); };
  Bytes leaves;
  for (int level = 1; level <= levels; ++level) {
    // Leaves lie one after another, so leaf `level` starts at 5 * (level - 1) and the next at 5 *
    // level. With three levels the leaves at 0 and 5 point to 5 and 10, and the one at 10 holds
    // the tile.
    const Bytes leaf = level == levels ? tile_entry : pointer_to(5 * level);
    EXPECT_EQ(leaf.size(), 5u);
    leaves.insert(leaves.end(), leaf.begin(), leaf.end());
  }
  const Bytes root = levels == 0 ? tile_entry : pointer_to(0);
  PmtilesHeader header;
  header.internal_compression = header.tile_compression = 1;
  header.tile_type = 1;
  header.root_dir_offset = kPmtilesHeaderSize;
  header.root_dir_length = root.size();
  header.leaf_dirs_offset = kPmtilesHeaderSize + root.size();
  header.leaf_dirs_length = leaves.size();
  header.tile_data_offset = header.leaf_dirs_offset + leaves.size();
  header.tile_data_length = 1;
  Bytes file = header_bytes(header);
  file.insert(file.end(), root.begin(), root.end());
  file.insert(file.end(), leaves.begin(), leaves.end());
  file.push_back('t');
  return file;
}

TEST(PmtilesSource, TilesAreFoundThroughUpToThreeLevelsOfLeaves) {
  const std::pair<int, std::string> cases[] = {
      {0, ""}, {1, ""}, {3, ""},
      {4, "invalid: PMTiles: leaf directories nested too deep"},
      {5, "invalid: PMTiles: leaf directories nested too deep"},
  };
  // Three leaves below the root are followed and a fourth is refused. The archive opens in both
  // cases, as the depth shows only when a fetch walks down.
  for (const auto& [levels, error] : cases) {
    FakeServer server(leaf_chain(levels));
    auto source = open_now(server.getter(), "u");
    ASSERT_TRUE(source) << source.error().to_string();
    const auto tile = fetch_now(*source, {0, 0, 0});
    EXPECT_EQ(tile ? "" : tile.error().to_string(), error) << levels << " levels";
    if (tile) {
      EXPECT_EQ(*tile, bytes_of("t")) << levels << " levels";
    }
  }
}

TEST(PmtilesSource, OffsetsThatPassTwoToTheSixtyFourAreRefused) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // A 128-byte archive: the header and one byte of root directory, whose
  // stated length runs past every possible offset.
  Bytes wrapped = pmtiles_archive({});
  wrapped.resize(128);
  set_header_field(wrapped, 8, 127);
  set_header_field(wrapped, 16, kMax);

  ArchiveSpec leaves;
  leaves.tiles = {{0, {1}}, {1, {2}}};
  leaves.leaf_size = 1;
  struct Case {
    const char* name;
    Bytes archive;
    std::size_t field;
    std::uint64_t value;
    bool at_fetch;
    std::string error;
  };
  // An unchecked sum would wrap to a small offset and read the wrong bytes: 127 + (2^64 - 1)
  // becomes 126, and 2^64 - 2 plus 2 becomes 0. The root and metadata are read at opening, so
  // those cases fail there; the tile and leaf sections come into use with the first fetch.
  const Case cases[] = {
      {"root directory length", wrapped, 16, kMax, false,
       "invalid: PMTiles: offset 127 + 18446744073709551615 overflows 64 bits"},
      {"metadata offset", pmtiles_archive({}), 24, kMax - 1, false,
       "invalid: PMTiles: offset 18446744073709551614 + 2 overflows 64 bits"},
      {"tile data offset", pmtiles_archive({}), 56, kMax, true,
       "invalid: PMTiles: offset 18446744073709551615 + 1 overflows 64 bits"},
      {"leaf section offset", pmtiles_archive(leaves), 40, kMax, true,
       "invalid: PMTiles: offset 18446744073709551615 + 5 overflows 64 bits"},
  };
  for (const Case& c : cases) {
    Bytes archive = c.archive;
    set_header_field(archive, c.field, c.value);
    // The sum must be refused both when a range would be requested and when the slice would be cut
    // from a whole file already received, with the same message.
    for (const bool ranges : {true, false}) {
      FakeServer server(archive);
      server.honour_ranges = ranges;
      auto source = open_now(server.getter(), "u");
      std::string error = source ? "" : source.error().to_string();
      if (source && c.at_fetch) {
        auto tile = fetch_now(*source, {0, 0, 0});
        error = tile ? "" : tile.error().to_string();
      }
      EXPECT_EQ(error, c.error) << c.name << (ranges ? " (ranges)" : " (whole file)");
    }
  }
}

TEST(RangeReader, ServersAnswerTheSliceARangeAsksFor) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string range;
    std::uint64_t size;
    std::optional<ByteSlice> slice;
  };
  // A range names its last byte inclusively, while a slice ends just past it: 0-9 is {0, 10}. The
  // end is held to the file's size, so a last byte of 2^64 - 1 gives 128 for a 128-byte file,
  // where adding one first would wrap to 0. A last byte of 2^64 doesn't fit 64 bits and gives no
  // slice.
  const Case cases[] = {
      {"bytes=0-9", 100, ByteSlice{0, 10}},
      {"bytes=95-200", 100, ByteSlice{95, 100}},
      {"bytes=127-" + std::to_string(kMax), 128, ByteSlice{127, 128}},
      {"bytes=7-7", 100, ByteSlice{7, 8}},
      {"bytes=100-100", 100, std::nullopt},
      {"bytes=5-4", 100, std::nullopt},
      {"bytes=0-0", 0, std::nullopt},
      {"bytes=-5", 100, std::nullopt},
      {"bytes=1-x", 100, std::nullopt},
      {"bytes=1-18446744073709551616", 100, std::nullopt},
      {"items=0-9", 100, std::nullopt},
      {"", 100, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(requested_slice(c.range, c.size), c.slice) << c.range;
}

}  // namespace

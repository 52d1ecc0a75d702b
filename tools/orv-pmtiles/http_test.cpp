// orv-pmtiles reading an archive over HTTP: from a server that answers
// ranges (206) and from one that ignores them (200).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "loopback.hpp"
#include "orv/piece_map/source/pmtiles_format.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/temp_folder.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using orv_winhttp::testing::ServerProcess;

// Appends a base-128 number, low seven bits first, with the high bit set on each byte that has a
// successor. 300 becomes AC 02: the cast keeps the low byte of 300 | 0x80, then 300 >> 7 leaves 2.
void put_varint(Bytes& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Overwrites bytes in place, lowest first, and never grows the vector, so `out` must already reach
// `at + bytes`.
void put_le(Bytes& out, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An archive of one uncompressed tile.
Bytes one_tile_archive(std::uint8_t z, std::uint32_t x, std::uint32_t y, const std::string& tile) {
  // A directory stores its entries column by column, with ids as differences from the previous
  // one. A single entry has one value per column, and its id is written whole.
  Bytes directory;
  put_varint(directory, 1);
  put_varint(directory, orv_piece_map::source::tile_id(z, x, y));
  put_varint(directory, 1);            // run length
  put_varint(directory, tile.size());  // length
  put_varint(directory, 1);            // offset 0, written plus one
  const std::string metadata = "{}";
  Bytes out(127, 0);
  std::memcpy(out.data(), "PMTiles", 7);
  out[7] = 3;
  // The sections follow the 127-byte header without gaps. For the test's tile the directory takes
  // 5 bytes, the metadata 2 and the tile 23, so they start at 127, 132 and 134 and the archive is
  // 157 bytes long.
  const std::uint64_t root = 127, meta = root + directory.size(), data = meta + metadata.size();
  put_le(out, 8, root, 8), put_le(out, 16, directory.size(), 8);
  put_le(out, 24, meta, 8), put_le(out, 32, metadata.size(), 8);
  // With no leaf directories this section has length zero, and the root entry points straight at
  // the tile.
  put_le(out, 40, data, 8), put_le(out, 48, 0, 8);
  put_le(out, 56, data, 8), put_le(out, 64, tile.size(), 8);
  put_le(out, 72, 1, 8), put_le(out, 80, 1, 8), put_le(out, 88, 1, 8);
  out[96] = 1;   // clustered
  out[97] = 1;   // internal compression: none
  out[98] = 1;   // tile compression: none
  out[99] = 1;   // vector tiles
  out[100] = 0;  // min zoom
  out[101] = z;  // max zoom
  // Bounds are degrees times ten million, as signed 32-bit numbers; the casts keep the two's
  // complement bits of the negative ones.
  put_le(out, 102, static_cast<std::uint32_t>(-1800000000), 4), put_le(out, 106, static_cast<std::uint32_t>(-850000000), 4);
  put_le(out, 110, 1800000000, 4), put_le(out, 114, 850000000, 4);
  out.insert(out.end(), directory.begin(), directory.end());
  out.insert(out.end(), metadata.begin(), metadata.end());
  out.insert(out.end(), tile.begin(), tile.end());
  return out;
}

// Goes through the shell and returns standard output alone, so a caller that wants error text adds
// 2>&1 to the command.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}


TEST(PmtilesOverHttpTest, TilesAreReadFromRangeAndWholeFileServers) {
  if (!std::filesystem::exists(orv_winhttp::testing::kPython)) GTEST_SKIP() << "no " << orv_winhttp::testing::kPython;
  const orv::testing::TempFolder folder("orv-pmtiles-http");
  const std::filesystem::path& dir = folder.path();
  const std::string tile = "the bytes of tile 3/4/2";
  const Bytes archive = one_tile_archive(3, 4, 2, tile);
  std::ofstream(dir / "a.pmtiles", std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));

  const struct {
    bool ignore_range;
    const char* status;
  } cases[] = {{false, " 206"}, {true, " 200"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const auto log = dir / (c.ignore_range ? "whole.log" : "range.log");
    std::vector<std::string> argv = {orv_winhttp::testing::kPython, ORV_RANGE_SERVER, "--root", dir.string(),
                                     "--log", log.string()};
    if (c.ignore_range) argv.push_back("--ignore-range");
    ServerProcess server;
    ASSERT_TRUE(server.start(argv)) << "range_server.py did not start";
    const std::string url = server.origin() + "/a.pmtiles";
    // The tile is stored uncompressed, so the program's output must equal the stored bytes
    // exactly.
    EXPECT_EQ(run(std::string(ORV_PMTILES) + " " + url + " 3 4 2"), tile);
    // The first request asks for 16384 bytes, more than the whole archive, and the log line ends
    // in the status that tells the two servers apart.
    EXPECT_THAT(orv::testing::file_contents(log), ::testing::HasSubstr("GET /a.pmtiles bytes=0-16383" + std::string(c.status)));
    // Row 3 lies inside zoom 3's grid of 0..7, so the request passes the argument check and the
    // miss comes from the directory lookup.
    EXPECT_THAT(run(std::string(ORV_PMTILES) + " " + url + " 3 4 3 2>&1"), ::testing::HasSubstr("no tile 3/4/3"));
  }
}

}  // namespace

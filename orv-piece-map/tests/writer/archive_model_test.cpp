// Random sets of tiles packed into an archive and read back tile by tile
// through the map's own reader, against a plain map of what was packed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "orv/piece_map/writer/archive_writer.hpp"
#include "orv/piece_map/writer/gzip_writer.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/memory_archive.hpp"

namespace {

using namespace orv_piece_map::writer;
using orv_piece_map::camera::TileId;
using orv_piece_map::source::tile_id;
using orv_piece_map::testing::MemoryArchive;

// The tile an id names: the zoom whose ids hold it, then the Hilbert curve
// walked back. Checked against tile_id wherever it is used.
TileId tile_at(std::uint64_t id) {
  std::uint8_t z = 0;
  // Ids count through the zooms in turn, 4^z of them per zoom, and base is the first id of zoom z.
  // Id 4 passes zoom 0, stops at zoom 1 with base 1 and leaves t = 3, which the loop below turns
  // into x 1, y 0.
  std::uint64_t base = 0;
  while (id >= base + (std::uint64_t{1} << (2 * z))) base += std::uint64_t{1} << (2 * z++);
  std::uint64_t t = id - base, x = 0, y = 0;
  // Each round takes the two lowest bits of t and places the square of side s found so far into
  // one of four quadrants.
  for (std::uint64_t s = 1; s < (std::uint64_t{1} << z); s *= 2, t /= 4) {
    const std::uint64_t rx = 1 & (t / 2), ry = 1 & (t ^ rx);
    if (ry == 0) {
      // The flip has to come before the offset is added: x and y are still below s here, so the
      // unsigned subtraction cannot wrap.
      if (rx == 1) x = s - 1 - x, y = s - 1 - y;
      std::swap(x, y);
    }
    x += s * rx, y += s * ry;
  }
  return {z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
}

// The sum of 4^i over the zooms below z, for example (16 - 1) / 3 = 5 for zoom 2.
std::uint64_t first_id(std::uint8_t z) { return ((std::uint64_t{1} << (2 * z)) - 1) / 3; }

TEST(ArchiveModelTest, RandomTileSetsReadBackByteForByte) {
  orv::testing::for_each_model_seed(1, 40, [&](std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // n must be at least 1, since 0 would wrap to the full 64-bit range.
    const auto below = [&](std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); };
    const bool raw = seed % 3 == 0;  // tiles stored as they are, else gzipped
    std::map<std::uint64_t, Bytes> model;  // tile id -> the tile's bytes as read
    // The pool starts filled so that some_content can index it from the first draw. The empty tile
    // is legal when gzipped, because its gzip member still has bytes.
    std::vector<Bytes> contents = {Bytes{}, Bytes{0x1A}};
    const auto fresh = [&] {
      Bytes b(1 + below(seed % 5 == 0 ? 3000 : 40));
      for (auto& byte : b) byte = static_cast<std::uint8_t>(below(256));
      // New contents join the pool, so later tiles can repeat them and the archive gets contents
      // to share.
      contents.push_back(b);
      return b;
    };
    const auto some_content = [&] { return below(3) == 0 ? fresh() : contents[below(contents.size())]; };
    // One draw in four gives zoom 24 to 30, the others 0 to 8.
    const auto zoom = [&] { return static_cast<std::uint8_t>(below(4) == 0 ? 24 + below(7) : below(9)); };
    const auto put = [&](std::uint64_t id, Bytes b) {
      if (raw && b.empty()) b = {0};  // a raw entry is never empty
      // A later action may hit an id again; the last content wins, as it does in the input, which
      // is built from this map afterwards.
      model[id] = std::move(b);
    };
    const int actions = 2 + static_cast<int>(below(6));
    for (int a = 0; a < actions; ++a) {
      // Every eighth seed starts with case 4; the random draw itself only reaches cases 0 to 3.
      switch (a == 0 && seed % 8 == 0 ? 4 : below(4)) {
        case 0: {  // scattered tiles
          for (int n = static_cast<int>(below(30)); n > 0; --n) {
            const std::uint8_t z = zoom();
            put(first_id(z) + below(std::uint64_t{1} << (2 * z)), some_content());
          }
          break;
        }
        case 1: {  // a run of one content over consecutive ids
          const std::uint8_t z = zoom();
          // The run may start near the end of a zoom and carry on into the next, as ids are
          // continuous across zooms.
          const std::uint64_t start = first_id(z) + below(std::uint64_t{1} << (2 * z)), n = 1 + below(200);
          const Bytes b = some_content();
          for (std::uint64_t id = start; id < start + n; ++id) put(id, b);
          break;
        }
        case 2: {  // a whole low zoom, contents alternating or repeating
          const std::uint8_t z = static_cast<std::uint8_t>(below(5));
          // Drawing from at most three contents makes equal neighbours common, so runs of many
          // lengths appear.
          for (std::uint64_t id = first_id(z); id < first_id(z + 1); ++id) put(id, contents[below(std::min<std::size_t>(contents.size(), 3))]);
          break;
        }
        case 3: {  // the corners of a deep zoom
          const std::uint8_t z = static_cast<std::uint8_t>(24 + below(7));
          const std::uint32_t last = static_cast<std::uint32_t>((std::uint64_t{1} << z) - 1);
          for (const auto& [x, y] : {std::pair{0u, 0u}, {last, 0u}, {0u, last}, {last, last}})
            put(tile_id(z, x, y), some_content());
          break;
        }
        case 4: {  // many distinct tiles of uneven sizes: the directory outgrows the root
          if (seed % 8 != 0) break;
          const std::uint8_t z = static_cast<std::uint8_t>(10 + below(4));
          std::uint64_t id = first_id(z) + below(1000);
          for (int n = 0; n < 12000; ++n, id += 1 + below(3)) {
            // At least two bytes are needed for the write to b[1]. The first two bytes spell n,
            // for example 44 and 1 for 300, so all 12000 tiles differ.
            Bytes b(2 + below(200), static_cast<std::uint8_t>(n));
            b[1] = static_cast<std::uint8_t>(n >> 8);
            put(id, std::move(b));
          }
          break;
        }
      }
    }
    // The actions can leave the model empty, as when case 0 draws a count of 0, and a pack without
    // tiles is refused.
    if (model.empty()) put(0, some_content());

    PackInput input;
    input.tile_compression = raw ? 1 : 2;
    input.min_leaf_entries = 1 + below(300);
    input.metadata = R"({"attribution":"seed )" + std::to_string(seed) + "\"}";
    std::uint8_t min_zoom = 30, max_zoom = 0;
    for (const auto& [id, bytes] : model) {
      const TileId t = tile_at(id);
      // Proves tile_at right for this id before the zoom range and the fetches below rely on it.
      ASSERT_EQ(tile_id(t.z, t.x, t.y), id);
      min_zoom = std::min(min_zoom, t.z), max_zoom = std::max(max_zoom, t.z);
      input.tiles[id] = raw ? bytes : gzip(bytes);
    }
    input.min_zoom = min_zoom, input.max_zoom = max_zoom;
    input.min_lon = -180 + static_cast<double>(below(180)), input.max_lon = 180 - static_cast<double>(below(180)) * 1e-7;
    input.min_lat = -85.0511287, input.max_lat = 12.3456789;

    MemoryArchive memory{pack_archive(input).value()};
    const auto archive = memory.open();
    ASSERT_TRUE(archive) << "seed " << seed << ": " << archive.error().to_string();
    const auto& header = (*archive)->header();
    std::set<Bytes> distinct;
    for (const auto& [id, bytes] : model) distinct.insert(bytes);
    EXPECT_EQ(header.addressed_tiles_count, model.size()) << "seed " << seed;
    // Counting plain bytes works for gzipped tiles too, because equal data gives equal gzip
    // members.
    EXPECT_EQ(header.tile_contents_count, distinct.size()) << "seed " << seed;
    EXPECT_LE(header.tile_entries_count, model.size()) << "seed " << seed;
    EXPECT_EQ(header.min_zoom, min_zoom) << "seed " << seed;
    EXPECT_EQ(header.max_zoom, max_zoom) << "seed " << seed;
    EXPECT_LE(header.root_dir_offset + header.root_dir_length, kRootReadSize) << "seed " << seed;
    EXPECT_NEAR(header.min_lon, input.min_lon, 1e-7) << "seed " << seed;
    EXPECT_NEAR(header.max_lon, input.max_lon, 1e-7) << "seed " << seed;
    EXPECT_NEAR(header.min_lat, input.min_lat, 1e-7) << "seed " << seed;
    EXPECT_NEAR(header.max_lat, input.max_lat, 1e-7) << "seed " << seed;
    EXPECT_EQ((*archive)->attribution(), "seed " + std::to_string(seed));

    // Every tile packed, and the ids on either side of each, which are
    // absent unless packed too.
    std::set<std::uint64_t> probes;
    for (const auto& [id, bytes] : model) {
      probes.insert(id + 1);
      // Id 0 has no left neighbour, and subtracting would wrap.
      if (id > 0) probes.insert(id - 1);
      probes.insert(id);
    }
    for (const std::uint64_t id : probes) {
      const TileId t = tile_at(id);
      // A neighbour can fall outside the packed zooms: with only id 0 packed, id 1 is already zoom
      // 1.
      if (t.z < min_zoom || t.z > max_zoom) continue;
      const auto got = MemoryArchive::fetch(*archive, t);
      ASSERT_TRUE(got) << "seed " << seed << " id " << id << ": " << got.error().to_string();
      const auto want = model.find(id);
      if (want == model.end()) {
        EXPECT_EQ(*got, std::nullopt) << "seed " << seed << " id " << id;
      } else {
        ASSERT_TRUE(*got) << "seed " << seed << " id " << id;
        // The outer layer of the result carries a read error and the inner one says whether the
        // tile exists. The bytes compared are the unzipped ones.
        EXPECT_EQ(**got, want->second) << "seed " << seed << " id " << id;
      }
    }
    EXPECT_EQ(pack_archive(input).value(), memory.file) << "seed " << seed << ": the same tiles pack to the same bytes";
  });
}

}  // namespace

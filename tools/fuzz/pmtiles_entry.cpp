// Fuzz entry for the PMTiles reader: an archive served from memory is opened
// and every tile of the first zoom levels fetched, so the header, directory
// walk, leaf cache and metadata reading all see the input. It is served twice:
// by a server that answers byte ranges, where offsets and lengths from the
// archive decide what is read, and by one that ignores them.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "orv/piece_map/source/pmtiles_source.hpp"
#include "support/proto_writer.hpp"

using namespace orv_piece_map;
using namespace orv_piece_map::testing;

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  ArchiveSpec flat;
  flat.tiles = {{0, {1, 2, 3}}, {1, {4}}, {2, {5, 6}}};
  ArchiveSpec leaves = flat;
  leaves.leaf_size = 1;
  leaves.internal_compression = 2;
  // A root directory whose length runs past the largest offset.
  Bytes wrapped = pmtiles_archive({});
  wrapped.resize(128);
  set_header_field(wrapped, 8, 127);
  set_header_field(wrapped, 16, std::numeric_limits<std::uint64_t>::max());
  return {pmtiles_archive(flat), pmtiles_archive(leaves), wrapped};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  (void)source::parse_directory(file);
  for (const bool ranges : {true, false}) {
    auto get = source::immediate_range_get([&](const std::string&, const std::string& range) -> std::expected<source::HttpAnswer, MapError> {
      if (!ranges) return source::HttpAnswer{200, {file.begin(), file.end()}, {}};
      const auto slice = source::requested_slice(range, file.size());
      if (!slice) return source::HttpAnswer{416, {}, {}};
      return source::HttpAnswer{206, {file.begin() + static_cast<std::ptrdiff_t>(slice->first),
                                      file.begin() + static_cast<std::ptrdiff_t>(slice->end)}, {}};
    });
    auto opened = poll_now(source::PmtilesSource::open(get, "fuzz.pmtiles")).value();
    if (!opened) continue;
    for (std::uint8_t z = 0; z <= 2; ++z)
      for (std::uint32_t x = 0; x < (1u << z); ++x)
        for (std::uint32_t y = 0; y < (1u << z); ++y) (void)poll_now(source::PmtilesSource::fetch(*opened, {z, x, y}));
  }
  return 0;
}

// Fuzz entry for the PMTiles reader: a whole archive served from memory is
// opened and every tile of the first zoom levels fetched, so the header,
// directory walk, leaf cache and metadata reading all see the input.

#include <cstdint>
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
  return {pmtiles_archive(flat), pmtiles_archive(leaves)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file(data, data + size);
  auto get = [&](const std::string&, const std::string&) -> std::expected<source::HttpAnswer, MapError> {
    return source::HttpAnswer{200, file};  // a server that ignores ranges
  };
  (void)source::parse_directory(std::span(data, size));
  auto opened = source::PmtilesSource::open(get, "fuzz.pmtiles");
  if (!opened) return 0;
  for (std::uint8_t z = 0; z <= 2; ++z)
    for (std::uint32_t x = 0; x < (1u << z); ++x)
      for (std::uint32_t y = 0; y < (1u << z); ++y) (void)(*opened)->fetch({z, x, y});
  return 0;
}

// Fuzz entry for the gzip member reader: compressed tiles and archive data.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "orv/piece_map/source/gzip.hpp"
#include "support/proto_writer.hpp"

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  const std::string_view text = "tiles tiles tiles and more tiles";
  const std::vector<std::uint8_t> plain(text.begin(), text.end());
  return {orv_piece_map::testing::gzip(plain), orv_piece_map::testing::gzip({})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)orv_piece_map::source::read_gzip_member(std::span(data, size));
  return 0;
}

#pragma once
// An archive held in memory and read back through the map's own PMTiles
// reader, answering ranges as a web server does; every future completes at
// once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orv/piece_map/source/pmtiles_source.hpp"

namespace orv_piece_map::testing {

struct MemoryArchive {
  using PmtilesSource = source::PmtilesSource;

  explicit MemoryArchive(std::vector<std::uint8_t> bytes = {}) : file(std::move(bytes)) {}

  std::vector<std::uint8_t> file;
  std::vector<std::string> ranges;  // as asked

  PmtilesSource::Opened open() {
    auto get = source::immediate_range_get(
        [this](const std::string&, const std::string& range) -> std::expected<source::HttpAnswer, MapError> {
          ranges.push_back(range);
          const auto slice = source::requested_slice(range, file.size());
          if (!slice) return source::HttpAnswer{416, {}, {}};
          return source::HttpAnswer{206,
                                    std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(slice->first),
                                                              file.begin() + static_cast<std::ptrdiff_t>(slice->end)),
                                    source::content_range_of(*slice, file.size())};
        });
    return poll_now(PmtilesSource::open(std::move(get), "memory.pmtiles")).value();
  }

  static PmtilesSource::Fetched fetch(const std::shared_ptr<PmtilesSource>& archive, camera::TileId tile) {
    return poll_now(PmtilesSource::fetch(archive, tile)).value();
  }
};

}  // namespace orv_piece_map::testing

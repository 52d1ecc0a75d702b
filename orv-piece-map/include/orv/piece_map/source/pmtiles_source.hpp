#pragma once
// A vector tile source served from one PMTiles archive, reading only the
// byte ranges it needs: the first 16 KiB at opening (header, and usually the
// root directory and metadata), then one range per tile plus one per leaf
// directory not yet cached.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/source/pmtiles_format.hpp"
#include "orv/piece_map/source/range_reader.hpp"

namespace orv_piece_map::source {

struct Bounds {
  double west = 0, south = 0, east = 0, north = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

class PmtilesSource {
 public:
  static std::expected<std::shared_ptr<PmtilesSource>, MapError> open(RangeGet get, std::string url);

  std::uint8_t min_zoom() const { return header_.min_zoom; }
  std::uint8_t max_zoom() const { return header_.max_zoom; }
  Bounds bounds() const { return {header_.min_lon, header_.min_lat, header_.max_lon, header_.max_lat}; }
  // The metadata's "attribution" text, when the metadata is an object holding one.
  std::optional<std::string> attribution() const;

  // The tile's bytes (expanded), none when the archive has no such tile.
  std::expected<std::optional<std::vector<std::uint8_t>>, MapError> fetch(const camera::TileId& tile);

  const PmtilesHeader& header() const { return header_; }
  // A JSON null when the archive has none.
  const orv_json::Value& metadata() const { return metadata_; }
  std::size_t cached_leaves() const { return leaf_cache_.size(); }

 private:
  PmtilesSource() = default;
  std::expected<std::shared_ptr<const std::vector<DirectoryEntry>>, MapError> leaf(const DirectoryEntry& pointer);

  RangeGet get_;
  std::string url_;
  std::vector<DirectoryEntry> root_;
  PmtilesHeader header_;
  orv_json::Value metadata_;
  std::map<std::uint64_t, std::shared_ptr<const std::vector<DirectoryEntry>>> leaf_cache_;
};

}  // namespace orv_piece_map::source

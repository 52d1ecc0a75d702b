#pragma once
// A vector tile source served from one PMTiles archive, reading only the
// byte ranges it needs: the first 16 KiB at opening (header, and usually the
// root directory and metadata), then one range per tile plus one per leaf
// directory not yet cached (fetches in flight at once share a leaf's read).
// Opening and fetching are futures over the
// RangeGet seam, driven by the map's tasks over HTTP or at once over a file.
// A server that ignores ranges answers the whole file: it is kept and every
// later read is a slice of it, so the archive is downloaded once.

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
  using Opened = std::expected<std::shared_ptr<PmtilesSource>, MapError>;
  using Fetched = std::expected<std::optional<std::vector<std::uint8_t>>, MapError>;

  static Async<Opened> open(RangeGet get, std::string url);

  // The header's zooms, limited to 0..30 so that tile numbers stay in range.
  std::uint8_t min_zoom() const;
  std::uint8_t max_zoom() const;
  Bounds bounds() const { return {header_.min_lon, header_.min_lat, header_.max_lon, header_.max_lat}; }
  // The metadata's "attribution" text, when the metadata is an object holding one.
  std::optional<std::string> attribution() const;

  // The tile's bytes (expanded), none when the archive has no such tile.
  // The future keeps the source alive.
  static Async<Fetched> fetch(std::shared_ptr<PmtilesSource> source, camera::TileId tile);

  const PmtilesHeader& header() const { return header_; }
  // A JSON null when the archive has none.
  const orv_json::Value& metadata() const { return metadata_; }
  std::size_t cached_leaves() const { return leaf_cache_.size(); }

  // Leaf directories stay cached while the source lives, up to this many
  // entries in all (96 MiB). Real archives need a few leaves per view; one
  // whose leaves expand past that (gzip bombs) has the rest read again per
  // fetch instead of filling memory.
  static constexpr std::size_t kLeafCacheEntries = std::size_t{1} << 22;
  // A smaller budget, for tests.
  void limit_leaf_cache(std::size_t entries) { leaf_cache_budget_ = entries; }

 private:
  using Bytes = std::vector<std::uint8_t>;
  using Directory = std::shared_ptr<const std::vector<DirectoryEntry>>;

  PmtilesSource(RangeGet get, std::string url) : get_(std::move(get)), url_(std::move(url)) {}
  // The bytes at [offset, offset + length) of the archive.
  Async<std::expected<Bytes, MapError>> read(std::uint64_t offset, std::uint64_t length);
  // The bytes at `offset` of the archive, expanded with `compression`.
  Async<std::expected<Bytes, MapError>> read_expanded(std::uint64_t base, std::uint64_t offset,
                                                      std::uint64_t length, std::uint8_t compression);
  using LeafResult = std::expected<Directory, MapError>;
  // A leaf read in flight, which later fetches of the same leaf wait for.
  struct LeafRead {
    std::optional<LeafResult> result;
    bool abandoned = false;  // the reading fetch was dropped: a waiter reads anew
    std::vector<orv_async::Waker> waiters;
    void finish();
  };
  struct LeafWait;
  Async<LeafResult> leaf(DirectoryEntry pointer);
  Async<LeafResult> read_leaf(DirectoryEntry pointer, std::shared_ptr<LeafRead> read);

  RangeGet get_;
  std::string url_;
  std::vector<DirectoryEntry> root_;
  PmtilesHeader header_;
  orv_json::Value metadata_;
  std::map<std::uint64_t, Directory> leaf_cache_;
  std::size_t cached_entries_ = 0;
  std::size_t leaf_cache_budget_ = kLeafCacheEntries;
  std::map<std::uint64_t, std::shared_ptr<LeafRead>> leaf_reads_;
  std::shared_ptr<const Bytes> first_;  // the first read, which often holds the root and metadata
  std::shared_ptr<const Bytes> whole_;  // the file, from a server that ignored the range
};

}  // namespace orv_piece_map::source

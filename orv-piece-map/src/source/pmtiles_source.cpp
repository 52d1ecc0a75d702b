#include "orv/piece_map/source/pmtiles_source.hpp"

#include "orv/json/parse.hpp"

namespace orv_piece_map::source {
namespace {

// Serves a range from the first bytes when it lies inside them.
std::expected<std::vector<std::uint8_t>, MapError> read_archive_bytes(const std::vector<std::uint8_t>& first,
                                                                     const RangeGet& get, const std::string& url,
                                                                     std::uint64_t offset, std::uint64_t length) {
  const auto end = checked_add(offset, length);
  if (!end) return std::unexpected(end.error());
  if (*end <= first.size())
    return std::vector<std::uint8_t>(first.begin() + static_cast<std::ptrdiff_t>(offset),
                                     first.begin() + static_cast<std::ptrdiff_t>(*end));
  return read_range(get, url, offset, length);
}

// The entry acted on at most this many times per fetch: the root's and up to
// three levels of leaves. Cycles in a broken archive end here too.
constexpr int kMaxDirectoryLevels = 4;

}  // namespace

std::expected<std::shared_ptr<PmtilesSource>, MapError> PmtilesSource::open(RangeGet get, std::string url) {
  auto first = read_range(get, url, 0, kFirstReadLength);
  if (!first) return std::unexpected(first.error());
  auto header = parse_pmtiles_header(*first);
  if (!header) return std::unexpected(header.error());
  if (header->tile_type >= 2)
    return std::unexpected(MapError::unsupported("PMTiles tile type " + std::to_string(header->tile_type) +
                                                 " (only MVT archives draw)"));
  auto root_bytes = read_archive_bytes(*first, get, url, header->root_dir_offset, header->root_dir_length);
  if (!root_bytes) return std::unexpected(root_bytes.error());
  auto root_expanded = decompress_archive_data(header->internal_compression, *root_bytes);
  if (!root_expanded) return std::unexpected(root_expanded.error());
  auto root = parse_directory(*root_expanded);
  if (!root) return std::unexpected(root.error());

  orv_json::Value metadata;
  if (header->metadata_length != 0) {
    auto raw = read_archive_bytes(*first, get, url, header->metadata_offset, header->metadata_length);
    if (!raw) return std::unexpected(raw.error());
    auto expanded = decompress_archive_data(header->internal_compression, *raw);
    if (!expanded) return std::unexpected(expanded.error());
    auto parsed = orv_json::parse_lossy(std::string_view(reinterpret_cast<const char*>(expanded->data()), expanded->size()));
    if (!parsed) return std::unexpected(MapError::invalid("PMTiles metadata: " + parsed.error().message));
    metadata = std::move(*parsed);
  }

  std::shared_ptr<PmtilesSource> source(new PmtilesSource());
  source->get_ = std::move(get);
  source->url_ = std::move(url);
  source->root_ = std::move(*root);
  source->header_ = *header;
  source->metadata_ = std::move(metadata);
  return source;
}

std::optional<std::string> PmtilesSource::attribution() const {
  if (const orv_json::Value* value = metadata_.find("attribution"))
    if (const orv_json::String* text = value->as_string()) return *text;
  return std::nullopt;
}

std::expected<std::shared_ptr<const std::vector<DirectoryEntry>>, MapError> PmtilesSource::leaf(
    const DirectoryEntry& pointer) {
  if (auto cached = leaf_cache_.find(pointer.offset); cached != leaf_cache_.end()) return cached->second;
  const auto offset = checked_add(header_.leaf_dirs_offset, pointer.offset);
  if (!offset) return std::unexpected(offset.error());
  auto raw = read_range(get_, url_, *offset, pointer.length);
  if (!raw) return std::unexpected(raw.error());
  auto expanded = decompress_archive_data(header_.internal_compression, *raw);
  if (!expanded) return std::unexpected(expanded.error());
  auto entries = parse_directory(*expanded);
  if (!entries) return std::unexpected(entries.error());
  auto shared = std::make_shared<const std::vector<DirectoryEntry>>(std::move(*entries));
  leaf_cache_[pointer.offset] = shared;
  return shared;
}

std::expected<std::optional<std::vector<std::uint8_t>>, MapError> PmtilesSource::fetch(const camera::TileId& tile) {
  using Tile = std::optional<std::vector<std::uint8_t>>;
  if (tile.z < header_.min_zoom || tile.z > header_.max_zoom) return Tile();
  const std::uint64_t id = tile_id(tile.z, tile.x, tile.y);
  std::shared_ptr<const std::vector<DirectoryEntry>> held;  // keeps a leaf alive while searched
  const std::vector<DirectoryEntry>* directory = &root_;
  for (int level = 1;; ++level) {
    const DirectoryEntry* entry = find_entry(*directory, id);
    if (!entry) return Tile();
    if (entry->run_length > 0) {
      if (id - entry->tile_id >= entry->run_length) return Tile();
      const auto offset = checked_add(header_.tile_data_offset, entry->offset);
      if (!offset) return std::unexpected(offset.error());
      auto raw = read_range(get_, url_, *offset, entry->length);
      if (!raw) return std::unexpected(raw.error());
      auto expanded = decompress_archive_data(header_.tile_compression, *raw);
      if (!expanded) return std::unexpected(expanded.error());
      return Tile(std::move(*expanded));
    }
    auto next = leaf(*entry);
    if (!next) return std::unexpected(next.error());
    held = std::move(*next);
    directory = held.get();
    if (level == kMaxDirectoryLevels) return std::unexpected(MapError::invalid("PMTiles: leaf directories nested too deep"));
  }
}

}  // namespace orv_piece_map::source

#include "orv/piece_map/source/pmtiles_source.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "orv/json/parse.hpp"

namespace orv_piece_map::source {
namespace {

// The entry acted on at most this many times per fetch: the root's and up to
// three levels of leaves. Cycles in a broken archive end here too.
constexpr int kMaxDirectoryLevels = 4;

// Tile numbers of zoom 31 and above no longer fit 32 bits.
constexpr std::uint8_t kMaxZoom = 30;

// Far past the layer and field lists of real archives. The source keeps its
// metadata read as JSON, where two bytes of text ("0,") take a 16-byte value:
// the 64 MiB that some 64 KiB of gzip expand to would hold 512 MiB.
constexpr std::size_t kMaxMetadataBytes = std::size_t{16} << 20;

}  // namespace

std::uint8_t PmtilesSource::min_zoom() const { return std::min(header_.min_zoom, kMaxZoom); }
std::uint8_t PmtilesSource::max_zoom() const { return std::min(header_.max_zoom, kMaxZoom); }

Async<std::expected<PmtilesSource::Bytes, MapError>> PmtilesSource::read(std::uint64_t offset, std::uint64_t length) {
  if (length == 0) co_return Bytes();
  const auto end = checked_add(offset, length);
  if (!end) co_return std::unexpected(end.error());
  if (whole_) co_return range_bytes(200, std::nullopt, *whole_, url_, offset, length);
  if (first_ && *end <= first_->size())
    co_return Bytes(first_->begin() + static_cast<std::ptrdiff_t>(offset),
                    first_->begin() + static_cast<std::ptrdiff_t>(*end));
  auto answer_future = get_(url_, range_header(offset, length));
  auto answer = co_await std::move(answer_future);
  if (!answer) co_return std::unexpected(answer.error());
  if (answer->status == 200) {
    whole_ = std::make_shared<const Bytes>(std::move(answer->body));
    co_return range_bytes(200, std::nullopt, *whole_, url_, offset, length);
  }
  co_return range_bytes(answer->status, answer->content_range, answer->body, url_, offset, length);
}

Async<std::expected<PmtilesSource::Bytes, MapError>> PmtilesSource::read_expanded(std::uint64_t base,
                                                                                  std::uint64_t offset,
                                                                                  std::uint64_t length,
                                                                                  std::uint8_t compression) {
  const auto at = checked_add(base, offset);
  if (!at) co_return std::unexpected(at.error());
  auto raw_future = read(*at, length);
  auto raw = co_await std::move(raw_future);
  if (!raw) co_return std::unexpected(raw.error());
  co_return decompress_archive_data(compression, *raw);
}

Async<PmtilesSource::Opened> PmtilesSource::open(RangeGet get, std::string url) {
  std::shared_ptr<PmtilesSource> source(new PmtilesSource(std::move(get), std::move(url)));
  auto first_future = source->read(0, kFirstReadLength);
  auto first = co_await std::move(first_future);
  if (!first) co_return std::unexpected(first.error());
  source->first_ = std::make_shared<const Bytes>(std::move(*first));
  auto header = parse_pmtiles_header(*source->first_);
  if (!header) co_return std::unexpected(header.error());
  if (header->tile_type >= 2)
    co_return std::unexpected(MapError::unsupported("PMTiles tile type " + std::to_string(header->tile_type) +
                                                    " (only MVT archives draw)"));
  source->header_ = *header;
  auto root_bytes_future = source->read_expanded(0, header->root_dir_offset, header->root_dir_length,
                                                   header->internal_compression);
  auto root_bytes = co_await std::move(root_bytes_future);
  if (!root_bytes) co_return std::unexpected(root_bytes.error());
  // The root is kept while the source lives: one that expands past what the
  // leaf cache may keep in all (some 64 KiB of gzip expand to 16 million
  // entries, 384 MiB) is refused.
  auto root = parse_directory(*root_bytes, kLeafCacheEntries);
  if (!root) co_return std::unexpected(root.error());
  source->root_ = std::move(*root);

  if (header->metadata_length != 0) {
    auto expanded_future = source->read_expanded(0, header->metadata_offset, header->metadata_length,
                                                   header->internal_compression);
    auto expanded = co_await std::move(expanded_future);
    if (!expanded) co_return std::unexpected(expanded.error());
    if (expanded->size() > kMaxMetadataBytes)
      co_return std::unexpected(
          MapError::invalid(fmt::format("PMTiles metadata: larger than {} MiB", kMaxMetadataBytes >> 20)));
    auto parsed =
        orv_json::parse_lossy(std::string_view(reinterpret_cast<const char*>(expanded->data()), expanded->size()));
    if (!parsed) co_return std::unexpected(MapError::invalid("PMTiles metadata: " + parsed.error().message));
    source->metadata_ = std::move(*parsed);
  }
  // Tiles are read by ranges of their own; the first bytes are not kept.
  source->first_.reset();
  co_return source;
}

std::optional<std::string> PmtilesSource::attribution() const {
  if (const orv_json::Value* value = metadata_.find("attribution"))
    if (const orv_json::String* text = value->as_string()) return *text;
  return std::nullopt;
}

void PmtilesSource::LeafRead::finish() {
  for (const orv_async::Waker& waker : std::exchange(waiters, {})) waker.wake();
}

// Ready once the shared read has a result or was abandoned.
struct PmtilesSource::LeafWait {
  std::shared_ptr<LeafRead> read;
  orv_async::Poll<bool> poll(const orv_async::Waker& waker) {
    if (read->result || read->abandoned) return true;
    read->waiters.push_back(waker);
    return orv_async::pending;
  }
};

Async<PmtilesSource::LeafResult> PmtilesSource::leaf(DirectoryEntry pointer) {
  while (true) {
    if (auto cached = leaf_cache_.find(pointer.offset); cached != leaf_cache_.end()) co_return cached->second;
    auto in_flight = leaf_reads_.find(pointer.offset);
    if (in_flight == leaf_reads_.end()) {
      auto read = std::make_shared<LeafRead>();
      leaf_reads_.emplace(pointer.offset, read);
      auto future = read_leaf(pointer, std::move(read));
      co_return co_await std::move(future);
    }
    std::shared_ptr<LeafRead> read = in_flight->second;
    LeafWait wait{read};
    co_await std::move(wait);
    if (read->result) co_return *read->result;
  }
}

Async<PmtilesSource::LeafResult> PmtilesSource::read_leaf(DirectoryEntry pointer, std::shared_ptr<LeafRead> read) {
  // Whatever ends this read (a result or the fetch being dropped) hands
  // the leaf on to the fetches waiting for it.
  struct Handover {
    PmtilesSource* source;
    std::uint64_t offset;
    std::shared_ptr<LeafRead> read;
    ~Handover() {
      if (auto entry = source->leaf_reads_.find(offset); entry != source->leaf_reads_.end() && entry->second == read)
        source->leaf_reads_.erase(entry);
      if (!read->result) read->abandoned = true;
      read->finish();
    }
  } handover{this, pointer.offset, read};

  auto expanded_future =
      read_expanded(header_.leaf_dirs_offset, pointer.offset, pointer.length, header_.internal_compression);
  auto expanded = co_await std::move(expanded_future);
  if (!expanded) {
    read->result = std::unexpected(expanded.error());
    co_return *read->result;
  }
  // Real leaves hold some thousands of entries. Some 64 KiB of gzip expand
  // to 16 million (384 MiB), read again by every fetch through a leaf the
  // cache cannot keep: one larger than the whole cache is refused.
  auto entries = parse_directory(*expanded, kLeafCacheEntries);
  if (!entries) {
    read->result = std::unexpected(entries.error());
    co_return *read->result;
  }
  auto shared = std::make_shared<const std::vector<DirectoryEntry>>(std::move(*entries));
  // A leaf another fetch stored meanwhile has equal contents.
  const bool room = cached_entries_ <= leaf_cache_budget_ && shared->size() <= leaf_cache_budget_ - cached_entries_;
  if (room && !leaf_cache_.contains(pointer.offset)) {
    leaf_cache_.emplace(pointer.offset, shared);
    cached_entries_ += shared->size();
  }
  read->result = shared;
  co_return shared;
}

Async<PmtilesSource::Fetched> PmtilesSource::fetch(std::shared_ptr<PmtilesSource> source, camera::TileId tile) {
  using Tile = std::optional<Bytes>;
  // A header whose minimum is above its maximum serves its maximum only, as
  // a template source does.
  const std::uint8_t max = source->max_zoom();
  if (tile.z < std::min(source->min_zoom(), max) || tile.z > max) co_return Tile();
  const std::uint64_t id = tile_id(tile.z, tile.x, tile.y);
  Directory held;  // keeps a leaf alive while searched
  const std::vector<DirectoryEntry>* directory = &source->root_;
  for (int level = 1;; ++level) {
    const DirectoryEntry* found = find_entry(*directory, id);
    if (!found) co_return Tile();
    // Only the entry is kept across the next read: a leaf too large for the
    // cache would otherwise be held by every fetch waiting on the network.
    const DirectoryEntry entry = *found;
    held.reset();
    if (entry.run_length > 0) {
      if (id - entry.tile_id >= entry.run_length) co_return Tile();
      auto expanded_future = source->read_expanded(source->header_.tile_data_offset, entry.offset, entry.length,
                                                     source->header_.tile_compression);
      auto expanded = co_await std::move(expanded_future);
      if (!expanded) co_return std::unexpected(expanded.error());
      co_return Tile(std::move(*expanded));
    }
    auto next_future = source->leaf(entry);
    auto next = co_await std::move(next_future);
    if (!next) co_return std::unexpected(next.error());
    held = std::move(*next);
    directory = held.get();
    if (level == kMaxDirectoryLevels)
      co_return std::unexpected(MapError::invalid("PMTiles: leaf directories nested too deep"));
  }
}

}  // namespace orv_piece_map::source

/*
 * Opens the source record of a style as a PMTiles archive or as a template source, and returns
 * either behind the same interface. Tile templates in the record take precedence: its URL is
 * tested for an archive only when it lists none.
 */
#include "orv/piece_map_canvas/source/open_source.hpp"

#include "orv/piece_map_canvas/source/http_get.hpp"
#include "orv/piece_map_canvas/source/template_source.hpp"

namespace orv_piece_map_canvas::source {
namespace {

using orv_piece_map::source::PmtilesSource;

// Adapts an archive to the TileSource interface by passing each call on to it.
class PmtilesTileSource final : public TileSource {
 public:
  explicit PmtilesTileSource(std::shared_ptr<PmtilesSource> archive) : archive_(std::move(archive)) {}
  std::uint8_t min_zoom() const override { return archive_->min_zoom(); }
  std::uint8_t max_zoom() const override { return archive_->max_zoom(); }
  std::optional<Bounds> bounds() const override { return archive_->bounds(); }
  std::optional<std::string> attribution() const override { return archive_->attribution(); }
  Async<TileFetch> fetch(TileId tile) const override { return fetch_pmtiles_tile(archive_, tile); }

 private:
  // The archive's leaf cache changes as tiles are read; the source itself does not.
  std::shared_ptr<PmtilesSource> archive_;
};

}  // namespace

std::optional<std::string> archive_url(std::string_view url) {
  constexpr std::string_view kScheme = "pmtiles://";
  if (url.size() >= kScheme.size() && url.starts_with(kScheme)) return std::string(url.substr(kScheme.size()));
  const std::string_view path = url.substr(0, url.find_first_of("?#"));
  if (path.ends_with(".pmtiles")) return std::string(url);
  return std::nullopt;
}

Async<OpenResult> open_source(HttpClient client, orv_piece_map::style::StyleSource record) {
  if (const auto* other = record.other()) co_return std::unexpected(MapError::unsupported(other->type + " sources"));
  // Relies on a record that is not of another type holding a vector source. The reference points
  // into the record, which is therefore moved away only after its last use.
  const auto& vector = *record.vector();
  if (vector.url && vector.tiles.empty()) {
    if (auto archive = archive_url(*vector.url)) {
      auto future = open_pmtiles(std::move(client), std::move(*archive));
      co_return co_await std::move(future);
    }
  }
  auto opened_future = open_vector_source(std::move(client), std::move(record));
  auto opened = co_await std::move(opened_future);
  if (!opened) co_return std::unexpected(opened.error());
  co_return SharedSource(std::move(*opened));
}

Async<OpenResult> open_pmtiles(HttpClient client, std::string url) {
  auto archive_future = PmtilesSource::open(http_range_get(std::move(client)), std::move(url));
  auto archive = co_await std::move(archive_future);
  if (!archive) co_return std::unexpected(archive.error());
  co_return SharedSource(std::make_shared<PmtilesTileSource>(std::move(*archive)));
}

// Takes shared ownership of the archive, so the fetch does not refer to the PmtilesTileSource that
// began it.
Async<TileFetch> fetch_pmtiles_tile(std::shared_ptr<PmtilesSource> archive, TileId tile) {
  return PmtilesSource::fetch(std::move(archive), tile);
}

}  // namespace orv_piece_map_canvas::source

/*
 * Decodes the bytes of a tile into a shared, read-only tile on a blocking worker, and returns a
 * decoding error as the result.
 */
#include "orv/piece_map_canvas/render/decode_job.hpp"

#include "orv/piece_map/mvt/tile.hpp"

namespace orv_piece_map_canvas::render {

DecodeResult decode_tile_job(TileDecodeInput input) {
  auto layers = orv_piece_map::mvt::decode_tile(input.bytes);
  if (!layers) return std::unexpected(layers.error());
  auto tile = std::make_shared<const DecodedTile>(input.tile, std::move(*layers));
  // Done before the tile is handed out, so in a spawned job it runs on the worker.
  if (input.style) tile->warm_filters(input.style->layers, input.source);
  return tile;
}

orv_async::BlockingHandle<DecodeResult> spawn_decode_job(TileDecodeInput input) {
  return orv_async::spawn_blocking([input = std::move(input)]() mutable { return decode_tile_job(std::move(input)); });
}

}  // namespace orv_piece_map_canvas::render

#pragma once
// The one piece of map work that leaves the UI thread: decoding a fetched
// vector tile and warming its filter cache for the current style, on the
// blocking-job pool.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "orv/async/blocking.hpp"
#include "orv/piece_map/render/decoded_tile.hpp"
#include "orv/piece_map/style/style.hpp"

namespace orv_piece_map_canvas::render {

using orv_piece_map::render::DecodedTile;
using orv_piece_map::render::SharedTile;
using orv_piece_map::camera::TileId;
using SharedStyle = std::shared_ptr<const orv_piece_map::style::MapStyle>;

// Moved to the pool thread whole; the style is shared read-only.
struct TileDecodeInput {
  std::vector<std::uint8_t> bytes;  // already un-gzipped
  std::string source;
  SharedStyle style;  // none: the tile is returned unwarmed
  TileId tile;
};

using DecodeResult = std::expected<SharedTile, orv_piece_map::MapError>;

// Undecodable bytes give the decoder's "invalid: mvt: …" error.
DecodeResult decode_tile_job(TileDecodeInput input);

// Starts the job on the process-wide pool; dropping the handle before a
// pool thread takes the job means it never runs.
orv_async::BlockingHandle<DecodeResult> spawn_decode_job(TileDecodeInput input);

}  // namespace orv_piece_map_canvas::render

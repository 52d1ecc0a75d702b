#pragma once
// What every tile source of a style offers the view: its zoom range, bounds
// and credit, and the bytes of one tile on request. Sources are shared by
// the view's table and the fetches in flight; they never change after
// opening (an archive's directory cache aside) and never retry.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/piece_map/async.hpp"
#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/map_error.hpp"
#include "orv/piece_map/source/pmtiles_source.hpp"

namespace orv_piece_map_canvas::source {

using orv_piece_map::Async;
using orv_piece_map::MapError;
using orv_piece_map::camera::TileId;
using orv_piece_map::source::Bounds;
using Bytes = std::vector<std::uint8_t>;

// The tile's bytes, none when the source has no tile there, or the failure.
using TileFetch = std::expected<std::optional<Bytes>, MapError>;

class TileSource : public std::enable_shared_from_this<TileSource> {
 public:
  virtual ~TileSource() = default;
  virtual std::uint8_t min_zoom() const = 0;
  virtual std::uint8_t max_zoom() const = 0;
  virtual std::optional<Bounds> bounds() const = 0;
  virtual std::optional<std::string> attribution() const = 0;
  // The future holds the source until it completes.
  virtual Async<TileFetch> fetch(TileId tile) const = 0;
};

using SharedSource = std::shared_ptr<const TileSource>;
using OpenResult = std::expected<SharedSource, MapError>;

}  // namespace orv_piece_map_canvas::source

#pragma once
// A decoded vector tile as the view keeps it: its layers, and for every
// style layer the indices of the features that pass the layer's filter,
// computed once per tile and shared by every thread that draws it.

#include <chrono>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/mvt/tile.hpp"
#include "orv/piece_map/style/layer.hpp"
#include "orv/piece_map/symbol/symbol_instance.hpp"

namespace orv_piece_map::render {

using orv_piece_map::camera::TileId;
using FeatureIndices = std::shared_ptr<const std::vector<std::size_t>>;

class DecodedTile {
 public:
  DecodedTile(TileId id, std::vector<orv_piece_map::mvt::TileLayer> layers);
  DecodedTile(const DecodedTile&) = delete;
  DecodedTile& operator=(const DecodedTile&) = delete;

  const std::vector<orv_piece_map::mvt::TileLayer>& layers() const { return layers_; }
  TileId id() const { return id_; }
  // The first layer of that name, as a style layer's source layer names it;
  // null when the tile has none.
  const orv_piece_map::mvt::TileLayer* layer(std::string_view name) const;

  // The features of `tile_layer` whose filter evaluates to true (at the
  // tile's own zoom), in feature order; cached under the style-layer index.
  // The filter runs outside the lock: two threads may both evaluate, and
  // both get the full list.
  FeatureIndices matching_features(std::size_t layer_index, const orv_piece_map::style::StyleLayer& style_layer,
                                   const orv_piece_map::mvt::TileLayer& tile_layer) const;
  // Fills the cache for every style layer drawing from `source` whose source
  // layer the tile has.
  void warm_filters(const std::vector<orv_piece_map::style::StyleLayer>& style_layers, std::string_view source) const;

  std::size_t cached_filters() const;

  // The memory the tile holds: its decoded layers and the feature lists and
  // labels its caches have kept so far. A tile's wire data may inflate to 64 MiB,
  // and its points take more room decoded, so a cache of tiles bounds this
  // as well as its count.
  std::size_t bytes() const;

  // The labels of a style layer at a zoom key, built on the first request
  // outside the lock; two threads missing at once both build, and the later
  // one's list is kept. Labels laid out with a sprite index are kept apart
  // from those laid out before it arrived, which have no icons.
  symbol::SharedSymbols symbols(std::size_t layer_index, std::uint32_t zoom_key, bool with_sprite,
                                const std::function<std::vector<symbol::SymbolInstance>()>& build) const;

 private:
  std::vector<orv_piece_map::mvt::TileLayer> layers_;
  // Each layer's name and position, sorted by name, the first of a name
  // first: every style layer finds its tile layer in a tile of a great many
  // layers without passing all of them.
  std::vector<std::pair<std::string_view, std::size_t>> layer_names_;
  std::size_t layer_bytes_ = 0;
  mutable std::mutex filter_mutex_;
  mutable std::unordered_map<std::size_t, FeatureIndices> filter_cache_;
  mutable std::mutex symbol_mutex_;
  mutable std::unordered_map<std::uint64_t, symbol::SharedSymbols> symbol_cache_;
  // The cached labels' memory: a dense tile's labels may take more than its
  // layers, once per zoom key.
  mutable std::size_t symbol_bytes_ = 0;
  TileId id_;
};

using SharedTile = std::shared_ptr<const DecodedTile>;

// The calling thread's time spent evaluating filters; callers reset it.
std::chrono::nanoseconds& filter_time();

// The counts of one drawing pass; `bitmaps` is set by the frame.
struct Stats {
  std::uint64_t layers = 0, features = 0, labels = 0, icons = 0, collided = 0, bitmaps = 0;
  friend bool operator==(const Stats&, const Stats&) = default;
  // "Stats { layers: 1, features: 2, labels: 3, icons: 4, collided: 5, bitmaps: 6 }"
  std::string debug_text() const;
};

}  // namespace orv_piece_map::render

/*
 * Keeps one tile's decoded layers together with two caches derived from them: the feature indices
 * each style layer's filter lets through, and the symbols built from them. The layers and their
 * name index are set up in the constructor, while the caches fill on demand from const methods,
 * each behind its own mutex. Slow work runs outside the locks and its result is handed out as a
 * shared pointer to const data, so a caller can go on reading a list after its cache entry is
 * replaced. Running byte counts let the size be asked for without walking the layers again.
 */
#include "orv/piece_map/render/decoded_tile.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace orv_piece_map::render {
namespace {

std::size_t layer_bytes(const orv_piece_map::mvt::TileLayer& layer) {
  using namespace orv_piece_map::mvt;
  // Vectors count by capacity, which is what they hold in memory, and strings by length, so the
  // sum is an estimate.
  std::size_t bytes = sizeof(TileLayer) + layer.name.size() + layer.features.capacity() * sizeof(TileFeature);
  if (const auto& storage = layer.storage) {
    bytes += sizeof(LayerStorage) + storage->tags.capacity() * sizeof(PropertyTag) +
             storage->points.capacity() * sizeof(TilePoint) + storage->part_ends.capacity() * sizeof(std::uint32_t) +
             storage->tables.keys.capacity() * sizeof(std::string) +
             storage->tables.values.capacity() * sizeof(ExprValue);
    for (const std::string& key : storage->tables.keys) bytes += key.size();
    for (const ExprValue& value : storage->tables.values)
      if (const std::string* text = value.as_string()) bytes += text->size();
  }
  return bytes;
}

std::size_t symbol_bytes(const std::vector<symbol::SymbolInstance>& symbols) {
  std::size_t bytes = sizeof(symbols) + symbols.capacity() * sizeof(symbol::SymbolInstance);
  for (const symbol::SymbolInstance& symbol : symbols) {
    if (!symbol.text) continue;
    bytes += symbol.text->lines.capacity() * sizeof(std::string);
    for (const std::string& line : symbol.text->lines) bytes += line.size();
  }
  return bytes;
}

}  // namespace

DecodedTile::DecodedTile(TileId id, std::vector<orv_piece_map::mvt::TileLayer> layers)
    : layers_(std::move(layers)), id_(id) {
  layer_names_.reserve(layers_.size());
  // The index holds string views into the names owned by layers_, so that vector must not change
  // once this loop has run.
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    layer_bytes_ += layer_bytes(layers_[i]);
    layer_names_.emplace_back(layers_[i].name, i);
  }
  // Stability keeps layers of the same name in tile order, so layer() finds the first of them.
  std::ranges::stable_sort(layer_names_, {}, &std::pair<std::string_view, std::size_t>::first);
  layer_bytes_ += layer_names_.capacity() * sizeof(layer_names_[0]);
}

const orv_piece_map::mvt::TileLayer* DecodedTile::layer(std::string_view name) const {
  const auto found = std::ranges::lower_bound(layer_names_, name, {}, &std::pair<std::string_view, std::size_t>::first);
  return found != layer_names_.end() && found->first == name ? &layers_[found->second] : nullptr;
}

FeatureIndices DecodedTile::matching_features(std::size_t layer_index,
                                              const orv_piece_map::style::StyleLayer& style_layer,
                                              const orv_piece_map::mvt::TileLayer& tile_layer) const {
  {
    // The lock covers only the lookup. Two threads that both miss evaluate the filter twice, and
    // the later one replaces the entry.
    std::lock_guard lock(filter_mutex_);
    if (auto found = filter_cache_.find(layer_index); found != filter_cache_.end()) return found->second;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::size_t> indices;
  orv_piece_map::expression::EvaluationContext context;
  // The filter sees the tile's own zoom rather than the camera's, so the cached list does not
  // depend on the camera. The cache key is the layer index alone, so an index must stand for the
  // same style layer on every call.
  context.zoom = id_.z;
  context.tile = id_;
  for (std::size_t i = 0; i < tile_layer.features.size(); ++i) {
    if (style_layer.filter) {
      context.feature = &tile_layer.features[i];
      const auto result = style_layer.filter->evaluate(context);
      const bool* passes = result ? result->as_boolean() : nullptr;
      // A failed evaluation or a result that is not a boolean drops the feature just as false
      // does. Without a filter every index is kept.
      if (!passes || !*passes) continue;
    }
    indices.push_back(i);
  }
  filter_time() += std::chrono::steady_clock::now() - start;
  auto shared = std::make_shared<const std::vector<std::size_t>>(std::move(indices));
  std::lock_guard lock(filter_mutex_);
  filter_cache_[layer_index] = shared;
  return shared;
}

symbol::SharedSymbols DecodedTile::symbols(std::size_t layer_index, std::uint32_t zoom_key, bool with_sprite,
                                           const std::function<std::vector<symbol::SymbolInstance>()>& build) const {
  // The sprite flag takes bit 32, between the layer index and the zoom key. Layer 3 with a sprite
  // and zoom key 5 gives 7 * 2^32 + 5.
  const std::uint64_t key =
      (static_cast<std::uint64_t>(layer_index) << 33) | (std::uint64_t{with_sprite} << 32) | zoom_key;
  {
    std::lock_guard lock(symbol_mutex_);
    if (auto found = symbol_cache_.find(key); found != symbol_cache_.end()) return found->second;
  }
  auto built = std::make_shared<const std::vector<symbol::SymbolInstance>>(build());
  const std::size_t bytes = symbol_bytes(*built);
  std::lock_guard lock(symbol_mutex_);
  auto& slot = symbol_cache_[key];
  // Another thread may have filled the slot during build(); its bytes come off first, so
  // symbol_bytes_ stays the sum over the cached entries.
  if (slot) symbol_bytes_ -= symbol_bytes(*slot);
  slot = built;
  symbol_bytes_ += bytes;
  return built;
}

void DecodedTile::warm_filters(const std::vector<orv_piece_map::style::StyleLayer>& style_layers,
                               std::string_view source) const {
  for (std::size_t i = 0; i < style_layers.size(); ++i) {
    const auto& layer = style_layers[i];
    if (!layer.source || *layer.source != source || !layer.source_layer) continue;
    // The index passed on must be the position in the full style list, since drawing and querying
    // look the filter up by it.
    if (const auto* tile_layer = this->layer(*layer.source_layer)) matching_features(i, layer, *tile_layer);
  }
}

std::size_t DecodedTile::cached_filters() const {
  std::lock_guard lock(filter_mutex_);
  return filter_cache_.size();
}

std::size_t DecodedTile::bytes() const {
  std::size_t bytes = sizeof(DecodedTile) + layer_bytes_;
  {
    std::lock_guard lock(filter_mutex_);
    for (const auto& [index, features] : filter_cache_) bytes += features->capacity() * sizeof(std::size_t);
  }
  std::lock_guard lock(symbol_mutex_);
  return bytes + symbol_bytes_;
}

std::chrono::nanoseconds& filter_time() {
  // Each thread adds up its own filter time, so no lock is needed, and the reference lets a caller
  // read or reset it.
  thread_local std::chrono::nanoseconds time{0};
  return time;
}

std::string Stats::debug_text() const {
  return fmt::format("Stats {{ layers: {}, features: {}, labels: {}, icons: {}, collided: {}, bitmaps: {} }}", layers,
                     features, labels, icons, collided, bitmaps);
}

}  // namespace orv_piece_map::render

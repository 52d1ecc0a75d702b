#pragma once
// Everything the map canvas keeps between frames: the application's state
// and the view's signals outside, and behind one borrow cell the content
// (client, sources, style, sprite), the tile and raster caches, the label
// layer and the frame bookkeeping. One MapView per map piece, shared by the
// piece's draw, effects, handlers and the tasks it spawns; UI thread only.
//
// Currency: every task records `generation` when spawned and applies its
// result only while the view is alive and of that generation. `reset`
// raises it before each style load, so stale results are dropped silently.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/image/image.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/http/client/client.hpp"
#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/render/place_tiles.hpp"
#include "orv/piece_map/render/rendered_feature.hpp"
#include "orv/piece_map/render/sprite.hpp"
#include "orv/piece_map/state/map_state.hpp"
#include "orv/piece_map/view/attribution_labels.hpp"
#include "orv/piece_map_canvas/render/decode_job.hpp"
#include "orv/piece_map_canvas/source/tile_source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_piece_map_canvas::view {

using orv_piece_map::MapState;
using orv_piece_map::camera::Camera;
using orv_piece_map::camera::TileId;
using orv_piece_map::view::AttributionEntry;
using render::SharedStyle;
using orv_piece_map::render::SharedTile;
using orv_piece_map::render::Stats;
using orv_piece_map::render::RenderedFeature;

// Every map log line goes to this target and begins "orv-piece-map: ".
inline constexpr std::string_view kLogTarget = "orv_piece_map_canvas::view";

// What the application hands the map piece: its MapState and four signals
// of the view's own, created in the current scope in this order.
struct MapViewOptions {
  MapState state;
  orv_reactive::Signal<std::uint64_t> pending_tiles;  // tile fetches started and not finished
  orv_reactive::Signal<Stats> stats;
  orv_reactive::Signal<std::optional<std::string>> language;  // of label texts
  orv_reactive::Signal<std::vector<RenderedFeature>> tapped_features;

  static MapViewOptions create(MapState state);
  void set_language(std::optional<std::string> language) const;
};

struct TileKey {
  std::string source;
  TileId tile;
  friend bool operator==(const TileKey&, const TileKey&) = default;
};

struct TileKeyHash {
  std::size_t operator()(const TileKey& key) const noexcept {
    return std::hash<std::string>()(key.source) * 31 ^ std::hash<TileId>()(key.tile);
  }
};

// A fetch under way, a decoded tile, or a failure (never fetched again
// while the slot exists).
struct TileSlot {
  enum class State : std::uint8_t { Pending, Loaded, Failed };
  State state = State::Pending;
  SharedTile tile;  // set when Loaded
  static TileSlot pending() { return {}; }
  static TileSlot loaded(SharedTile tile) { return {State::Loaded, std::move(tile)}; }
  static TileSlot failed() { return {State::Failed, nullptr}; }
};

using CanvasImage = orv_core::image::Image;

struct RasterEntry {
  std::vector<std::pair<std::string, TileId>> source_tiles;  // in the order of the request
  std::optional<CanvasImage> image;                           // none while painting
  std::uint64_t last_used = 0;                                // frame_count
  bool painting = false;
};

struct RasterRequest {
  TileId raster;
  std::vector<std::pair<std::string, SharedTile>> tiles;
};

struct MapViewInner {
  explicit MapViewInner(orv_part_http::client::HttpClient client) : client(std::move(client)) {}

  // Content.
  orv_part_http::client::HttpClient client;
  std::unordered_map<std::string, source::SharedSource> sources;
  SharedStyle style;
  std::shared_ptr<const orv_piece_map::render::SpriteSheet> sprite;

  // Tile cache and placements.
  std::unordered_map<TileKey, TileSlot, TileKeyHash> tiles;
  std::vector<orv_piece_map::render::PlacedTile> placed_tiles;

  // Raster cache and painting.
  std::unordered_map<TileId, RasterEntry> rasters;
  std::vector<RasterRequest> raster_queue;
  std::uint64_t raster_jobs = 0;
  double resolution = 2.0;
  std::vector<double> paint_samples;

  // Labels.
  std::optional<CanvasImage> label_image;
  Camera label_camera;
  std::uint64_t label_content = 0;
  bool label_job_running = false;
  std::uint64_t label_job_frame = 0;
  std::uint64_t label_job_tiles = 0;

  // Frame bookkeeping.
  double viewport_width = 1.0, viewport_height = 1.0;
  std::uint64_t frame_count = 0;
  std::uint64_t content_generation = 0;  // raised whenever a tile or the sprite sheet arrives
};

class MapView : public std::enable_shared_from_this<MapView> {
 public:
  // Creates `attribution_entries` and `repaint` in the current scope. The
  // client is the one every task and source of the view shares.
  static std::shared_ptr<MapView> create(MapViewOptions options, orv_core::tree::NodeId node,
                                         orv_part_http::client::HttpClient client = {});

  // Before every style load: raises the generation, drops the style, the
  // sources, the tiles, the sprite, the rasters and the label image, and
  // writes Loading, an empty attribution, no tapped features and no
  // pending tiles.
  void reset();
  // Spawns the style loading task; answers its task id.
  std::uint64_t load_style(std::string style, std::optional<std::string> language);
  // Marks the tile Pending, counts it in `pending_tiles` and spawns its
  // loading task, unless the key has a slot already. Answers the task id
  // (0: nothing spawned).
  std::uint64_t request_tile(std::string source, TileId tile);

  // The camera of the state's signals (read untracked) and the last viewport.
  Camera camera() const;
  // The decoded tile when its slot is Loaded, else null.
  SharedTile loaded_tile(std::string_view source, TileId tile) const;
  // Logs "orv-piece-map: {context}: {error}" at warn, writes Failed with
  // "{context}: {error}" and notifies `repaint`.
  void report_error(std::string_view context, std::string_view error);

  // True while a result recorded at `generation` may still be applied.
  bool is_current(std::uint64_t generation) const { return alive && this->generation == generation; }

  MapViewOptions options;
  orv_reactive::Signal<std::vector<AttributionEntry>> attribution_entries;
  orv_reactive::Trigger repaint;
  orv_core::tree::NodeId node;
  // Borrowed for short, never nested sections; signals are written and
  // tasks spawned only with it released.
  orv::BorrowCell<MapViewInner> inner;
  std::uint64_t generation = 0;
  bool alive = true;

 private:
  MapView(MapViewOptions options, orv_core::tree::NodeId node, orv_part_http::client::HttpClient client);
};

}  // namespace orv_piece_map_canvas::view

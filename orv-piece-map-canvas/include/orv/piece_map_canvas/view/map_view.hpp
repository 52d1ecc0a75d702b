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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/frame/frame_clock.hpp"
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
#include "orv/piece_map_canvas/view/motion_state.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/drawing/draw_item.hpp"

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

// What the last frame showed: its counts, and whether it was complete (a
// style, no tile fetch under way, no raster waiting or being painted).
struct FrameSummary {
  Stats stats;
  bool complete = false;
  friend bool operator==(const FrameSummary&, const FrameSummary&) = default;
};

// What the application hands the map piece: its MapState and the signals
// of the view's own, created in the current scope in this order.
struct MapViewOptions {
  MapState state;
  orv_reactive::Signal<std::uint64_t> pending_tiles;  // tile fetches started and not finished
  orv_reactive::Signal<Stats> stats;
  orv_reactive::Signal<std::optional<std::string>> language;  // of label texts
  orv_reactive::Signal<std::vector<RenderedFeature>> tapped_features;
  // Readiness as an application's hints read it: whether the user has moved
  // the map (false when created), and the summary written after painting
  // whenever it changes.
  orv_reactive::Signal<bool> interacted;
  orv_reactive::Signal<FrameSummary> frame_summary;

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
  // The task fetching a Pending tile, once spawned (0 before): a full cache
  // that drops the slot cancels it.
  std::uint64_t task = 0;
  static TileSlot pending() { return {}; }
  static TileSlot loaded(SharedTile tile) { return {State::Loaded, std::move(tile)}; }
  static TileSlot failed() { return {State::Failed, nullptr}; }
};

using CanvasImage = orv_core::image::Image;

struct RasterEntry {
  std::vector<std::pair<std::string, TileId>> source_tiles;  // in the order of the request
  // None while painting, and none after a painting that failed: such a
  // raster is not asked again while it stays in view over the same tiles.
  std::optional<CanvasImage> image;
  std::uint64_t last_used = 0;  // frame_count
  bool painting = false;
  // Painted before the sprite sheet's image arrived, for a style whose fill
  // patterns need it: the patterned areas are missing from the image.
  bool awaits_sprite = false;
};

// The view a label job was started for.
struct LabelAttempt {
  Camera camera;
  std::uint64_t content = 0;  // content_generation
  std::uint64_t tiles = 0;    // placed tiles
};

using SourceTiles = std::vector<std::pair<std::string, SharedTile>>;

struct RasterRequest {
  TileId raster;
  SourceTiles tiles;
};

// A display tile of the frame and the loaded tile of each source drawn in it.
struct DisplayTile {
  orv_piece_map::camera::CoverEntry cover;
  SourceTiles tiles;
};

// A one-shot frame tick and the frame_count at which it was asked for.
struct PumpTick {
  orv_core::frame::FrameSubscription subscription;
  std::uint64_t frame = 0;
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
  // What the last label job was painted for, when it failed: the same
  // drawing would fail again, so no job starts until the view shows more.
  std::optional<LabelAttempt> failed_labels;

  // Frame bookkeeping.
  double viewport_width = 1.0, viewport_height = 1.0;
  std::uint64_t frame_count = 0;
  std::uint64_t content_generation = 0;  // raised whenever a tile or the sprite sheet arrives
  std::optional<PumpTick> pump_tick;
  std::optional<orv_core::frame::FrameSubscription> label_tick;

  MotionState motion;

  // The view's tasks not known to have finished (loading.hpp), and how many
  // were left when the finished were last dropped.
  std::vector<std::uint64_t> tasks;
  std::size_t tasks_swept = 0;
};

class MapView : public std::enable_shared_from_this<MapView> {
 public:
  // Creates `attribution_entries` and `repaint` in the current scope. The
  // client is the one every task and source of the view shares.
  static std::shared_ptr<MapView> create(MapViewOptions options, orv_core::tree::NodeId node,
                                         orv_part_http::client::HttpClient client = {});

  // Before every style load: raises the generation, drops the style, the
  // sources, the tiles (those last placed too), the sprite, the rasters and
  // the label image, and writes Loading, an empty attribution, no tapped
  // features and no pending tiles.
  void reset();
  // Spawns the style loading task; answers its task id.
  std::uint64_t load_style(std::string style, std::optional<std::string> language);
  // Marks the tile Pending, counts it in `pending_tiles` and spawns its
  // loading task, unless the key has a slot already. Answers the task id
  // (0: nothing spawned).
  std::uint64_t request_tile(std::string source, TileId tile);
  // Spawns the loading task of a tile already marked Pending and notes it in
  // the slot while it runs. Answers the task id.
  std::uint64_t fetch_tile(const TileKey& key);

  // The pending camera, else the camera of the state's signals (read
  // untracked); either with the last viewport.
  Camera camera() const;
  // The decoded tile when its slot is Loaded, else null.
  SharedTile loaded_tile(std::string_view source, TileId tile) const;
  // Logs "orv-piece-map: {context}: {error}" at warn, writes Failed with
  // "{context}: {error}" and notifies `repaint`.
  void report_error(std::string_view context, std::string_view error);

  // One frame of the canvas: fetches what is missing, blits what is painted,
  // starts the raster and label work, draws the overlays.
  static void draw_frame(const std::shared_ptr<MapView>& view, orv_spec::DrawList& list, double width,
                         double height);
  // The raster grid under the frame's borrow: exact and fallback blits, the
  // queue nearest to the centre first and the cache bound; answers the blits.
  static std::size_t draw_rasters(MapViewInner& in, orv_spec::DrawList& list, const Camera& camera,
                                  const std::vector<DisplayTile>& tiles);
  // Makes sure the pump runs soon when requests wait and no job runs.
  static void schedule_pump(const std::shared_ptr<MapView>& view);
  // Starts the nearest queued raster when no raster job runs.
  static void pump_rasters(const std::shared_ptr<MapView>& view);

  // Camera motion; every camera change goes through the pending camera,
  // committed to the signals on the next frame tick.
  void set_camera(const Camera& camera);
  void fly_to(const Camera& target, double seconds);
  void pan_by(double dx, double dy);
  void fling(double vx, double vy);
  void stop_motion();
  void zoom_momentum(double zoom, double time);
  // A tap, confirmed after 0.3 s of frame time unless a second one near it
  // makes it a double tap (zoom in by one level).
  void on_tap(double x, double y);
  void tap_at(double x, double y);
  // The map as the user sees it now: the camera, and the style and tiles
  // the last frame drew.
  struct SeenMap {
    Camera camera;
    SharedStyle style;
    std::vector<orv_piece_map::render::PlacedTile> tiles;
  };
  SeenMap seen_map() const;
  // The same against the map the tap was made on: a tap is confirmed
  // later, when a glide, a flight or a new style may have changed the map.
  void tap_at(double x, double y, const SeenMap& seen);
  struct PanEvent {
    double x = 0, y = 0, tx = 0, ty = 0;
    std::uint8_t phase = 0;  // 0 began, 1 changed, 2 ended
    double vx = 0, vy = 0;   // release velocity, pixels per second
  };
  bool drag_zoom(const PanEvent& event);
  void on_pan(const PanEvent& event);
  void on_scroll(double dx, double dy, std::uint8_t phase, double vx, double vy);
  void on_pinch(double scale, double x, double y, std::uint8_t phase);
  void on_rotate(std::uint8_t phase, double radians, double x, double y);
  // Applies a camera request newer than the last applied one, once the
  // piece is built.
  void apply_camera_request();

  // True while a result recorded at `generation` may still be applied.
  bool is_current(std::uint64_t generation) const { return alive && this->generation == generation; }

  MapViewOptions options;
  orv_reactive::Signal<std::vector<AttributionEntry>> attribution_entries;
  orv_reactive::Trigger repaint;
  orv_core::tree::NodeId node;
  // Where the times of taps, double-tap drags and pinch samples come from:
  // the frame clock, unless a test drives time itself.
  std::function<double()> gesture_clock = orv_core::frame::frame_clock_now;
  // Borrowed for short, never nested sections; signals are written and
  // tasks spawned only with it released.
  orv::BorrowCell<MapViewInner> inner;
  std::uint64_t generation = 0;
  bool alive = true;

 private:
  MapView(MapViewOptions options, orv_core::tree::NodeId node, orv_part_http::client::HttpClient client);
};

}  // namespace orv_piece_map_canvas::view

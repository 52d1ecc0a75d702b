/*
 * Keeps the state that loading tasks fill and the rest of the map reads: inner content behind a
 * borrow, and signals for status, attribution and pending tiles. Loads and tile requests spawn
 * tasks stamped with the current generation, and reset() raises it so that tasks under way no
 * longer write their results. load_style() clears nothing itself, so a change of style needs
 * reset() first. Tile requests go through a slot, which holds the tile from Pending to its
 * outcome.
 */
#include "orv/piece_map_canvas/view/map_view.hpp"

#include <fmt/format.h>

#include "orv/base/log.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"

namespace orv_piece_map_canvas::view {

MapViewOptions MapViewOptions::create(MapState state) {
  return {std::move(state), orv_reactive::Signal<std::uint64_t>::create(0), orv_reactive::Signal<Stats>::create({}),
          orv_reactive::Signal<std::optional<std::string>>::create(std::nullopt),
          orv_reactive::Signal<std::vector<RenderedFeature>>::create({}), orv_reactive::Signal<bool>::create(false),
          orv_reactive::Signal<FrameSummary>::create({})};
}

void MapViewOptions::set_language(std::optional<std::string> value) const { language.set(std::move(value)); }

MapView::MapView(MapViewOptions options, orv_core::tree::NodeId node, orv_part_http::client::HttpClient client)
    : options(std::move(options)),
      attribution_entries(orv_reactive::Signal<std::vector<AttributionEntry>>::create({})),
      repaint(orv_reactive::Trigger::create()),
      node(node),
      inner(MapViewInner(std::move(client))) {}

// The view must be owned by a shared_ptr, because load_style and fetch_tile call shared_from_this.
std::shared_ptr<MapView> MapView::create(MapViewOptions options, orv_core::tree::NodeId node,
                                         orv_part_http::client::HttpClient client) {
  return std::shared_ptr<MapView>(new MapView(std::move(options), node, std::move(client)));
}

void MapView::reset() {
  // Tasks are not cancelled here; they find themselves stale at their next check and end.
  ++generation;
  {
    auto in = inner.borrow_mut();
    in->style.reset();
    in->sources.clear();
    in->tiles.clear();
    // Placed under the old style, whose layers a tap would pair with the
    // new style's: they go with the tiles.
    in->placed_tiles.clear();
    in->sprite.reset();
    in->rasters.clear();
    in->raster_queue.clear();
    in->label_image.reset();
    in->label_job_tiles = 0;
    in->failed_labels.reset();
  }
  options.state.status.set(orv_piece_map::MapStatus::loading());
  options.state.attribution.set(std::string());
  options.tapped_features.set({});
  attribution_entries.set({});
  // Stale tile tasks never reach finish_tile, so nothing else would count their tiles down.
  options.pending_tiles.set(0);
  repaint.notify();
}

std::uint64_t MapView::load_style(std::string style, std::optional<std::string> language) {
  return spawn_view_task(*this, style_task(shared_from_this(), std::move(style), std::move(language), generation));
}

// Returns 0 without fetching if the tile has a slot in any state, so a failed tile is not asked
// for again through here.
std::uint64_t MapView::request_tile(std::string source, TileId tile) {
  {
    auto in = inner.borrow_mut();
    if (!in->tiles.try_emplace(TileKey{source, tile}, TileSlot::pending()).second) return 0;
  }
  // Raised before the fetch is spawned: a task ending in its first poll would otherwise lower a
  // count of 0, which stays 0, and the later increase would leave 1 behind.
  options.pending_tiles.set(options.pending_tiles.get_untracked() + 1);
  return fetch_tile(TileKey{std::move(source), tile});
}

// Neither creates the slot nor raises the pending count; the caller has to do both first.
std::uint64_t MapView::fetch_tile(const TileKey& key) {
  const std::uint64_t id = spawn_view_task(*this, tile_task(shared_from_this(), key.source, key.tile, generation));
  // A task that ended in its first poll has filled its slot already.
  if (id == 0 || !orv_core::shell::task_exists(id)) return id;
  auto in = inner.borrow_mut();
  // Looked up afresh, and the id is stored only while the slot still waits for its outcome.
  if (const auto slot = in->tiles.find(key); slot != in->tiles.end() && slot->second.state == TileSlot::State::Pending)
    slot->second.task = id;
  return id;
}

// Gives the pending motion's camera if there is one, else one built from the state's signals, read
// untracked so the caller doesn't subscribe to them.
Camera MapView::camera() const {
  const auto in = inner.borrow();
  // Gesture events of one frame build on each other: two pans before the
  // commit move by both. A flight's cameras keep the viewport it began
  // with; taps and fits after a resize need the canvas as it is now.
  if (in->motion.pending) {
    Camera pending = *in->motion.pending;
    pending.width = in->viewport_width;
    pending.height = in->viewport_height;
    return pending;
  }
  const auto& state = options.state;
  const auto centre = state.center.get_untracked();
  return Camera::make(centre.lon, centre.lat, state.zoom.get_untracked(), state.bearing.get_untracked(),
                      in->viewport_width, in->viewport_height);
}

// Missing, pending and failed tiles all give null. A loaded tile comes back as a handle that
// doesn't depend on the borrow, which ends on return.
SharedTile MapView::loaded_tile(std::string_view source, TileId tile) const {
  const auto in = inner.borrow();
  const auto slot = in->tiles.find(TileKey{std::string(source), tile});
  if (slot == in->tiles.end() || slot->second.state != TileSlot::State::Loaded) return nullptr;
  return slot->second.tile;
}

// Callers check the generation first, since this overwrites the status whatever it was. With
// several failures the last message stays.
void MapView::report_error(std::string_view context, std::string_view error) {
  ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: {}: {}", context, error);
  options.state.status.set(orv_piece_map::MapStatus::failed(fmt::format("{}: {}", context, error)));
  repaint.notify();
}

}  // namespace orv_piece_map_canvas::view

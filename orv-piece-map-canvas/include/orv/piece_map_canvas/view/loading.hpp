#pragma once
// The tasks that bring a map's content in, each holding the view and the
// generation it was spawned at: the style, one per source of the style,
// the sprite sheet, and one per wanted tile. They run on the UI thread's
// executor and await their requests, the decode job and the image decode
// without blocking it; each notifies `repaint` after applying its result.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orv/core/shell/task.hpp"
#include "orv/piece_map/async.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map_canvas/view/map_view.hpp"

namespace orv_piece_map_canvas::view {

using orv_piece_map::Async;
using TaskEnd = orv_core::shell::Done;

// Spawns the future on the UI thread's executor (polled once at once).
std::uint64_t spawn_map_task(Async<TaskEnd> task);
// The same for a task of `view`, kept among the view's tasks so that the
// view's end can drop it (see `cancel_view_tasks`).
std::uint64_t spawn_view_task(MapView& view, Async<TaskEnd> task);
// Drops the view's unfinished tasks, and with them their requests: a view
// gone from the screen neither waits on the network nor keeps a request's
// place from the views still shown.
void cancel_view_tasks(MapView& view);
// The map tasks of this thread not yet finished or dropped (stale ones
// included): a loop that ends waits for them before it stops posting.
std::size_t live_map_tasks();

// A text whose first non-blank character is "{" is the style itself;
// anything else is its address.
bool is_inline_style(std::string_view style);
// The sprite's index or sheet address: `suffix` ("@2x.json", "@2x.png")
// goes before the address's query or fragment.
std::string sprite_resource(std::string_view sprite, std::string_view suffix);

Async<TaskEnd> style_task(std::shared_ptr<MapView> view, std::string style, std::optional<std::string> language,
                          std::uint64_t generation);
// Opens one source and, while current, merges its credit, installs it and
// counts it loaded; the last one writes Ready unless a source failed. A
// source of another kind than vector cannot be drawn: it is skipped with an
// info line and counted loaded.
Async<TaskEnd> source_task(std::shared_ptr<MapView> view, std::string name,
                           orv_piece_map::style::StyleSource record, orv_part_http::client::HttpClient client,
                           std::shared_ptr<std::uint64_t> sources_loading, std::uint64_t generation);
Async<TaskEnd> sprite_task(std::shared_ptr<MapView> view, std::string sprite,
                           orv_part_http::client::HttpClient client, std::uint64_t generation);
// Fetches, decodes on the pool and stores one tile; its slot ends Loaded or
// Failed and `pending_tiles` drops by one, also when its source is gone.
Async<TaskEnd> tile_task(std::shared_ptr<MapView> view, std::string source, TileId tile, std::uint64_t generation);

}  // namespace orv_piece_map_canvas::view

/*
 * Turns a style text or URL into the content of a map view, through coroutine tasks run by the
 * shell's executor. The style task stores the parsed style, then spawns a task per source and one
 * for the sprite; tile tasks later look up an opened source, fetch through it, and hand the bytes
 * to a decode job. The tasks meet only in the view: its inner state, borrowed briefly and never
 * across a co_await, and its signals. Each task carries the generation it was spawned under and,
 * before it writes to the view, checks that this is still current, so results for a replaced style
 * are dropped.
 */
#include "orv/piece_map_canvas/view/loading.hpp"

#include <fmt/format.h>

#include <ranges>

#include "orv/base/log.hpp"
#include "orv/core/image/image_futures.hpp"
#include "orv/core/image/thread_images.hpp"
#include "orv/json/parse.hpp"
#include "orv/url/redacted.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map_canvas/attribution/attribution.hpp"
#include "orv/piece_map_canvas/source/http_get.hpp"
#include "orv/piece_map_canvas/source/open_source.hpp"
#include "work_time.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_part_http::client::HttpClient;
using orv_part_http::client::HttpRequest;
using orv_piece_map::MapError;
using orv_piece_map::MapStatus;
using orv_url::redacted;
using source::map_http_get;
using source::status_error;

bool successful(std::uint16_t status) { return status >= 200 && status <= 299; }

// Styles draw from a handful of sources. A document naming thousands would
// open them all at once and ask each for a screenful of tiles every frame,
// freezing the map and filling memory: the sources past this many are skipped.
constexpr std::size_t kMaxSources = 64;

// The length of the Unicode white space at the start of `text` (UTF-8).
std::size_t leading_white_space(std::string_view text) {
  // In UTF-8 these take two or three bytes each, so a match advances by the entry's own size.
  // ASCII white space is handled in the loop.
  static constexpr std::string_view kWide[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    // The range runs from tab to carriage return, so it also takes line feed, vertical tab and
    // form feed. Bytes of a multi-byte character fail both tests and go on to the table.
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++at;
      continue;
    }
    const auto wide = std::ranges::find_if(kWide, [&](std::string_view w) { return text.substr(at).starts_with(w); });
    if (wide == std::end(kWide)) break;
    at += wide->size();
  }
  return at;
}

// Counts one source of the style as loaded; the last one makes the map
// Ready unless something failed meanwhile.
void source_loaded(MapView& view, std::uint64_t& sources_loading) {
  // The guard keeps the unsigned count from wrapping round at 0. A source that fails to open is
  // not counted down: with three sources and one failure the count stops at 1, and Ready is not
  // set from here.
  if (sources_loading > 0) --sources_loading;
  if (sources_loading == 0 && view.options.state.status.get_untracked().kind == MapStatus::Kind::Loading)
    view.options.state.status.set(MapStatus::ready());
  view.repaint.notify();
}

void warn_tile(std::string_view source, TileId tile, std::string_view error) {
  ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: tile {} {}: {}", source, tile.debug_text(), error);
}

// Stores the tile's outcome in its slot, if the slot is still there, and
// counts the fetch finished.
void finish_tile(MapView& view, const TileKey& key, TileSlot outcome) {
  {
    // The borrow ends with this block, before the signals below are set, so code they wake can
    // borrow the view again.
    auto in = view.inner.borrow_mut();
    if (auto slot = in->tiles.find(key); slot != in->tiles.end()) slot->second = std::move(outcome);
    ++in->content_generation;
  }
  // Only call this for the current generation: reset() has already zeroed the count, and a late
  // task would take away from tiles requested since.
  const std::uint64_t pending = view.options.pending_tiles.get_untracked();
  view.options.pending_tiles.set(pending == 0 ? 0 : pending - 1);
  view.repaint.notify();
}

// Transport failures, answers outside 200 to 299 and broken JSON all come back as a MapError, so
// the caller has one error path.
Async<std::expected<orv_piece_map::render::SpriteIndex, MapError>> fetch_sprite_index(std::string url, HttpClient client) {
  auto response_future = map_http_get(HttpRequest::get(url), client);
  auto response = co_await std::move(response_future);
  if (!response) co_return std::unexpected(response.error());
  if (!successful(response->status)) co_return std::unexpected(status_error(url, response->status));
  // The parser reads the body in place through this view; the response stays in the coroutine
  // frame until the index is built.
  auto json = orv_json::parse_lossy(
      std::string_view(reinterpret_cast<const char*>(response->body.data()), response->body.size()));
  if (!json) co_return std::unexpected(MapError::invalid("sprite index: " + json.error().message));
  co_return orv_piece_map::render::parse_sprite_index(*json);
}

// Each thread has its own count, so a task must be dropped on the thread that spawned it for the
// number to balance.
thread_local std::size_t map_tasks = 0;

// Counts a task as live from its spawn until the executor drops it.
struct LiveTask {
  LiveTask() { ++map_tasks; }
  // The moved-from object gives up its share, so moving the closure into the executor leaves the
  // total unchanged and only the last holder subtracts.
  LiveTask(LiveTask&& other) noexcept : counted(std::exchange(other.counted, false)) {}
  LiveTask& operator=(LiveTask&&) = delete;
  ~LiveTask() {
    if (counted) --map_tasks;
  }
  bool counted = true;
};

}  // namespace

std::size_t live_map_tasks() { return map_tasks; }

// Spawns the task and remembers its id so that cancel_view_tasks can end it. Don't hold a borrow
// of view.inner when calling: the list is borrowed mutably here, and the task may already run its
// first poll during the spawn.
std::uint64_t spawn_view_task(MapView& view, Async<TaskEnd> task) {
  const std::uint64_t id = spawn_map_task(std::move(task));
  // A task that finished during its spawn has nothing left to cancel, so its id is returned but
  // not listed.
  if (id == 0 || !orv_core::shell::task_exists(id)) return id;
  auto in = view.inner.borrow_mut();
  // The finished are dropped only once the list has doubled since they last
  // were: a frame spawning thousands of fetches walks the list a few times,
  // not once per fetch, and it never grows past twice the unfinished found
  // at the last walk.
  if (in->tasks.size() >= 2 * in->tasks_swept) {
    // If no task ever finishes, the walks happen when the list holds 0, 1, 2, 4, 8 and so on;
    // after a walk that keeps 100 ids, the next comes at 200.
    std::erase_if(in->tasks, [](std::uint64_t kept) { return !orv_core::shell::task_exists(kept); });
    in->tasks_swept = in->tasks.size();
  }
  in->tasks.push_back(id);
  return id;
}

void cancel_view_tasks(MapView& view) {
  // Taken out first: dropping a task runs the destructors of its frame.
  std::vector<std::uint64_t> tasks;
  {
    auto in = view.inner.borrow_mut();
    tasks = std::exchange(in->tasks, {});
    in->tasks_swept = 0;
  }
  // Finished tasks stay listed until the next walk, so some of these ids may belong to tasks that
  // have already ended.
  for (const std::uint64_t id : tasks) orv_core::shell::cancel_task(id);
}

// Wraps the coroutine in a closure that the executor polls until it is no longer pending. The
// LiveTask travels in the same closure, so the live count falls whether the task finishes or is
// cancelled.
std::uint64_t spawn_map_task(Async<TaskEnd> task) {
  return orv_core::shell::spawn_task(
      [task = std::move(task), live = LiveTask()](const orv_async::Waker& waker) mutable -> orv_core::shell::TaskPoll {
        if (task.poll(waker).is_pending()) return orv_async::pending;
        return orv_core::shell::done;
      });
}

// Text whose first character after white space is an opening brace is the style document itself;
// style_task requests anything else as a URL.
bool is_inline_style(std::string_view style) {
  style.remove_prefix(leading_white_space(style));
  return style.starts_with('{');
}

std::string sprite_resource(std::string_view sprite, std::string_view suffix) {
  const std::size_t cut = std::min(sprite.find_first_of("?#"), sprite.size());
  std::string out(sprite.substr(0, cut));
  out.append(suffix);
  out.append(sprite.substr(cut));
  return out;
}

// Parameters are taken by value because the coroutine outlives its caller; the shared pointer
// keeps the view alive until the task is dropped.
Async<TaskEnd> style_task(std::shared_ptr<MapView> view, std::string style, std::optional<std::string> language,
                          std::uint64_t generation) {
  const HttpClient client = view->inner.borrow()->client;
  std::string document;
  if (is_inline_style(style)) {
    document = std::move(style);
  } else {
    auto response_future = map_http_get(HttpRequest::get(style), client);
    auto response = co_await std::move(response_future);
    // Checked before the errors are looked at, so that a failed request for a replaced style
    // cannot mark the new one as failed.
    if (!view->is_current(generation)) co_return orv_core::shell::done;
    if (!response) {
      view->report_error("style", response.error().to_string());
      co_return orv_core::shell::done;
    }
    if (!successful(response->status)) {
      view->report_error("style", status_error(style, response->status).to_string());
      co_return orv_core::shell::done;
    }
    document = response->text();
  }
  if (!view->is_current(generation)) co_return orv_core::shell::done;

  auto json = orv_json::parse_lossy(document);
  if (!json) {
    view->report_error("style", MapError::invalid("style JSON: " + json.error().message).to_string());
    co_return orv_core::shell::done;
  }
  // This rewrites the JSON tree in place, so it has to come before parse_style reads it.
  if (language) orv_piece_map::style::localize_text_fields(*json, *language);
  auto parsed = orv_piece_map::style::parse_style(*json);
  if (!parsed) {
    view->report_error("style", parsed.error().to_string());
    co_return orv_core::shell::done;
  }
  auto shared = std::make_shared<const orv_piece_map::style::MapStyle>(std::move(*parsed));
  // Stored before the source tasks are spawned, because tile_task takes the style from here for
  // its decode job.
  view->inner.borrow_mut()->style = shared;
  view->repaint.notify();

  // With no sources, source_loaded is never called, so Ready has to be set here.
  if (shared->sources.empty()) view->options.state.status.set(MapStatus::ready());
  const std::size_t opened = std::min(shared->sources.size(), kMaxSources);
  if (opened < shared->sources.size())
    ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: style names {} sources; those after the first {} are skipped",
            shared->sources.size(), opened);
  // Starts at the full number before the first spawn, since a source task may finish inside its
  // own spawn and must not find 0 too early. With 70 sources it starts at 64, so the six skipped
  // ones don't hold Ready back.
  auto sources_loading = std::make_shared<std::uint64_t>(opened);
  for (const auto& [name, record] : shared->sources | std::views::take(opened))
    spawn_view_task(*view, source_task(view, name, record, client, sources_loading, generation));
  // The sprite is not part of the count: Ready doesn't wait for it, and its failure is only
  // logged.
  if (shared->sprite) spawn_view_task(*view, sprite_task(view, *shared->sprite, client, generation));
  co_return orv_core::shell::done;
}

Async<TaskEnd> source_task(std::shared_ptr<MapView> view, std::string name,
                           orv_piece_map::style::StyleSource record, HttpClient client,
                           std::shared_ptr<std::uint64_t> sources_loading, std::uint64_t generation) {
  if (const auto* other = record.other()) {
    // A raster or terrain source beside the vector data is common; the map
    // draws without it instead of failing as a whole.
    ORV_LOG(orv::log::info, kLogTarget, "orv-piece-map: source {} skipped: unsupported: {} sources", name,
            other->type);
    // Counted as loaded although nothing was opened, or the map would stay in Loading.
    if (view->is_current(generation)) source_loaded(*view, *sources_loading);
    co_return orv_core::shell::done;
  }
  auto opened_future = source::open_source(client, std::move(record));
  auto opened = co_await std::move(opened_future);
  if (!view->is_current(generation)) co_return orv_core::shell::done;
  if (!opened) {
    view->report_error("source " + name, opened.error().to_string());
    co_return orv_core::shell::done;
  }
  // No co_await stands between reading the entries and storing them, so another source task cannot
  // run in between and lose its credit. The joined text is built before the entries are moved
  // away.
  if (auto credit = (*opened)->attribution()) {
    auto entries = view->attribution_entries.get_untracked();
    attribution::merge_attribution(entries, attribution::parse_attribution(*credit));
    view->options.state.attribution.set(attribution::joined_attribution(entries));
    view->attribution_entries.set(std::move(entries));
  }
  // The source is in the map before it is counted, so it can already be found when the last one
  // sets Ready.
  view->inner.borrow_mut()->sources.insert_or_assign(name, std::move(*opened));
  source_loaded(*view, *sources_loading);
  co_return orv_core::shell::done;
}

// Works in two steps, index then image, and publishes a sheet after each. A failure in the second
// step leaves the index-only sheet in place.
Async<TaskEnd> sprite_task(std::shared_ptr<MapView> view, std::string sprite, HttpClient client,
                           std::uint64_t generation) {
  const std::string index_url = sprite_resource(sprite, "@2x.json");
  auto index_future = fetch_sprite_index(index_url, client);
  auto index = co_await std::move(index_future);
  if (!index) {
    ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: sprite sheet: {}", index.error().to_string());
    co_return orv_core::shell::done;
  }
  if (!view->is_current(generation)) co_return orv_core::shell::done;
  // Icons can be measured and placed while the sheet image loads.
  view->inner.borrow_mut()->sprite = std::make_shared<const orv_piece_map::render::SpriteSheet>(orv_piece_map::render::SpriteSheet{*index, {}});
  view->repaint.notify();

  const std::string sheet_url = sprite_resource(sprite, "@2x.png");
  auto sheet_future = map_http_get(HttpRequest::get(sheet_url), client);
  auto sheet = co_await std::move(sheet_future);
  if (!sheet) {
    ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: sprite: {}", sheet.error().detail());
    co_return orv_core::shell::done;
  }
  if (!successful(sheet->status)) {
    ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: sprite sheet: {} answered {}", redacted(sheet_url),
            sheet->status);
    co_return orv_core::shell::done;
  }
  auto bytes = std::make_shared<const orv_core::image::Bytes>(std::move(sheet->body));
  auto image_future = orv_core::image::decode_image(orv_core::image::thread_images(), std::move(bytes));
  auto image = co_await std::move(image_future);
  if (!image) {
    ORV_LOG(orv::log::warn, kLogTarget, "orv-piece-map: sprite: {}", orv_spec::message(image.error()));
    co_return orv_core::shell::done;
  }
  if (!view->is_current(generation)) co_return orv_core::shell::done;
  {
    auto in = view->inner.borrow_mut();
    // Replaces the sheet instead of filling in its image, because sheets are shared as const and a
    // holder may still be using the old one. The index was copied for the first sheet, so it can
    // be moved now.
    in->sprite = std::make_shared<const orv_piece_map::render::SpriteSheet>(orv_piece_map::render::SpriteSheet{std::move(*index), std::move(*image)});
    ++in->content_generation;
  }
  view->repaint.notify();
  co_return orv_core::shell::done;
}

// Every path that ends under the current generation calls finish_tile exactly once; a new early
// return must do so too. Stale paths skip it, as reset() has dropped the slots and the count.
Async<TaskEnd> tile_task(std::shared_ptr<MapView> view, std::string source_name, TileId tile,
                         std::uint64_t generation) {
  const TileKey key{source_name, tile};
  source::SharedSource source;
  {
    const auto in = view->inner.borrow();
    // The shared handle is copied out, so the source outlives the borrow and stays alive during
    // the fetch even if reset() clears the map.
    if (auto found = in->sources.find(source_name); found != in->sources.end()) source = found->second;
  }
  // A tile asked for a source that is gone still ends, or its slot would
  // stay Pending and the count of pending tiles would never return to 0.
  if (!source) {
    if (view->is_current(generation)) finish_tile(*view, key, TileSlot::failed());
    co_return orv_core::shell::done;
  }
  const WorkInstant t0 = work_now();
  auto fetched_future = source->fetch(tile);
  auto fetched = co_await std::move(fetched_future);
  if (!view->is_current(generation)) co_return orv_core::shell::done;
  const double fetch_ms = ms_since(t0);
  if (!fetched) {
    warn_tile(source_name, tile, fetched.error().to_string());
    finish_tile(*view, key, TileSlot::failed());
    co_return orv_core::shell::done;
  }
  // The fetch succeeded but brought no tile data. The slot is marked failed without a warning.
  if (!*fetched) {
    finish_tile(*view, key, TileSlot::failed());
    co_return orv_core::shell::done;
  }
  // Taken now because the bytes are moved into the decode input below.
  const std::size_t byte_count = (*fetched)->size();
  SharedStyle style = view->inner.borrow()->style;
  render::TileDecodeInput input{std::move(**fetched), source_name, std::move(style), tile};
  auto outcome_future = render::spawn_decode_job(std::move(input));
  auto outcome = co_await std::move(outcome_future);
  if (!view->is_current(generation)) co_return orv_core::shell::done;
  // Time since the start less the fetch, so it includes waiting for the job: 180 ms in all with
  // 120 ms of fetching gives 60.
  const double decode_ms = ms_since(t0) - fetch_ms;
  // There are two layers of failure: the outer one is the job itself, the inner one the decoding
  // it ran.
  if (!outcome) {
    warn_tile(source_name, tile, outcome.error().message());
    finish_tile(*view, key, TileSlot::failed());
  } else if (!*outcome) {
    warn_tile(source_name, tile, outcome->error().to_string());
    finish_tile(*view, key, TileSlot::failed());
  } else {
    ORV_LOG(orv::log::debug, kLogTarget,
            "orv-piece-map: tile {} {}: {} bytes, fetched in {:.0f} ms, decoded and bucketed in {:.1f} ms {}",
            source_name, tile.debug_text(), byte_count, fetch_ms, decode_ms, "off the UI thread");
    finish_tile(*view, key, TileSlot::loaded(std::move(**outcome)));
  }
  co_return orv_core::shell::done;
}

}  // namespace orv_piece_map_canvas::view

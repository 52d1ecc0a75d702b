// The tile pipeline under camera moves and network faults, kept in step
// with a plain model: the camera jumps, zooms, pans, turns and glides in
// small steps, the canvas resizes (to nothing too), the style reloads with
// another zoom range for its template source, and tile answers arrive late
// and out of order, as tiles, empty tiles, no tiles, server errors, time-
// outs, damaged protobuf or damaged gzip; an archive with damaged leaf
// directories fails each tile, and the archives' server now and then
// ignores ranges. After every turn: each wanted
// tile has a slot and no slot is made for a tile not wanted; each URL is
// asked for no more often than its slot was made; each finished slot is
// Loaded or Failed as its answer says and holds a tile of the current
// style; pending_tiles counts the Pending slots; the cache keeps its bound
// unless wanted, drawn and pending tiles fill it; every image drawn is a raster
// or the label image of the current style. At a pause, once everything is
// painted, each display tile is blitted from a raster of exactly the
// nearest loaded tile of every source at or above it.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cinttypes>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "orv/piece_map/source/pmtiles_format.hpp"
#include "orv/piece_map/writer/gzip_writer.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/view_harness.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::camera::CoverEntry;
using orv_pieces::testing::on_fresh_thread;
using testing::MapFiles;
using testing::ViewHarness;
using namespace std::chrono_literals;
namespace sim = orv_part_http::simulation;

constexpr std::string_view kTiles = "https://tiles.test/";

// What the tile server answers for one tile of one style generation.
enum class Answer { Tile, GzipTile, Empty, NoContent, NotFound, ServerError, TimedOut, BadProtobuf, BadGzip };

bool loads(Answer a) { return a == Answer::Tile || a == Answer::GzipTile || a == Answer::Empty; }

Answer answer_for(std::uint64_t seed, std::uint64_t generation, TileId t) {
  const std::uint64_t h = std::hash<std::string>()(fmt::format("{} {} {} {} {}", seed, generation, t.z, t.x, t.y));
  static constexpr Answer kAnswers[] = {Answer::Tile,        Answer::Tile,       Answer::Tile,     Answer::GzipTile,
                                        Answer::GzipTile,    Answer::Empty,      Answer::NoContent, Answer::NotFound,
                                        Answer::ServerError, Answer::TimedOut,   Answer::BadProtobuf, Answer::BadGzip};
  return kAnswers[h % std::size(kAnswers)];
}

std::string layer_name(std::uint64_t generation) { return fmt::format("l-{}", generation); }

// The template source's tiles: each answer decided by the model, delayed
// by 0..290 ms so that they arrive out of order; every request counted.
struct TileServer {
  std::uint64_t seed = 0;
  std::mutex mutex;
  std::map<std::string, int> asked;

  int count(const std::string& url) {
    std::lock_guard lock(mutex);
    const auto found = asked.find(url);
    return found == asked.end() ? 0 : found->second;
  }

  std::expected<sim::SimResponse, orv_part_http::client::HttpError> answer(const std::string& url) {
    {
      std::lock_guard lock(mutex);
      ++asked[url];
    }
    std::uint64_t g = 0;
    TileId t;
    unsigned z = 0;
    if (std::sscanf(url.c_str() + kTiles.size(), "%" SCNu64 "/%u/%u/%u", &g, &z, &t.x, &t.y) != 4)
      return sim::SimResponse{.status = 400};
    t.z = static_cast<std::uint8_t>(z);
    sim::SimResponse response;
    response.extra_delay = std::chrono::milliseconds(std::hash<std::string>()(url) % 30 * 10);
    const auto tile = testing::square_tile(layer_name(g), "k");
    switch (answer_for(seed, g, t)) {
      case Answer::Tile: response.body = {tile}; break;
      case Answer::GzipTile: response.body = {orv_piece_map::writer::gzip(tile)}; break;
      case Answer::Empty: break;
      case Answer::NoContent: response.status = 204; break;
      case Answer::NotFound: response.status = 404; break;
      case Answer::ServerError: response.status = 500; break;
      case Answer::TimedOut: return std::unexpected(orv_part_http::client::HttpError::timed_out());
      case Answer::BadProtobuf: response.body = {{tile.begin(), tile.begin() + std::ssize(tile) / 2}}; break;
      case Answer::BadGzip: {
        auto packed = orv_piece_map::writer::gzip(tile);
        packed[packed.size() / 2] ^= 0x55;
        response.body = {packed};
        break;
      }
    }
    return response;
  }
};

// The test map's archive with every leaf directory damaged: it opens, and
// each of its tiles fails.
void write_damaged_archive(testing::MapNetwork& net) {
  std::ifstream file(net.dir / "world-a.pmtiles", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto header = orv_piece_map::source::parse_pmtiles_header(bytes).value();
  for (std::uint64_t at = 0; at < header.leaf_dirs_length; at += 5) bytes[header.leaf_dirs_offset + at] ^= 0x5A;
  net.write("world-bad.pmtiles", bytes);
}

struct ZoomRange {
  int min = 0, max = 0;
};
constexpr ZoomRange kRanges[] = {{0, 6}, {0, 3}, {2, 5}, {4, 7}, {5, 3}};

std::string style_for(std::uint64_t generation, ZoomRange range) {
  return fmt::format(R"({{"version": 8, "sources": {{
      "base": {{"type": "vector", "url": "pmtiles://{}world-a.pmtiles"}},
      "bad": {{"type": "vector", "url": "pmtiles://{}world-bad.pmtiles"}},
      "t": {{"type": "vector", "tiles": ["{}{}/{{z}}/{{x}}/{{y}}"], "minzoom": {}, "maxzoom": {}}}}},
    "layers": [{{"id": "bg", "type": "background"}},
      {{"id": "water", "type": "fill", "source": "base", "source-layer": "water-a"}},
      {{"id": "bad", "type": "fill", "source": "bad", "source-layer": "water-a"}},
      {{"id": "t", "type": "fill", "source": "t", "source-layer": "{}"}}]}})",
                     testing::kBase, testing::kBase, kTiles, generation, range.min, range.max, layer_name(generation));
}

// The zoom a source is fetched at for tile zoom t: none below its range,
// its max above it; an inverted range counts as its max only.
std::optional<std::uint8_t> fetch_zoom(ZoomRange range, int t) {
  const int min = std::min(range.min, range.max);
  if (t < min) return std::nullopt;
  return static_cast<std::uint8_t>(std::min(t, range.max));
}

int tile_zoom(double zoom) { return std::clamp(static_cast<int>(std::floor(zoom + 0.001)), 0, 22); }

std::string tile_url(std::uint64_t generation, TileId t) {
  return fmt::format("{}{}/{}/{}/{}", kTiles, generation, t.z, t.x, t.y);
}

struct Model {
  std::uint64_t seed = 0;
  std::uint64_t generation = 0;  // the view's, of the style loaded last
  ZoomRange range;
  double lon = 0, lat = 0, zoom = 2, bearing = 0, width = 512, height = 384;
  std::map<std::string, int> made;  // slots made per URL
  std::set<std::pair<std::string, TileId>> slots_before, pending_before;
  std::set<std::uint64_t> images_before;  // the view's images before the last draw
};

std::set<std::uint64_t> view_images(const MapView& view) {
  const auto in = view.inner.borrow();
  std::set<std::uint64_t> out;
  for (const auto& [tile, entry] : in->rasters)
    if (entry.image) out.insert(entry.image->id());
  if (in->label_image) out.insert(in->label_image->id());
  return out;
}

// The style's sources and their zoom ranges.
std::vector<std::pair<std::string, ZoomRange>> sources_of(const Model& m) {
  return {{"base", {0, 2}}, {"bad", {0, 2}}, {"t", m.range}};
}

// The layer name of every tile of the source.
std::string layer_of(std::string_view source, std::uint64_t generation) {
  return source == "t" ? layer_name(generation) : "water-a";
}

Camera camera_of(const Model& m) { return Camera::make(m.lon, m.lat, m.zoom, m.bearing, m.width, m.height); }

// The slots each source wants for the model's camera.
std::set<std::pair<std::string, TileId>> wanted(const Model& m) {
  std::set<std::pair<std::string, TileId>> out;
  const Camera camera = camera_of(m);
  const int t = tile_zoom(camera.zoom);
  for (const auto& [name, range] : sources_of(m))
    if (const auto z = fetch_zoom(range, t))
      for (const CoverEntry& entry : camera.tile_cover(*z, 4096)) out.emplace(name, entry.tile);
  return out;
}

// What is wrong with the view after a turn, or nothing.
std::string fault(ViewHarness& h, Model& m, TileServer& server, const orv_spec::DrawList* list) {
  const auto in = h.view->inner.borrow();
  std::set<std::pair<std::string, TileId>> slots;
  std::size_t pending = 0;
  for (const auto& [key, slot] : in->tiles) {
    slots.emplace(key.source, key.tile);
    const std::string name = key.source + " " + key.tile.debug_text();
    if (slot.state == TileSlot::State::Pending) {
      ++pending;
      continue;
    }
    const bool expected =
        key.source == "t" ? loads(answer_for(m.seed, m.generation, key.tile)) : key.source == "base";
    if ((slot.state == TileSlot::State::Loaded) != expected)
      return name + (expected ? " failed though its answer was a tile" : " loaded though its answer was a fault");
    if (slot.state == TileSlot::State::Loaded && !slot.tile->layers().empty() &&
        slot.tile->layers().at(0).name != layer_of(key.source, m.generation))
      return name + " holds a tile of " + slot.tile->layers().at(0).name;
  }
  if (h.view->options.pending_tiles.get_untracked() != pending)
    return fmt::format("pending_tiles {} with {} Pending slots", h.view->options.pending_tiles.get_untracked(),
                       pending);
  for (const auto& slot : slots)
    if (slot.first == "t" && !m.slots_before.contains(slot)) ++m.made[tile_url(m.generation, slot.second)];
  // A fetch under way keeps its slot: dropping it would fetch the tile twice at once.
  for (const auto& key : m.pending_before)
    if (!slots.contains(key)) return "the Pending slot of " + key.first + " " + key.second.debug_text() + " went";
  m.slots_before = slots;
  for (const auto& [url, made] : m.made)
    if (const int asked = server.count(url); asked > made)
      return fmt::format("{} asked {} times for {} slots", url, asked, made);

  if (list && in->style) {
    auto want = wanted(m);
    std::erase_if(want, [&](const auto& key) { return !in->sources.contains(key.first); });  // not open yet
    for (const auto& [source, tile] : want)
      if (!slots.contains({source, tile})) return "no slot for the wanted " + source + " " + tile.debug_text();
    // Tiles drawn in place of pending ones stay with the wanted ones.
    for (const auto& placed : in->placed_tiles) want.insert({placed.source, placed.tile->id()});
    if (slots.size() > 256)
      for (const auto& [key, slot] : in->tiles)
        if (slot.state != TileSlot::State::Pending && !want.contains({key.source, key.tile}))
          return fmt::format("{} slots while {} {} could go", slots.size(), key.source, key.tile.debug_text());
    // A label job may end within the frame that drew the image before it.
    std::set<std::uint64_t> images = m.images_before;
    for (const auto& [tile, entry] : in->rasters)
      if (entry.image) images.insert(entry.image->id());
    for (const auto& item : list->items())
      if (const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value))
        if (!images.contains(image->image_id))
          return fmt::format("image {} drawn is none of the view's", image->image_id);
  }
  for (const RasterRequest& request : in->raster_queue)
    for (const auto& [source, tile] : request.tiles)
      if (!tile->layers().empty() && tile->layers().at(0).name != layer_of(source, m.generation))
        return "a raster queued from " + tile->layers().at(0).name;
  return {};
}

// Once all is painted: each display tile shows the raster of the nearest
// loaded tile of every source at or above it.
std::string display_fault(ViewHarness& h, const Model& m, const orv_spec::DrawList& list) {
  const auto in = h.view->inner.borrow();
  const Camera camera = camera_of(m);
  const int t = tile_zoom(camera.zoom);
  for (const CoverEntry& entry : camera.tile_cover(static_cast<std::uint8_t>(t), 4096)) {
    std::set<std::pair<std::string, TileId>> expected;
    for (const auto& [name, range] : sources_of(m)) {
      if (!fetch_zoom(range, t)) continue;
      TileId tile = entry.tile;
      if (tile.z > range.max) {
        const int up = tile.z - range.max;
        tile = {static_cast<std::uint8_t>(range.max), tile.x >> up, tile.y >> up};
      }
      while (true) {
        const auto slot = in->tiles.find(TileKey{name, tile});
        if (slot != in->tiles.end() && slot->second.state == TileSlot::State::Loaded) {
          expected.emplace(name, tile);
          break;
        }
        if (tile.z == 0) break;
        tile = {static_cast<std::uint8_t>(tile.z - 1), tile.x >> 1, tile.y >> 1};
      }
    }
    if (expected.empty()) continue;
    const auto raster = in->rasters.find(entry.tile);
    if (raster == in->rasters.end() || !raster->second.image) return "no raster painted for " + entry.tile.debug_text();
    const std::set<std::pair<std::string, TileId>> painted(raster->second.source_tiles.begin(),
                                                           raster->second.source_tiles.end());
    if (painted != expected) return "the raster of " + entry.tile.debug_text() + " was painted from other tiles";
    const auto id = raster->second.image->id();
    if (std::ranges::none_of(list.items(), [&](const auto& item) {
          const auto* image = std::get_if<orv_spec::DrawItem::Image>(&item.value);
          return image && image->image_id == id && !image->source;
        }))
      return "the raster of " + entry.tile.debug_text() + " is not blitted";
  }
  return {};
}

std::string run(std::uint64_t seed, int turns) {
  std::string failure;
  on_fresh_thread([&] {
    ViewHarness h;
    MapFiles::write(h.net, "a");
    write_damaged_archive(h.net);
    TileServer server;
    server.seed = seed;
    h.net.network->add_route(
        [](std::string_view, std::string_view url) { return url.starts_with(kTiles); },
        [&server](const orv_part_http::client::TransportRequest& request) { return server.answer(request.url); });
    Model m;
    m.seed = seed;
    std::mt19937_64 random(seed);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };

    const auto reload = [&](int range) {
      m.range = kRanges[range];
      h.view->reset();
      m.generation = h.view->generation;
      m.slots_before.clear();
      m.pending_before.clear();
      h.view->load_style(style_for(m.generation, m.range), std::nullopt);
    };
    const auto draw = [&](orv_spec::DrawList& list) {
      h.map.center.set({m.lon, m.lat});
      h.map.zoom.set(m.zoom);
      h.map.bearing.set(m.bearing);
      m.images_before = view_images(*h.view);
      // Slots go only in a frame, and a tile may have finished since the last look.
      m.pending_before.clear();
      for (const auto& [key, slot] : h.view->inner.borrow()->tiles)
        if (slot.state == TileSlot::State::Pending) m.pending_before.emplace(key.source, key.tile);
      MapView::draw_frame(h.view, list, m.width, m.height);
    };
    const auto settle = [&]() -> std::string {
      orv_spec::DrawList list;
      for (int step = 0; step < 2000; ++step) {
        list = {};
        draw(list);
        if (auto f = fault(h, m, server, &list); !f.empty()) return f;
        const bool done = [&] {
          const auto in = h.view->inner.borrow();
          return h.status().kind != orv_piece_map::MapStatus::Kind::Loading && h.count(TileSlot::State::Pending) == 0 &&
                 in->raster_queue.empty() && in->raster_jobs == 0;
        }();
        if (done && step > 3) {
          // A raster may have been painted within that frame, after its blits.
          list = {};
          draw(list);
          if (auto f = fault(h, m, server, &list); !f.empty()) return f;
          if (h.status() != orv_piece_map::MapStatus::ready() || h.view->inner.borrow()->sources.size() != 3)
            return "the map is not ready with its three sources";
          if (!h.view->options.frame_summary.get_untracked().complete) return "the frame summary is not complete";
          return display_fault(h, m, list);
        }
        h.net.clock->advance(10ms);
        h.pieces.backend->run_posted();
        if (step > 20) std::this_thread::sleep_for(1ms);
      }
      return "the map never settled";
    };

    reload(0);
    // Jumps, zooms and network time come most often, a reload seldom.
    enum Turn { Jump, Zoom, Pan, Bearing, Resize, Reload, Glide, Network, Pause, Settle };
    std::discrete_distribution<int> turn_kind({36, 36, 8, 4, 4, 1, 4, 48, 12, 4});
    for (int i = 0; i < turns && failure.empty(); ++i) {
      const int kind = turn_kind(random);
      bool drawn = true;
      if (kind == Jump) {
        m.lon = uniform(-180, 180), m.lat = uniform(-80, 80), m.zoom = uniform(0, 9);
      } else if (kind == Zoom) {
        m.zoom = std::clamp(m.zoom + uniform(-2, 2), 0.0, 22.0);
      } else if (kind == Pan) {
        const double k = 360.0 / 512.0 / std::exp2(m.zoom);
        m.lon = std::fmod(m.lon + uniform(-300, 300) * k + 540.0, 360.0) - 180.0;
        m.lat = std::clamp(m.lat + uniform(-200, 200) * k, -80.0, 80.0);
      } else if (kind == Bearing) {
        m.bearing = pick(3) == 0 ? 0.0 : uniform(-180, 180);
      } else if (kind == Resize) {
        static constexpr std::pair<double, double> kSizes[] = {
            {512, 384}, {300, 200}, {1400, 1000}, {0, 0}, {128, 900}};
        std::tie(m.width, m.height) = kSizes[pick(5)];
      } else if (kind == Reload) {
        reload(pick(static_cast<int>(std::size(kRanges))));
        drawn = false;
      } else if (kind == Glide) {
        // A glide: a few frames apart by small steps, as a flight or fling draws.
        const double dz = uniform(-0.3, 0.3), dx = uniform(-0.05, 0.05);
        for (int f = 0; f < 4 && failure.empty(); ++f) {
          m.zoom = std::clamp(m.zoom + dz, 0.0, 22.0);
          m.lon = std::clamp(m.lon + dx * 360.0 / std::exp2(m.zoom), -179.0, 179.0);
          orv_spec::DrawList list;
          draw(list);
          if (auto f2 = fault(h, m, server, m.width > 0 ? &list : nullptr); !f2.empty()) failure = f2;
          h.net.clock->advance(16ms);
          h.pieces.backend->run_posted();
        }
        continue;
      } else if (kind == Network) {
        // Now and then the archive's server starts or stops ignoring ranges.
        if (pick(16) == 0) h.net.files->set_honour_ranges(pick(2) == 0);
        h.net.clock->advance(std::chrono::milliseconds(pick(12) * 10));
        h.pieces.backend->run_posted();
        drawn = false;
      } else if (kind == Pause) {
        std::this_thread::sleep_for(1ms);  // decodes finish on the pool meanwhile
        h.pieces.backend->run_posted();
        drawn = pick(2) == 0;
      } else {
        if (m.width > 0)
          if (auto f = settle(); !f.empty()) failure = "settling: " + f;
        continue;
      }
      orv_spec::DrawList list;
      if (drawn) draw(list);
      if (auto f = fault(h, m, server, drawn && m.width > 0 ? &list : nullptr); !f.empty()) failure = f;
      if (!failure.empty()) failure = fmt::format("turn {} (kind {}): {}", i, kind, failure);
    }
    if (failure.empty() && m.width > 0)
      if (auto f = settle(); !f.empty()) failure = "at the end: " + f;
  });
  return failure;
}

TEST(MapTileModel, TilesRequestedCachedAndDrawnFollowTheModelUnderMovesAndFaults) {
  orv::testing::for_each_model_seed(1, 16, [&](std::uint64_t seed) {
    const std::string failure = run(seed, 400);
    ASSERT_EQ(failure, "") << "seed " << seed;
  });
}

}  // namespace
}  // namespace orv_piece_map_canvas::view

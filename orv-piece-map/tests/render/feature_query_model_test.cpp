// The feature query against a plain geometric model: random styles, tiles
// (missing ones drawn from ancestors, copies of the world side by side),
// cameras and taps; each tap's answer is compared with point-in-polygon and
// distances to the tiles' own integer geometry. Taps that fall within what
// the painter's thinning and simplification may move an outline by (under
// half a pixel, about a pixel where close points are dropped) prove nothing
// either way and are left out.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/piece_map/geo/geography.hpp"
#include "orv/piece_map/render/feature_query.hpp"
#include "orv/piece_map/render/place_tiles.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/draw_fixtures.hpp"

namespace orv_piece_map::render {
namespace {

using namespace orv_piece_map::testing;
using camera::Camera;
using camera::TileId;

constexpr double kSimplified = 0.45;  // px an outline may move by its simplification
constexpr double kThinned = 1.1;      // px more where close points are dropped
constexpr unsigned kSeeds = 300;

struct ModelLayer {
  std::string id;
  std::string kind;  // fill, line, circle, symbol, background
  std::string source = "s", source_layer = "shapes";
  bool visible = true;
  std::optional<double> minzoom, maxzoom;
  std::optional<std::string> only_kind;  // filter on the "kind" property
  std::optional<int> from_tile_zoom;     // filter [">=", ["zoom"], n]: the tile's zoom decides
  double size = 0;                       // line-width or circle-radius
  std::optional<double> size_at_10;      // then the size goes linearly from zoom 0 to zoom 10
  double size_at(double zoom) const {
    return size_at_10 ? size + (*size_at_10 - size) * std::clamp(zoom / 10, 0.0, 1.0) : size;
  }
};

std::string layer_json(const ModelLayer& l) {
  std::string out = R"({"id": ")" + l.id + R"(", "type": ")" + l.kind + '"';
  if (l.kind != "background") out += R"(, "source": ")" + l.source + R"(", "source-layer": ")" + l.source_layer + '"';
  if (l.minzoom) out += ", \"minzoom\": " + std::to_string(*l.minzoom);
  if (l.maxzoom) out += ", \"maxzoom\": " + std::to_string(*l.maxzoom);
  if (!l.visible) out += R"(, "layout": {"visibility": "none"})";
  std::vector<std::string> tests;
  if (l.only_kind) tests.push_back(R"(["==", ["get", "kind"], ")" + *l.only_kind + "\"]");
  if (l.from_tile_zoom) tests.push_back(R"([">=", ["zoom"], )" + std::to_string(*l.from_tile_zoom) + "]");
  if (tests.size() == 1) out += ", \"filter\": " + tests[0];
  if (tests.size() == 2) out += R"(, "filter": ["all", )" + tests[0] + ", " + tests[1] + "]";
  std::string size = std::to_string(l.size);
  if (l.size_at_10) size = R"(["interpolate", ["linear"], ["zoom"], 0, )" + size + ", 10, " + std::to_string(*l.size_at_10) + "]";
  if (l.kind == "line") out += R"(, "paint": {"line-width": )" + size + "}";
  if (l.kind == "circle") out += R"(, "paint": {"circle-radius": )" + size + "}";
  return out + "}";
}

using Part = std::vector<std::pair<std::int32_t, std::int32_t>>;
struct Point {
  double x, y;
};

double segment_distance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

enum class Hit { No, Yes, Unsure };

Hit within(double distance, double limit, double unsure) {
  if (std::abs(distance - limit) <= unsure) return Hit::Unsure;
  return distance < limit ? Hit::Yes : Hit::No;
}

// The layer's hit test of one feature on one placed tile, by the layer kind's hit rules.
Hit model_hit(const ModelLayer& layer, double size, const FixtureFeature& f, const PlacedTile& tile, Point p) {
  const double s = tile.size / 512;
  std::vector<std::vector<Point>> rings;
  for (const Part& part : f.parts) {
    rings.emplace_back();
    for (const auto& [x, y] : part) rings.back().push_back({tile.origin_x + x * s, tile.origin_y + y * s});
  }
  double nearest_point = INFINITY, nearest_line = INFINITY, unsure = 1e-6;
  for (const auto& ring : rings) {
    if (ring.size() > 2) unsure = std::max(unsure, kSimplified);
    for (std::size_t i = 1; i < ring.size(); ++i)
      if (std::abs(ring[i].x - ring[i - 1].x) < 1 && std::abs(ring[i].y - ring[i - 1].y) < 1)
        unsure = kSimplified + kThinned;
    for (const Point& q : ring) nearest_point = std::min(nearest_point, std::hypot(p.x - q.x, p.y - q.y));
    if (ring.size() == 1) nearest_line = std::min(nearest_line, std::hypot(p.x - ring[0].x, p.y - ring[0].y));
    for (std::size_t i = 1; i < ring.size(); ++i)
      nearest_line = std::min(nearest_line, segment_distance(p, ring[i - 1], ring[i]));
    if (f.type == 3 && ring.size() > 2) nearest_line = std::min(nearest_line, segment_distance(p, ring.back(), ring[0]));
  }
  if (layer.kind == "fill") {
    if (f.type != 3) return Hit::No;
    if (nearest_line <= unsure) return Hit::Unsure;
    bool inside = false;
    for (const auto& ring : rings)
      for (std::size_t i = 0, j = ring.size() - 1; ring.size() > 2 && i < ring.size(); j = i++)
        if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
            p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
          inside = !inside;
    return inside ? Hit::Yes : Hit::No;
  }
  if (layer.kind == "line") return within(nearest_line, std::max(std::max(size, 0.0) / 2, 6.0), unsure);
  if (layer.kind == "circle") return within(nearest_point, std::max(size, 0.0) + 6, 1e-6);
  if (layer.kind == "symbol") return f.type == 1 ? within(nearest_point, 12, 1e-6) : Hit::No;
  return Hit::No;
}

struct World {
  Camera camera;
  std::vector<ModelLayer> layers;
  std::map<std::pair<std::string, TileId>, std::vector<FixtureFeature>> features;  // loaded tiles only
  std::map<std::pair<std::string, TileId>, SharedTile> decoded;
  std::vector<PlacedTile> placed;
};

// Features of one source in the tile units of zoom z over the whole world
// (512 per tile), cut into each loaded tile it reaches with a 64-unit buffer;
// a feature reaching two tiles is in both, with the same id.
World random_world(std::mt19937& rng) {
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  World w;
  const double zoom = uniform(0, 7);
  const double bearings[] = {0, 90, -45, uniform(-180, 180)};
  w.camera = Camera{uniform(-180, 180), uniform(-60, 60), std::round(uniform(200, 900)), std::round(uniform(200, 700)),
                    zoom, bearings[pick(4)]};
  if (pick(4) == 0) w.camera.zoom = std::round(zoom);

  const char* kinds[] = {"fill", "line", "circle", "symbol", "background"};
  const int layer_count = 1 + pick(6);
  for (int i = 0; i < layer_count; ++i) {
    ModelLayer l;
    l.id = "L" + std::to_string(i);
    l.kind = kinds[pick(5)];
    if (pick(6) == 0) l.source = "t";
    if (pick(8) == 0) l.source_layer = "elsewhere";
    l.visible = pick(6) != 0;
    if (pick(4) == 0) l.minzoom = pick(8);
    if (pick(4) == 0) l.maxzoom = pick(9);
    if (pick(3) == 0) l.only_kind = std::string(1, static_cast<char>('a' + pick(3)));
    if (pick(5) == 0) l.from_tile_zoom = pick(6);
    l.size = std::round(uniform(-4, 30));
    if (pick(3) == 0) l.size_at_10 = std::round(uniform(-4, 30));
    w.layers.push_back(l);
  }

  for (const std::string source : {"s", "t"}) {
    const int z = std::clamp(static_cast<int>(std::floor(w.camera.zoom)) - pick(3), 0, 22);  // often overzoomed
    const double units = 512.0 * std::exp2(z);                                               // tile units a world
    const WorldPoint centre = lonlat_to_world(w.camera.lon, w.camera.lat);
    const double cx = centre.x / 512 * units, cy = centre.y / 512 * units;
    const double reach = std::max(w.camera.width, w.camera.height) * std::exp2(z - w.camera.zoom);
    auto near_centre = [&](double spread) {
      return std::pair{static_cast<std::int32_t>(std::round(cx + uniform(-spread, spread))),
                       static_cast<std::int32_t>(std::round(cy + uniform(-spread, spread)))};
    };
    std::vector<FixtureFeature> global;
    for (int i = 0, n = 2 + pick(10); i < n; ++i) {
      FixtureFeature f{std::string(1, static_cast<char>('a' + pick(3))), 1 + pick(3), {}, global.size() + 1};
      if (f.type == 1) {
        for (int k = 0, m = 1 + pick(2); k < m; ++k) f.parts.push_back({near_centre(reach * 0.6)});
      } else if (f.type == 2) {
        for (int k = 0, m = 1 + pick(2); k < m; ++k) {
          Part line;
          for (int v = 0, vn = 2 + pick(4); v < vn; ++v) line.push_back(near_centre(reach * 0.6));
          f.parts.push_back(line);
        }
      } else {
        // Stars about their centre: a hole is a smaller copy, inside the outline.
        for (int k = 0, m = 1 + pick(2); k < m; ++k) {
          const auto [ox, oy] = near_centre(reach * 0.5);
          const double r = uniform(0.05, 0.4) * reach, turn = uniform(0, 2 * std::numbers::pi);
          const int corners = 3 + pick(6);
          std::vector<double> radii;
          for (int v = 0; v < corners; ++v) radii.push_back(uniform(0.5, 1.0));
          const bool hole = pick(2) == 0;
          for (double scale : {1.0, 0.35}) {
            if (scale != 1.0 && !hole) break;
            Part ring;
            for (int v = 0; v < corners; ++v) {
              const double a = turn + (scale == 1.0 ? 1 : -1) * v * 2 * std::numbers::pi / corners;
              ring.emplace_back(ox + static_cast<std::int32_t>(std::round(std::cos(a) * r * radii[v] * scale)),
                                oy + static_cast<std::int32_t>(std::round(std::sin(a) * r * radii[v] * scale)));
            }
            f.parts.push_back(ring);
          }
        }
      }
      global.push_back(f);
    }
    // The cover of zoom z; each tile is loaded or not, and one not loaded is
    // drawn from its nearest loaded ancestor.
    std::map<TileId, bool> loaded;
    const auto is_loaded = [&](const TileId& id) {
      auto [it, fresh] = loaded.try_emplace(id, false);
      if (fresh) it->second = pick(3) != 0;
      return it->second;
    };
    const auto tile_features = [&](const TileId& id) {
      const double shrink = std::exp2(z - id.z);
      std::vector<FixtureFeature> out;
      for (const FixtureFeature& f : global) {
        FixtureFeature local{f.kind, f.type, {}, f.id};
        bool reaches = false;
        for (const Part& part : f.parts) {
          Part p;
          for (const auto& [x, y] : part) {
            // The tile of the primary world; copies east and west are placed by the cover.
            const double world = 512.0 * std::exp2(id.z);
            const double gx = x / shrink - std::floor(x / shrink / world) * world;
            const double lx = gx - id.x * 512.0, ly = y / shrink - id.y * 512.0;
            if (lx >= -64 && lx <= 576 && ly >= -64 && ly <= 576) reaches = true;
            p.emplace_back(static_cast<std::int32_t>(std::round(lx)), static_cast<std::int32_t>(std::round(ly)));
          }
          local.parts.push_back(p);
        }
        if (reaches) out.push_back(local);
      }
      return out;
    };
    const TileLookup lookup = [&](const TileId& id) -> SharedTile {
      if (!is_loaded(id)) return nullptr;
      auto [it, fresh] = w.decoded.try_emplace({source, id});
      if (fresh) {
        auto features = tile_features(id);
        it->second = decoded_fixture(features, id);
        w.features[{source, id}] = std::move(features);
      }
      return it->second;
    };
    const auto cover = w.camera.tile_cover(static_cast<std::uint8_t>(z), 64);
    for (PlacedTile& t : place_tiles(w.camera, source, cover, lookup)) w.placed.push_back(std::move(t));
  }
  return w;
}

std::string describe(const World& w) {
  std::string out = "camera " + std::to_string(w.camera.lon) + "," + std::to_string(w.camera.lat) + " z" +
                    std::to_string(w.camera.zoom) + " b" + std::to_string(w.camera.bearing) + "\nlayers";
  for (const ModelLayer& l : w.layers) out += " " + layer_json(l);
  return out;
}

TEST(QueryFeaturesModel, RandomTapsAnswerAsThePlainGeometryDoes) {
  std::uint64_t compared = 0, answered = 0;
  const std::uint64_t seeds = orv::testing::for_each_model_seed(1, kSeeds, [&](std::uint64_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    World w = random_world(rng);
    std::string layers;
    for (const ModelLayer& l : w.layers) layers += (layers.empty() ? "" : ",") + layer_json(l);
    const auto style = style::parse_style(
        orv_json::parse(R"({"version": 8, "sources": {"s": {"type": "vector"}, "t": {"type": "vector"}}, "layers": [)" +
                        layers + "]}")
            .value());
    ASSERT_TRUE(style.has_value()) << describe(w);
    const Camera& c = w.camera;
    for (int tap = 0; tap < 60; ++tap) {
      // The map point p; the tap is p turned by the bearing, as the frame shows it.
      Point p{uniform(0, c.width), uniform(0, c.height)};
      if (tap % 2 && !w.placed.empty()) {
        // Near a vertex of some drawn feature, where the tolerances decide.
        const PlacedTile& t = w.placed[rng() % w.placed.size()];
        const auto& fs = w.features.at({t.source, t.tile->id()});
        if (!fs.empty()) {
          const Part& part = fs[rng() % fs.size()].parts[0];
          const auto [x, y] = part[rng() % part.size()];
          p = {t.origin_x + x * t.size / 512 + uniform(-20, 20), t.origin_y + y * t.size / 512 + uniform(-20, 20)};
        }
      }
      if (tap % 5 == 0 && c.bearing == 0 && !w.placed.empty()) {
        // On the edge two tiles share, which only an unturned map hits exactly.
        const ScreenRect& r = w.placed[rng() % w.placed.size()].clips[0];
        p.x = r.x + (rng() % 2) * r.width;
      }
      const double a = -c.bearing * std::numbers::pi / 180, dx = p.x - c.width / 2, dy = p.y - c.height / 2;
      const double tap_x = dx * std::cos(a) - dy * std::sin(a) + c.width / 2;
      const double tap_y = dx * std::sin(a) + dy * std::cos(a) + c.height / 2;

      std::vector<std::pair<std::string, double>> expected;
      bool unsure = false;
      for (std::size_t li = w.layers.size(); li-- > 0;) {
        const ModelLayer& l = w.layers[li];
        if (!l.visible || l.kind == "background" || (l.minzoom && *l.minzoom > c.zoom) ||
            (l.maxzoom && !(*l.maxzoom > c.zoom)))
          continue;
        for (const PlacedTile& t : w.placed) {
          if (t.source != l.source) continue;
          const bool in_clip = std::ranges::any_of(t.clips, [&](const ScreenRect& r) {
            return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
          });
          const bool near_clip = std::ranges::any_of(t.clips, [&](const ScreenRect& r) {
            return p.x >= r.x - 1e-6 && p.x <= r.x + r.width + 1e-6 && p.y >= r.y - 1e-6 && p.y <= r.y + r.height + 1e-6;
          });
          if (near_clip != in_clip) unsure = true;
          if (!in_clip) continue;
          if (l.source_layer != "shapes") continue;
          const auto& fs = w.features.at({t.source, t.tile->id()});
          for (auto f = fs.rbegin(); f != fs.rend(); ++f) {
            if (l.only_kind && f->kind != *l.only_kind) continue;
            if (l.from_tile_zoom && t.tile->id().z < *l.from_tile_zoom) continue;
            const Hit hit = model_hit(l, l.size_at(c.zoom), *f, t, p);
            if (hit == Hit::Unsure) unsure = true;
            if (hit == Hit::Yes) expected.emplace_back(l.id, static_cast<double>(*f->id));
          }
          break;  // a tap on the edge of two tiles is answered by the first
        }
      }
      if (unsure) continue;
      std::vector<std::pair<std::string, double>> actual;
      for (const RenderedFeature& f : query_features(*style, c, w.placed, tap_x, tap_y)) {
        actual.emplace_back(f.layer, f.id && f.id->as_number() ? *f.id->as_number() : -1);
        EXPECT_EQ(f.source_layer, "shapes");
        ASSERT_TRUE(f.properties.contains("kind"));
      }
      ++compared;
      answered += !actual.empty();
      ASSERT_EQ(actual, expected) << "seed " << seed << " tap " << tap << " at map point " << p.x << "," << p.y
                                  << "\n" << describe(w);
    }
  });
  // The comparisons must mean something: most taps are decided, many hit.
  // About one tap in eight hits; over 300 seeds it has come as low as one
  // in eleven.
  if (orv::testing::seeds_tell_shares(seeds)) {
    EXPECT_GT(compared, seeds * 60 / 2);
    EXPECT_GT(answered, seeds * 60 / 20);
  }
}

}  // namespace
}  // namespace orv_piece_map::render

#include "orv/piece_map/writer/world_tiles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/json/parse.hpp"
#include "orv/piece_map/mvt/tile.hpp"

namespace {

using namespace orv_piece_map::writer;
using orv_piece_map::mvt::GeometryType;
using orv_piece_map::mvt::TileLayer;
using orv_piece_map::mvt::TilePoint;

// An island from 40°W to 15°W and 10°S to 10°N, split at 30°W into the
// countries "West" and the larger "East"; arc 0 is their border.
constexpr std::string_view kIsland = R"({"type":"Topology",
  "arcs":[[[-30,-10],[-30,10]],
          [[-30,10],[-40,10],[-40,-10],[-30,-10]],
          [[-30,-10],[-15,-10],[-15,10],[-30,10]]],
  "objects":{
    "land":{"type":"GeometryCollection","geometries":[{"type":"Polygon","arcs":[[1,2]]}]},
    "countries":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[2,-1]],"properties":{"name":"East"}},
      {"type":"Polygon","arcs":[[1,0]],"properties":{"name":"West"}}]}}})";

std::vector<TileLayer> decode(const BuiltTile& tile) {
  auto layers = orv_piece_map::mvt::decode_tile(tile.mvt);
  EXPECT_TRUE(layers) << layers.error().to_string();
  return layers ? std::move(*layers) : std::vector<TileLayer>{};
}

const TileLayer& layer(const std::vector<TileLayer>& layers, std::string_view name) {
  for (const auto& l : layers)
    if (l.name == name) return l;
  static const TileLayer none;
  ADD_FAILURE() << "no layer " << name;
  return none;
}

// Twice the ring's area in tile units (y down): positive for outer rings.
double doubled_area(std::span<const TilePoint> ring) {
  double sum = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
  return sum;
}

double tile_x(double lon, int z, std::uint32_t x) { return ((lon + 180) / 360 * (1 << z) - x) * 4096; }

// The tiles of a TopoJSON text down to `max_zoom`, or why it was not read or
// not built.
std::expected<std::vector<BuiltTile>, std::string> world_tiles_of(std::string_view topojson, std::uint8_t max_zoom) {
  auto topology = read_topojson(topojson);
  if (!topology) return std::unexpected(topology.error());
  return build_world_tiles(*topology, {.max_zoom = max_zoom});
}

class WorldTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = world_tiles_of(kIsland, 2);
    ASSERT_TRUE(built) << built.error();
    tiles = std::move(*built);
  }
  const BuiltTile& tile(std::uint8_t z, std::uint32_t x, std::uint32_t y) const {
    for (const auto& t : tiles)
      if (t.z == z && t.x == x && t.y == y) return t;
    static const BuiltTile none;
    ADD_FAILURE() << "no tile " << int(z) << "/" << x << "/" << y;
    return none;
  }
  std::vector<BuiltTile> tiles;
};

TEST_F(WorldTilesTest, EveryTileOfEveryZoomHasTheFourLayersInDrawingOrder) {
  ASSERT_EQ(tiles.size(), 1u + 4 + 16);
  EXPECT_EQ(tiles.front().z, 0);
  EXPECT_EQ(tiles.back().z, 2);
  for (const auto& t : tiles) {
    const auto layers = decode(t);
    ASSERT_EQ(layers.size(), kWorldLayers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
      EXPECT_EQ(layers[i].name, kWorldLayers[i]);
      EXPECT_EQ(layers[i].extent, kWorldTileExtent);
    }
  }
}

TEST_F(WorldTilesTest, WaterIsTheTileLessTheLandWithOuterRingsClockwise) {
  const auto world = decode(tile(0, 0, 0));
  const auto& land = layer(world, "land");
  ASSERT_EQ(land.features.size(), 1u);
  EXPECT_EQ(land.features[0].type, GeometryType::Polygon);
  ASSERT_EQ(land.features[0].geometry.part_count(), 1u);
  EXPECT_GT(doubled_area(land.features[0].geometry.part(0)), 0);
  const auto& water = layer(world, "water");
  ASSERT_EQ(water.features.size(), 1u);
  ASSERT_EQ(water.features[0].geometry.part_count(), 2u) << "the buffered square with the island as a hole";
  const double outer = doubled_area(water.features[0].geometry.part(0));
  EXPECT_NEAR(outer, 2.0 * (4096 + 128) * (4096 + 128), 1);
  EXPECT_LT(doubled_area(water.features[0].geometry.part(1)), 0);

  // Far from the island, a tile is all water.
  const auto arctic = decode(tile(2, 3, 0));
  EXPECT_TRUE(layer(arctic, "land").features.empty());
  EXPECT_TRUE(layer(arctic, "boundaries").features.empty());
  ASSERT_EQ(layer(arctic, "water").features.size(), 1u);
  EXPECT_EQ(layer(arctic, "water").features[0].geometry.part_count(), 1u);
}

TEST_F(WorldTilesTest, OnlyArcsTwoCountriesShareAreBoundaries) {
  const auto world = decode(tile(0, 0, 0));
  const auto& boundaries = layer(world, "boundaries");
  ASSERT_EQ(boundaries.features.size(), 1u);
  EXPECT_EQ(boundaries.features[0].type, GeometryType::LineString);
  for (const TilePoint& p : boundaries.features[0].geometry.points())
    EXPECT_NEAR(p.x, tile_x(-30, 0, 0), 1) << "the 30°W border, not a coast";
}

TEST_F(WorldTilesTest, EachCountryHasOneLabelPointPerZoomRankedBySize) {
  for (std::uint8_t z = 0; z <= 2; ++z) {
    std::vector<std::string> names;
    for (const auto& t : tiles) {
      if (t.z != z) continue;
      const auto layers = decode(t);
      for (const auto& feature : layer(layers, "country_labels").features) {
        EXPECT_EQ(feature.type, GeometryType::Point);
        const std::string name = *feature.properties.at("name").as_string();
        names.push_back(name);
        // The larger country ranks first; the point lies in the middle of its country.
        EXPECT_EQ(*feature.properties.at("rank").as_number(), name == "East" ? 1 : 2);
        const TilePoint at = feature.geometry.points()[0];
        EXPECT_NEAR(at.x, tile_x(name == "East" ? -22.5 : -35, z, t.x), 2 << z) << name << " at zoom " << int(z);
      }
    }
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"East", "West"})) << "zoom " << int(z);
  }
}

// An island from 170°E across the antimeridian to 170°W, 10°S to 10°N, its
// ring stepping from 180 to -180 as the sphere's data does; an island split
// by a border along the same step; and a ring around the south pole.
constexpr std::string_view kDateLine = R"({"type":"Topology",
  "arcs":[[[170,-10],[-170,-10],[-170,10],[170,10],[170,-10]],
          [[175,-80],[-175,-80]],
          [[-175,-80],[-175,-70],[175,-70],[175,-80]],
          [[-180,-85],[0,-85],[180,-85],[180,-88],[-180,-88],[-180,-85]]],
  "objects":{
    "land":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[0]]},{"type":"Polygon","arcs":[[3]]}]},
    "countries":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[0]],"properties":{"name":"Date Line"}},
      {"type":"Polygon","arcs":[[1,2]],"properties":{"name":"South"}},
      {"type":"Polygon","arcs":[[1,2]],"properties":{"name":"Twin"}}]}}})";

TEST(WorldTilesAntimeridian, ARingAcrossTheAntimeridianStaysAtBothEdges) {
  const auto built = world_tiles_of(kDateLine, 1);
  ASSERT_TRUE(built) << built.error();
  // At zoom 1 each tile holds a sliver of the island at its world edge (and
  // the south ones the polar ring): small, where a stripe around the world
  // would cover a tenth of each tile.
  for (const auto& t : *built) {
    if (t.z != 1) continue;
    const auto layers = decode(t);
    double area = 0;
    for (const auto& feature : layer(layers, "land").features)
      for (std::size_t part = 0; part < feature.geometry.part_count(); ++part)
        if (const auto points = feature.geometry.part(part); points.size() > 2) area += doubled_area(points);
    const double whole_tile = 2.0 * 4096 * 4096;
    EXPECT_GT(area, 0) << fmt::format("tile 1/{}/{}", t.x, t.y);
    EXPECT_LT(area, 0.02 * whole_tile) << fmt::format("tile 1/{}/{}", t.x, t.y);
  }
  // The island's label sits on it, at an edge of the world, not half a
  // world away where its raw ring's centroid falls.
  for (const auto& t : *built) {
    if (t.z != 0) continue;
    const auto layers = decode(t);
    for (const auto& feature : layer(layers, "country_labels").features)
      if (*feature.properties.at("name").as_string() == "Date Line") {
        const TilePoint at = feature.geometry.points()[0];
        EXPECT_TRUE(at.x < tile_x(-170, 0, 0) || at.x > tile_x(170, 0, 0)) << at.x;
      }
  }
  // The border along the step breaks there rather than crossing the world.
  for (const auto& t : *built) {
    if (t.z != 0) continue;
    const auto layers = decode(t);  // kept: the layer refers into it
    for (const auto& feature : layer(layers, "boundaries").features)
      for (const TilePoint& p : feature.geometry.points())
        EXPECT_TRUE(p.x < tile_x(-170, 0, 0) || p.x > tile_x(170, 0, 0)) << p.x;
  }
}

// A country of a fifth of a degree inside another: its border is one closed
// arc, far below a pixel at zoom 0, as small enclaves are in the world data.
constexpr std::string_view kEnclave = R"({"type":"Topology",
  "arcs":[[[0,0],[0.2,0],[0.2,0.2],[0,0.2],[0,0]],
          [[-20,-20],[20,-20],[20,20],[-20,20],[-20,-20]]],
  "objects":{
    "land":{"type":"GeometryCollection","geometries":[{"type":"Polygon","arcs":[[1]]}]},
    "countries":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[1],[-1]],"properties":{"name":"Outer"}},
      {"type":"Polygon","arcs":[[0]],"properties":{"name":"Inner"}}]}}})";

// Vector tiles forbid a LineTo that does not move; simplifying can bring two
// equal points together, and a loop can shrink to its start.
TEST(WorldTilesEnclave, EveryLineMovesAtEveryStepWhereABorderLoopShrinksToAPoint) {
  const auto built = world_tiles_of(kEnclave, 8);
  ASSERT_TRUE(built) << built.error();
  bool drawn_somewhere = false;
  for (const auto& t : *built) {
    const auto layers = decode(t);
    for (std::string_view name : kWorldLayers)
      for (const auto& feature : layer(layers, name).features) {
        if (feature.type == GeometryType::Point) continue;
        for (std::size_t part = 0; part < feature.geometry.part_count(); ++part) {
          const auto points = feature.geometry.part(part);
          const std::string where = fmt::format("{} in tile {}/{}/{}", name, t.z, t.x, t.y);
          EXPECT_GE(points.size(), feature.type == GeometryType::LineString ? 2u : 3u) << where;
          for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_FALSE(points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) << where << " at " << i;
          if (name == "boundaries") drawn_somewhere = true;
        }
      }
  }
  EXPECT_TRUE(drawn_somewhere) << "the deepest zoom still draws the enclave's border";
}

// Two islands, each with a lake: to the water layer each island is a hole in
// the sea and each lake a polygon inside that hole.
constexpr std::string_view kLakes = R"({"type":"Topology",
  "arcs":[[[-40,-10],[-20,-10],[-20,10],[-40,10],[-40,-10]],
          [[-35,-5],[-35,5],[-25,5],[-25,-5],[-35,-5]],
          [[20,-10],[40,-10],[40,10],[20,10],[20,-10]],
          [[25,-5],[25,5],[35,5],[35,-5],[25,-5]]],
  "objects":{
    "land":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[0],[1]]},{"type":"Polygon","arcs":[[2],[3]]}]},
    "countries":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[0],[1]],"properties":{"name":"West"}},
      {"type":"Polygon","arcs":[[2],[3]],"properties":{"name":"East"}}]}}})";

// A vector tile's interior ring belongs to the exterior ring before it, so a
// polygon's holes come before the next polygon, also one inside a hole.
TEST(WorldTilesLakes, EveryHoleFollowsTheOuterRingItLiesIn) {
  const auto built = world_tiles_of(kLakes, 1);
  ASSERT_TRUE(built) << built.error();
  for (const auto& t : *built) {
    const auto layers = decode(t);
    for (std::string_view name : {"water", "land"})
      for (const auto& feature : layer(layers, name).features) {
        std::span<const TilePoint> outer;
        for (const auto ring : feature.geometry.parts()) {
          if (doubled_area(ring) > 0) {
            outer = ring;
            continue;
          }
          ASSERT_FALSE(outer.empty()) << name << ": a hole before any outer ring";
          const auto [left, right] = std::ranges::minmax(outer, {}, &TilePoint::x);
          const auto [top, bottom] = std::ranges::minmax(outer, {}, &TilePoint::y);
          for (const TilePoint& p : ring)
            EXPECT_TRUE(p.x >= left.x && p.x <= right.x && p.y >= top.y && p.y <= bottom.y)
                << name << " in tile " << fmt::format("{}/{}/{}", t.z, t.x, t.y) << ": a hole outside its outer ring";
        }
      }
  }
}

// Whether two edges of the rings cross where neither ends.
bool rings_cross(const std::vector<std::span<const TilePoint>>& rings) {
  const auto turn = [](const TilePoint& a, const TilePoint& b, const TilePoint& c) {
    const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return (v > 0) - (v < 0);
  };
  std::vector<std::pair<TilePoint, TilePoint>> edges;
  for (const auto ring : rings)
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) edges.push_back({ring[j], ring[i]});
  for (std::size_t i = 0; i < edges.size(); ++i)
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const auto [a, b] = edges[i];
      const auto [c, d] = edges[j];
      if (turn(c, d, a) * turn(c, d, b) < 0 && turn(a, b, c) * turn(a, b, d) < 0) return true;
    }
  return false;
}

// Small land near 4°W 3°N, a few tile units across at zoom 0, where the
// half-pixel tolerance drops a point that keeps the polygon whole.
struct FoldCase {
  const char* name;
  std::string_view topology;
  std::size_t rings;  // of the land polygon at zoom 0
} kFoldCases[] = {
    // A five-point ring whose fourth point, dropped, leaves a bow-tie.
    {"a ring across itself",
     R"({"type":"Topology","arcs":[[[-3.955078125,3.425691524],[-3.33984375,3.60114232],[-3.515625,2.811371193],
        [-4.130859375,3.250208562],[-4.21875,4.039617827],[-3.955078125,3.425691524]]],
        "objects":{"land":{"type":"Polygon","arcs":[[0]]},"countries":{"type":"GeometryCollection","geometries":[]}}})",
     1},
    // A square with a bump its lake reaches into: without the bump the lake
    // crosses the coast.
    {"a lake across its coast",
     R"({"type":"Topology","arcs":[[[-4.21875,4.214943141],[-3.33984375,4.477856486],[-2.4609375,4.214943141],
        [-2.4609375,2.460181181],[-4.21875,2.460181181],[-4.21875,4.214943141]],
        [[-2.63671875,3.688855143],[-3.1640625,4.390228926],[-3.1640625,3.864254616],[-2.63671875,3.688855143]]],
        "objects":{"land":{"type":"Polygon","arcs":[[0],[1]]},"countries":{"type":"GeometryCollection","geometries":[]}}})",
     2},
};

TEST(WorldTilesSimplifying, NoRingCrossesItselfOrItsPolygonsOtherRings) {
  for (const auto& c : kFoldCases) {
    const auto built = world_tiles_of(c.topology, 1);
    ASSERT_TRUE(built) << c.name << ": " << built.error();
    for (const auto& t : *built) {
      const auto layers = decode(t);
      for (std::string_view name : {"water", "land"})
        for (const auto& feature : layer(layers, name).features) {
          std::vector<std::vector<std::span<const TilePoint>>> polygons;
          for (const auto ring : feature.geometry.parts()) {
            if (doubled_area(ring) > 0 || polygons.empty()) polygons.emplace_back();
            polygons.back().push_back(ring);
          }
          for (const auto& polygon : polygons)
            EXPECT_FALSE(rings_cross(polygon)) << c.name << ": " << name << fmt::format(" in tile {}/{}/{}", t.z, t.x, t.y);
        }
      if (t.z == 0) {
        ASSERT_EQ(layer(layers, "land").features.size(), 1u) << c.name;
        EXPECT_EQ(layer(layers, "land").features[0].geometry.part_count(), c.rings) << c.name;
      }
    }
  }
}

// Vector tiles ask for each value once in a layer's table.
TEST(WorldTilesLabels, EqualValuesAreSharedByTheFeaturesThatHaveThem) {
  std::string twins(kIsland);
  for (std::string_view name : {"\"East\"", "\"West\""}) twins.replace(twins.find(name), name.size(), "\"Twin\"");
  const auto built = world_tiles_of(twins, 0);
  ASSERT_TRUE(built) << built.error();
  const auto layers = decode(built->front());
  const auto& labels = layer(layers, "country_labels");
  ASSERT_EQ(labels.features.size(), 2u);
  EXPECT_EQ(labels.storage->tables.values.size(), 3u) << "one name, two ranks";
  for (const auto& feature : labels.features) EXPECT_EQ(*feature.properties.at("name").as_string(), "Twin");
}

// A ring that crosses itself into two lobes turning opposite ways, of equal
// size: their areas all but cancel, and the centroid of the rounding error
// that is left lies far outside the world.
constexpr std::string_view kBowTie = R"({"type":"Topology",
  "arcs":[[[15,30],[15,80],[57,30],[57,80],[15,30]]],
  "objects":{
    "land":{"type":"GeometryCollection","geometries":[{"type":"Polygon","arcs":[[0]]}]},
    "countries":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[0]],"properties":{"name":"Bow"}}]}}})";

TEST(WorldTilesLabels, ASelfCrossingRingIsLabelledWithinItsBounds) {
  const auto built = world_tiles_of(kBowTie, 0);
  ASSERT_TRUE(built) << built.error();
  const auto layers = decode(built->front());
  const auto& labels = layer(layers, "country_labels");
  ASSERT_EQ(labels.features.size(), 1u);
  const TilePoint at = labels.features[0].geometry.points()[0];
  EXPECT_GE(at.x, tile_x(15, 0, 0));
  EXPECT_LE(at.x, tile_x(57, 0, 0));
}

TEST(WorldTilesErrors, MissingObjectsAndTooDeepZoomsFail) {
  const auto topology = read_topojson(kIsland).value();
  EXPECT_EQ(build_world_tiles(topology, {.land_object = "coast"}).error(), "no object \"coast\"");
  EXPECT_EQ(build_world_tiles(topology, {.countries_object = "states"}).error(), "no object \"states\"");
  EXPECT_EQ(build_world_tiles(topology, {.max_zoom = 9}).error(), "max zoom 9 above 8");
}

TEST(WorldTilesMetadata, NamesTheLayersTheirFieldsAndTheCredit) {
  const auto metadata = orv_json::parse(world_tile_metadata({.max_zoom = 6}, "Made with Natural Earth").value()).value();
  EXPECT_EQ(metadata.find("attribution")->as_string()->view(), "Made with Natural Earth");
  const auto& layers = *metadata.find("vector_layers")->as_array();
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[3].find("id")->as_string()->view(), "country_labels");
  EXPECT_TRUE(layers[3].find("fields")->find("name"));
  EXPECT_EQ(layers[0].find("maxzoom")->as_u64(), 6u);
}

TEST(WorldTilesMetadata, AnAttributionThatIsNotUtf8FailsInsteadOfEmptyingTheMetadata) {
  EXPECT_EQ(world_tile_metadata({}, "Donn\xe9" "es libres").error(), "attribution is not UTF-8");
}

}  // namespace

/*
 * Feeds TopoJSON text to read_topojson and checks the arcs and geometries it returns, or the error
 * it gives. The first tests fix the arithmetic: delta decoding, the transform, and the joining of
 * arcs into lines and rings. The next ones cover malformed documents and a small document that
 * would expand to millions of positions. The last one damages a valid topology by seed and accepts
 * either a result within bounds or an error with the TopoJSON prefix.
 */
#include "orv/piece_map/writer/topojson.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "orv/json/parse.hpp"
#include "orv/json/writer.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/json_mutation.hpp"
#include "support/mutation.hpp"

namespace {

using namespace orv_piece_map::writer;

// Objects and arcs are pasted in as raw JSON, so broken values can be passed on purpose. The extra
// text goes in front of the arcs key and must therefore end with a comma. The default arcs hold a
// single arc, which makes 0 and -1 the only valid indices.
std::string topology(const std::string& objects, const std::string& arcs = R"([[[0,0],[10,0],[0,10]]])",
                     const std::string& extra = "") {
  return R"({"type":"Topology",)" + extra + R"("arcs":)" + arcs + R"(,"objects":)" + objects + "}";
}

TEST(TopoJsonTest, QuantisedArcsAreDeltaDecodedAndTransformed) {
  const auto topo = read_topojson(topology(R"({"a":{"type":"LineString","arcs":[0]}})", R"([[[0,0],[10,0],[0,10]]])",
                                           R"("transform":{"scale":[0.5,2],"translate":[-10,5]},)"));
  ASSERT_TRUE(topo) << topo.error();
  // The deltas add up to (0,0), (10,0), (10,10) before the transform applies. The last position is
  // then 10 * 0.5 - 10 = -5 and 10 * 2 + 5 = 25.
  EXPECT_EQ(topo->arcs.at(0), (Line{{-10, 5}, {-5, 5}, {-5, 25}}));
  // Without a transform positions are taken as they are.
  const auto plain = read_topojson(topology(R"({})", R"([[[1.5,2],[3,4]]])"));
  ASSERT_TRUE(plain) << plain.error();
  // Deltas belong to the transform too: the second position stays (3,4) and is not added to the
  // first.
  EXPECT_EQ(plain->arcs.at(0), (Line{{1.5, 2}, {3, 4}}));
}

TEST(TopoJsonTest, GeometriesJoinArcsForwardAndReversed) {
  // Arc 0 runs (0,0)→(2,0)→(2,2), arc 1 back (2,2)→(0,2)→(0,0); -1 (~0) is arc 0 reversed.
  const std::string arcs = R"([[[0,0],[2,0],[2,2]],[[2,2],[0,2],[0,0]]])";
  const auto topo = read_topojson(topology(R"({"shapes":{"type":"GeometryCollection","geometries":[
      {"type":"Polygon","arcs":[[0,1]],"properties":{"name":"Square","pop":3}},
      {"type":"MultiLineString","arcs":[[-1],[1]]},
      {"type":"GeometryCollection","geometries":[{"type":"MultiPolygon","arcs":[[[0,1]],[[1,0]]]}]},
      {"type":null},
      {"type":"MultiPoint","coordinates":[[1,1],[2,1]]}]}})",
                                           arcs));
  ASSERT_TRUE(topo) << topo.error();
  const auto& shapes = topo->objects.at("shapes");
  // The nested collection is flattened into the same list, so its MultiPolygon sits at index 2 and
  // the MultiPoint moves up to index 3.
  ASSERT_EQ(shapes.size(), 4u);  // the null geometry is skipped
  EXPECT_EQ(shapes[0].name, "Square");
  // Both arcs contain (2,2), where they meet; the join keeps it once, giving five positions rather
  // than six.
  EXPECT_EQ(shapes[0].polygons.at(0).at(0), (Line{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  EXPECT_EQ(shapes[0].arcs, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(shapes[1].lines.at(0), (Line{{2, 2}, {2, 0}, {0, 0}}));
  EXPECT_EQ(shapes[1].lines.at(1), (Line{{2, 2}, {0, 2}, {0, 0}}));
  EXPECT_EQ(shapes[2].polygons.size(), 2u);
  // The order of the indices decides where the ring starts: arc 1 comes first here, so it begins
  // and ends at (2,2).
  EXPECT_EQ(shapes[2].polygons[1].at(0), (Line{{2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 2}}));
  EXPECT_EQ(shapes[3].points, (std::vector<orv_piece_map::writer::LonLat>{{1, 1}, {2, 1}}));
}

TEST(TopoJsonTest, PointsAreTransformedButNotDeltaDecoded) {
  const auto topo = read_topojson(topology(R"({"p":{"type":"MultiPoint","coordinates":[[4,4],[4,4]]}})", "[]",
                                           R"("transform":{"scale":[0.5,0.5],"translate":[1,1]},)"));
  ASSERT_TRUE(topo) << topo.error();
  // Each point gives 4 * 0.5 + 1 = 3. Delta decoding would have moved the second one to (5,5).
  EXPECT_EQ(topo->objects.at("p").at(0).points, (std::vector<orv_piece_map::writer::LonLat>{{3, 3}, {3, 3}}));
}

TEST(TopoJsonTest, MalformedTopologiesGetAClearError) {
  const std::string nested = [] {
    std::string open, close;
    // The closing text grows along with the opening, so the result is well-formed JSON and it is
    // the depth that gets refused, not the syntax.
    for (int i = 0; i < 20; ++i) open += R"({"type":"GeometryCollection","geometries":[)", close += "]}";
    return open + close;
  }();
  struct Case {
    std::string text;
    // Holds only the start of the expected message, because the JSON parser's own words follow the
    // first one.
    std::string error;
  } cases[] = {
      {"{", "TopoJSON: not JSON: "},
      {R"({"type":"FeatureCollection"})", "TopoJSON: not a Topology"},
      {R"([1])", "TopoJSON: not a Topology"},
      {R"({"type":"Topology","objects":{}})", "TopoJSON: arcs is not an array"},
      {R"({"type":"Topology","arcs":[]})", "TopoJSON: objects is not an object"},
      {topology("{}", "[[]]"), "TopoJSON: an arc is not a list of positions"},
      {topology("{}", R"([[[1]]])"), "TopoJSON: a position is not two numbers"},
      {topology("{}", R"([[["a",1]]])"), "TopoJSON: a position is not two numbers"},
      {topology("{}", R"([[[200,0]]])"), "TopoJSON: position (200, 0) is not a longitude and latitude"},
      {topology("{}", R"([[[0,1e308],[0,1e308]]])", R"("transform":{"scale":[1,10],"translate":[0,0]},)"),
       "TopoJSON: position (0, inf) is not a longitude and latitude"},
      {topology("{}", "[]", R"("transform":{"scale":[1]},)"), "TopoJSON: transform needs scale and translate pairs"},
      {topology(R"({"a":{"type":"LineString","arcs":[1]}})"), "TopoJSON: arc index 1 out of range"},
      {topology(R"({"a":{"type":"LineString","arcs":[-2]}})"), "TopoJSON: arc index -2 out of range"},
      {topology(R"({"a":{"type":"LineString","arcs":[0.5]}})"), "TopoJSON: an arc index is not an integer"},
      {topology(R"({"a":{"type":"LineString"}})"), "TopoJSON: LineString without arcs"},
      {topology(R"({"a":{"type":"Polygon","arcs":[0]}})"), "TopoJSON: arcs of a geometry are not a list of indices"},
      {topology(R"({"a":{"type":"MultiPolygon","arcs":[[0]]}})"), "TopoJSON: arcs of a geometry are not a list of indices"},
      {topology(R"({"a":{"type":"Point"}})"), "TopoJSON: Point without coordinates"},
      {topology(R"({"a":{"type":"Circle"}})"), "TopoJSON: geometry type Circle"},
      {topology(R"({"a":{"arcs":[0]}})"), "TopoJSON: a geometry has no type"},
      {topology(R"({"a":[]})"), "TopoJSON: a geometry is not an object"},
      {topology(R"({"a":{"type":"GeometryCollection"}})"), "TopoJSON: geometries is not an array"},
      {topology(R"({"a":)" + nested + "}"), "TopoJSON: geometry collections nested too deep"},
  };
  // Some cases turn on arithmetic. Index -2 means arc 1 reversed, which is out of range with one
  // arc, and the message names the index as written. A y of 1e308 is finite when parsed but
  // becomes infinite once scaled by 10, so the range check has to come after the transform.
  for (const auto& c : cases) {
    const auto topo = read_topojson(c.text);
    ASSERT_FALSE(topo) << c.text;
    EXPECT_TRUE(topo.error().starts_with(c.error)) << c.text << " gave " << topo.error();
  }
}

TEST(TopoJsonTest, RepeatedArcsCannotGrowWithoutBound) {
  // One arc of 4096 positions named 1100 times in one line: 4.5 million
  // positions from a document of about 30 KB.
  std::string arc = "[";
  // All positions are equal, which keeps the text short; only their number matters here.
  for (int i = 0; i < 4096; ++i) arc += std::string(i ? "," : "") + "[0,0]";
  arc += "]";
  std::string indices = "[";
  for (int i = 0; i < 1100; ++i) indices += std::string(i ? "," : "") + "0";
  indices += "]";
  const auto topo = read_topojson(topology(R"({"a":{"type":"LineString","arcs":)" + indices + "}}", "[" + arc + "]"));
  ASSERT_FALSE(topo);
  // The document itself holds just 4096 positions, so the limit has to count what the joined lines
  // would hold.
  EXPECT_EQ(topo.error(), "TopoJSON: too many positions");
}

// A topology using every geometry type, quantised, damaged by seed as
// parsed JSON and as text: it reads as longitudes and latitudes over its own
// arcs, or fails with a TopoJSON error.
TEST(TopoJsonMutationModel, DamagedTopologiesReadOrFailWithATopoJsonError) {
  // The quantised numbers decode to valid places: (18000, 9000) becomes longitude 0 and latitude
  // -45, and 36000 on either axis would be the upper limit. Negative indices appear in several
  // geometries, so that damage reaches the reversed arcs as well.
  constexpr std::string_view kTopology = R"({"type": "Topology",
    "transform": {"scale": [0.01, 0.005], "translate": [-180, -90]},
    "arcs": [[[0, 0], [100, 0], [0, 100]], [[100, 100], [-100, 0], [0, -100]], [[5, 5], [10, 10]]],
    "objects": {
      "countries": {"type": "GeometryCollection", "geometries": [
        {"type": "Polygon", "arcs": [[0, 1]], "properties": {"name": "A"}},
        {"type": "MultiPolygon", "arcs": [[[0, 1]], [[-1, -2]]]},
        {"type": "GeometryCollection", "geometries": [{"type": "LineString", "arcs": [2, -3]}, {"type": null}]}]},
      "rivers": {"type": "MultiLineString", "arcs": [[2], [-3, 0]]},
      "cities": {"type": "MultiPoint", "coordinates": [[10, 20], [30000, 30000]]},
      "capital": {"type": "Point", "coordinates": [18000, 9000], "properties": {"name": "C"}}}})";
  constexpr std::string_view kNames[] = {"Topology", "GeometryCollection", "Polygon", "MultiPolygon", "LineString",
                                         "MultiLineString", "Point", "MultiPoint", "arcs", "coordinates"};
  // Brackets and commas break the structure, while the numbers strain conversion: 1e309 is beyond
  // a double, and 9007199254740993 cannot be held exactly in one.
  constexpr std::string_view kTokens[] = {"[", "]", "{", "}", ",", "-", "1e309", "-2147483649", "9007199254740993",
                                          "null", "\"arcs\""};
  const std::string valid(kTopology);
  // The undamaged text has to read first; if it were refused, the runs below could pass on errors
  // alone.
  ASSERT_TRUE(read_topojson(valid)) << read_topojson(valid).error();
  const orv_json::Value document = orv_json::parse(valid).value();
  const auto expect_reads_or_refuses = [](const std::string& text) {
    const auto topo = read_topojson(text);
    if (!topo) {
      EXPECT_TRUE(topo.error().starts_with("TopoJSON: ")) << topo.error();
      return;
    }
    // Comparing with <= also rejects NaN and infinity, as both make the test false.
    const auto placed = [](const orv_piece_map::writer::LonLat& p) { return std::abs(p.lon) <= 180 && std::abs(p.lat) <= 90; };
    for (const Line& arc : topo->arcs) EXPECT_TRUE(std::ranges::all_of(arc, placed));
    for (const auto& [name, geometries] : topo->objects)
      for (const TopoGeometry& g : geometries) {
        // The stored indices are unsigned and already resolved, so a negative one left as it was
        // would turn into a huge value and fail here.
        for (std::size_t arc : g.arcs) EXPECT_LT(arc, topo->arcs.size());
        EXPECT_TRUE(std::ranges::all_of(g.points, placed));
      }
  };
  orv::testing::for_each_model_seed(1, 1500, [&](std::uint64_t seed) {
    std::string damaged;
    // Odd seeds change the parsed document and write it out again, so the damage gets past the
    // JSON parser to the topology checks. Even seeds edit the text and can break the syntax
    // itself.
    if (seed % 2) {
      orv_piece_map::testing::JsonMutator mutator(seed, kNames);
      EXPECT_TRUE(orv_json::write(mutator.mutate(document), damaged));
    } else {
      damaged = orv_piece_map::testing::Mutator(seed).mutate_text(valid, kTokens);
    }
    // Adds the damaged document to any failure reported below, so a case can be rerun without its
    // seed.
    SCOPED_TRACE(damaged);
    expect_reads_or_refuses(damaged);
  });
}

}  // namespace

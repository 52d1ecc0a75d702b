#include "orv/piece_map/writer/topojson.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace orv_piece_map::writer;

std::string topology(const std::string& objects, const std::string& arcs = R"([[[0,0],[10,0],[0,10]]])",
                     const std::string& extra = "") {
  return R"({"type":"Topology",)" + extra + R"("arcs":)" + arcs + R"(,"objects":)" + objects + "}";
}

TEST(TopoJsonTest, QuantisedArcsAreDeltaDecodedAndTransformed) {
  const auto topo = read_topojson(topology(R"({"a":{"type":"LineString","arcs":[0]}})", R"([[[0,0],[10,0],[0,10]]])",
                                           R"("transform":{"scale":[0.5,2],"translate":[-10,5]},)"));
  ASSERT_TRUE(topo) << topo.error();
  EXPECT_EQ(topo->arcs.at(0), (Line{{-10, 5}, {-5, 5}, {-5, 25}}));
  // Without a transform positions are taken as they are.
  const auto plain = read_topojson(topology(R"({})", R"([[[1.5,2],[3,4]]])"));
  ASSERT_TRUE(plain) << plain.error();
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
  ASSERT_EQ(shapes.size(), 4u);  // the null geometry is skipped
  EXPECT_EQ(shapes[0].name, "Square");
  EXPECT_EQ(shapes[0].polygons.at(0).at(0), (Line{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  EXPECT_EQ(shapes[0].arcs, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(shapes[1].lines.at(0), (Line{{2, 2}, {2, 0}, {0, 0}}));
  EXPECT_EQ(shapes[1].lines.at(1), (Line{{2, 2}, {0, 2}, {0, 0}}));
  EXPECT_EQ(shapes[2].polygons.size(), 2u);
  EXPECT_EQ(shapes[2].polygons[1].at(0), (Line{{2, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 2}}));
  EXPECT_EQ(shapes[3].points, (std::vector<orv_piece_map::writer::LonLat>{{1, 1}, {2, 1}}));
}

TEST(TopoJsonTest, PointsAreTransformedButNotDeltaDecoded) {
  const auto topo = read_topojson(topology(R"({"p":{"type":"MultiPoint","coordinates":[[4,4],[4,4]]}})", "[]",
                                           R"("transform":{"scale":[0.5,0.5],"translate":[1,1]},)"));
  ASSERT_TRUE(topo) << topo.error();
  EXPECT_EQ(topo->objects.at("p").at(0).points, (std::vector<orv_piece_map::writer::LonLat>{{3, 3}, {3, 3}}));
}

TEST(TopoJsonTest, MalformedTopologiesGetAClearError) {
  const std::string nested = [] {
    std::string open, close;
    for (int i = 0; i < 20; ++i) open += R"({"type":"GeometryCollection","geometries":[)", close += "]}";
    return open + close;
  }();
  struct Case {
    std::string text;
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
  for (int i = 0; i < 4096; ++i) arc += std::string(i ? "," : "") + "[0,0]";
  arc += "]";
  std::string indices = "[";
  for (int i = 0; i < 1100; ++i) indices += std::string(i ? "," : "") + "0";
  indices += "]";
  const auto topo = read_topojson(topology(R"({"a":{"type":"LineString","arcs":)" + indices + "}}", "[" + arc + "]"));
  ASSERT_FALSE(topo);
  EXPECT_EQ(topo.error(), "TopoJSON: too many positions");
}

}  // namespace

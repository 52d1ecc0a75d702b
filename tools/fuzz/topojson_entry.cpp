// Fuzz entry for the world tile writer's TopoJSON reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orv/piece_map/writer/topojson.hpp"

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  const std::vector<std::string_view> seeds = {
      R"({"type":"Topology","transform":{"scale":[0.5,0.5],"translate":[-10,-10]},
          "arcs":[[[0,0],[10,0],[0,10],[-10,0],[0,-10]],[[20,20],[4,4]]],
          "objects":{"land":{"type":"GeometryCollection","geometries":[
            {"type":"Polygon","arcs":[[0]],"properties":{"name":"A"}},
            {"type":"MultiLineString","arcs":[[1],[-2]]},{"type":"Point","coordinates":[3,3]}]}}})",
      R"({"type":"Topology","arcs":[[[1.5,2],[3,4]]],"objects":{"a":{"type":"MultiPolygon","arcs":[[[0,-1]]]}}})"};
  std::vector<std::vector<std::uint8_t>> out;
  for (auto seed : seeds) out.emplace_back(seed.begin(), seed.end());
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)orv_piece_map::writer::read_topojson(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

#pragma once
// Reads TopoJSON topologies: shared arcs (delta-encoded and quantised when
// the topology has a transform), and objects whose geometries name arcs by
// index (~i for arc i reversed). Geometries come back as plain longitude and
// latitude lines, rings and points; hostile input gets an error, never a
// crash or an unbounded allocation.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orv_piece_map::writer {

struct LonLat {
  double lon = 0, lat = 0;
  friend bool operator==(const LonLat&, const LonLat&) = default;
};
using Line = std::vector<LonLat>;
using Polygon = std::vector<Line>;  // the outer ring, then its holes

struct TopoGeometry {
  std::string name;  // properties.name when it is a string
  std::vector<Polygon> polygons;
  std::vector<Line> lines;
  std::vector<LonLat> points;
  std::vector<std::size_t> arcs;  // the arcs it uses, ascending, each once
};

struct Topology {
  std::vector<Line> arcs;
  std::map<std::string, std::vector<TopoGeometry>, std::less<>> objects;
};

// Joined lines and rings may repeat arcs; beyond this many positions in all
// (64 MiB; the finest public world data needs about 1.4 million) the reader
// refuses the topology rather than grow without bound.
inline constexpr std::size_t kMaxTopologyPositions = std::size_t{1} << 22;

// Messages begin "TopoJSON: ".
std::expected<Topology, std::string> read_topojson(std::string_view text);

}  // namespace orv_piece_map::writer

/*
 * Reads a TopoJSON text into a Topology of decoded arcs and named lists of geometries. The text is
 * parsed to a JSON tree, then a Reader takes the transform, the arcs and the objects in that
 * order, since arcs need the transform and geometries are stitched from decoded arcs. Every
 * position passes a range check and counts against one shared budget. The first error ends the
 * read and is returned as a message, with no partial result.
 */
#include "orv/piece_map/writer/topojson.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "orv/json/parse.hpp"

namespace orv_piece_map::writer {
namespace {

using orv_json::Value;
using Unexpected = std::unexpected<std::string>;

Unexpected fail(std::string_view message) { return Unexpected(fmt::format("TopoJSON: {}", message)); }

constexpr int kMaxNesting = 16;

struct Transform {
  double scale_x = 1, scale_y = 1, translate_x = 0, translate_y = 0;
};

// Numbers after the first two, such as a height, are ignored; a null pointer, a non-array or a
// non-number gives no pair.
std::optional<std::pair<double, double>> pair_of_numbers(const Value* value) {
  const auto* array = value ? value->as_array() : nullptr;
  if (!array || array->size() < 2) return std::nullopt;
  const auto x = (*array)[0].as_double(), y = (*array)[1].as_double();
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

std::expected<LonLat, std::string> checked(double lon, double lat) {
  // Slack for the rounding of quantised positions at the antimeridian and poles.
  if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180.001 || std::abs(lat) > 90.001)
    return fail(fmt::format("position ({}, {}) is not a longitude and latitude", lon, lat));
  // Brings positions within the slack back into range, so 180.0005 becomes 180, while 180.002 has
  // already been refused.
  return LonLat{std::clamp(lon, -180.0, 180.0), std::clamp(lat, -90.0, 90.0)};
}

// Serves a single read: the result is moved out at the end, and the position count is not reset.
class Reader {
 public:
  std::expected<Topology, std::string> read(const Value& root) {
    const auto* type = root.find("type");
    if (!root.is_object() || !type || !type->as_string() || type->as_string()->view() != "Topology")
      return fail("not a Topology");
    if (const auto* transform = root.find("transform")) {
      const auto scale = pair_of_numbers(transform->find("scale"));
      const auto translate = pair_of_numbers(transform->find("translate"));
      if (!scale || !translate) return fail("transform needs scale and translate pairs");
      // Setting this also switches read_arc to delta decoding, so it must happen before the arcs
      // are read.
      transform_ = Transform{scale->first, scale->second, translate->first, translate->second};
    }
    const auto* arcs = root.find("arcs");
    if (!arcs || !arcs->as_array()) return fail("arcs is not an array");
    for (const auto& arc : *arcs->as_array()) {
      auto line = read_arc(arc);
      if (!line) return Unexpected(line.error());
      topology_.arcs.push_back(std::move(*line));
    }
    const auto* objects = root.find("objects");
    if (!objects || !objects->as_object()) return fail("objects is not an object");
    for (const auto& [name, object] : *objects->as_object()) {
      // One list per named object; the members of nested collections all end up flat in it.
      std::vector<TopoGeometry> geometries;
      if (auto done = read_geometry(object, geometries, 0); !done) return Unexpected(done.error());
      topology_.objects.emplace(std::string(name.view()), std::move(geometries));
    }
    return std::move(topology_);
  }

 private:
  std::expected<Line, std::string> read_arc(const Value& arc) {
    const auto* positions = arc.as_array();
    if (!positions || positions->empty()) return fail("an arc is not a list of positions");
    Line line;
    double x = 0, y = 0;
    for (const auto& position : *positions) {
      const auto xy = pair_of_numbers(&position);
      if (!xy) return fail("a position is not two numbers");
      if (!spend(1)) return fail("too many positions");
      if (transform_) {
        // Sums are kept in the file's raw units and scaled only in place(). With x values 10 and
        // 2, scale 0.5 and translation 100, the second position is 12 * 0.5 + 100 = 106.
        x += xy->first;  // delta-encoded
        y += xy->second;
      } else {
        x = xy->first;
        y = xy->second;
      }
      auto at = place(x, y);
      if (!at) return Unexpected(at.error());
      line.push_back(*at);
    }
    return line;
  }

  // Scales first, then translates; without a transform the numbers are already degrees.
  std::expected<LonLat, std::string> place(double x, double y) const {
    if (!transform_) return checked(x, y);
    return checked(x * transform_->scale_x + transform_->translate_x, y * transform_->scale_y + transform_->translate_y);
  }

  bool spend(std::size_t positions) {
    // Compares with what is left of the budget instead of adding, which could wrap. positions_
    // never exceeds the limit, so the subtraction cannot go below zero.
    if (positions > kMaxTopologyPositions - positions_) return false;
    positions_ += positions;
    return true;
  }

  // One line from arc indices; each arc after the first starts where the
  // one before it ended, so its first position is dropped.
  std::expected<Line, std::string> join(const Value& indices, TopoGeometry& geometry) {
    const auto* list = indices.as_array();
    if (!list) return fail("arcs of a geometry are not a list of indices");
    Line line;
    for (const auto& index : *list) {
      const auto number = index.as_i64();
      if (!number) return fail("an arc index is not an integer");
      // A negative index means the arc run backwards, encoded as the complement: -1 is arc 0 and
      // -3 is arc 2. Unlike negation, the complement cannot overflow.
      const std::int64_t arc = *number >= 0 ? *number : ~*number;
      if (arc >= static_cast<std::int64_t>(topology_.arcs.size()))
        return fail(fmt::format("arc index {} out of range", *number));
      const Line& points = topology_.arcs[static_cast<std::size_t>(arc)];
      // Arcs are charged again on each use, because many indices to one long arc would let a short
      // text grow into a huge result.
      if (!spend(points.size())) return fail("too many positions");
      // With arc 0 as A B C and arc 1 as D C, the indices 0 and -2 give A B C, then C D without
      // its first point: A B C D.
      const std::size_t skip = line.empty() ? 0 : 1;
      if (*number >= 0) {
        line.insert(line.end(), points.begin() + static_cast<std::ptrdiff_t>(std::min(skip, points.size())), points.end());
      } else {
        line.insert(line.end(), points.rbegin() + static_cast<std::ptrdiff_t>(std::min(skip, points.size())), points.rend());
      }
      // Records the arc without its direction, so that geometries running it opposite ways name
      // the same index.
      geometry.arcs.push_back(static_cast<std::size_t>(arc));
    }
    return line;
  }

  // Each inner list becomes one line, or one ring of a polygon, while all their arcs gather in the
  // same geometry.
  std::expected<std::vector<Line>, std::string> join_all(const Value* lists, TopoGeometry& geometry) {
    const auto* array = lists ? lists->as_array() : nullptr;
    if (!array) return fail("arcs of a geometry are not a list of lists");
    std::vector<Line> lines;
    for (const auto& indices : *array) {
      auto line = join(indices, geometry);
      if (!line) return Unexpected(line.error());
      lines.push_back(std::move(*line));
    }
    return lines;
  }

  // A point's coordinates are absolute even under a transform: they are scaled, but not summed as
  // in an arc.
  std::expected<LonLat, std::string> point(const Value& position) {
    const auto xy = pair_of_numbers(&position);
    if (!xy) return fail("a position is not two numbers");
    if (!spend(1)) return fail("too many positions");
    return place(xy->first, xy->second);
  }

  // Appends one entry to `out` for a plain geometry, none for a null type, and those of its
  // members for a collection.
  std::expected<void, std::string> read_geometry(const Value& value, std::vector<TopoGeometry>& out, int depth) {
    if (!value.is_object()) return fail("a geometry is not an object");
    const auto* type_value = value.find("type");
    if (type_value && type_value->is_null()) return {};  // a feature without geometry
    const auto* type_text = type_value ? type_value->as_string() : nullptr;
    if (!type_text) return fail("a geometry has no type");
    const std::string_view type = type_text->view();
    if (type == "GeometryCollection") {
      // Bounds the recursion. The outermost geometry has depth 0, so 16 collections may sit inside
      // one another and a seventeenth is refused.
      if (depth >= kMaxNesting) return fail("geometry collections nested too deep");
      const auto* members = value.find("geometries");
      if (!members || !members->as_array()) return fail("geometries is not an array");
      for (const auto& member : *members->as_array())
        if (auto done = read_geometry(member, out, depth + 1); !done) return done;
      return {};
    }

    TopoGeometry geometry;
    // The name is optional: without a string there, geometry.name is left as it was constructed.
    if (const auto* properties = value.find("properties"))
      if (const auto* name = properties->find("name"); name && name->as_string())
        geometry.name = std::string(name->as_string()->view());
    const auto* arcs = value.find("arcs");
    const auto* coordinates = value.find("coordinates");
    if (type == "Point" || type == "MultiPoint") {
      const bool single = type == "Point";
      const auto* list = coordinates ? coordinates->as_array() : nullptr;
      // A single Point passes even if its coordinates are not an array; point() then reports the
      // bad position.
      if (!coordinates || (!single && !list)) return fail(fmt::format("{} without coordinates", type));
      const auto add = [&](const Value& position) -> std::expected<void, std::string> {
        auto at = point(position);
        if (!at) return Unexpected(at.error());
        geometry.points.push_back(*at);
        return {};
      };
      if (single) {
        if (auto done = add(*coordinates); !done) return done;
      } else {
        for (const auto& position : *list)
          if (auto done = add(position); !done) return done;
      }
    } else if (type == "LineString") {
      if (!arcs) return fail("LineString without arcs");
      auto line = join(*arcs, geometry);
      if (!line) return Unexpected(line.error());
      geometry.lines.push_back(std::move(*line));
    } else if (type == "MultiLineString") {
      auto lines = join_all(arcs, geometry);
      if (!lines) return Unexpected(lines.error());
      geometry.lines = std::move(*lines);
    } else if (type == "Polygon") {
      auto rings = join_all(arcs, geometry);
      if (!rings) return Unexpected(rings.error());
      geometry.polygons.push_back(std::move(*rings));
    } else if (type == "MultiPolygon") {
      const auto* polygons = arcs ? arcs->as_array() : nullptr;
      if (!polygons) return fail("MultiPolygon without arcs");
      // Each polygon keeps its own list of rings, so holes stay with the outer ring they were
      // listed under.
      for (const auto& polygon : *polygons) {
        auto rings = join_all(&polygon, geometry);
        if (!rings) return Unexpected(rings.error());
        geometry.polygons.push_back(std::move(*rings));
      }
    } else {
      return fail(fmt::format("geometry type {}", type));
    }
    // Leaves each arc once per geometry: 4, 1, 4 becomes 1, 4. build_world_tiles counts the
    // countries using an arc to find borders, and a repeat within one country would pass for a
    // second user. unique() drops only neighbours, hence the sort first.
    std::ranges::sort(geometry.arcs);
    geometry.arcs.erase(std::ranges::unique(geometry.arcs).begin(), geometry.arcs.end());
    out.push_back(std::move(geometry));
    return {};
  }

  // Empty when the file has no transform, in which case arc positions are absolute.
  std::optional<Transform> transform_;
  Topology topology_;
  // Positions charged so far, by arcs as decoded, by their uses in geometries and by points.
  std::size_t positions_ = 0;
};

}  // namespace

// JSON errors are passed on under the same "TopoJSON:" prefix as the Reader's own.
std::expected<Topology, std::string> read_topojson(std::string_view text) {
  const auto root = orv_json::parse(text);
  if (!root) return fail(fmt::format("not JSON: {}", root.error().message));
  return Reader().read(*root);
}

}  // namespace orv_piece_map::writer

#include "orv/piece_map/writer/world_tiles.hpp"

#include <clipper.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>

#include "orv/json/value.hpp"
#include "orv/json/writer.hpp"

namespace orv_piece_map::writer {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;
using ClipperLib::PolyTree;

// World coordinates: Web Mercator on a square of 2^32 units, x eastward,
// y southward; a tile pixel at zoom z is 2^(20 - z) units.
constexpr int kWorldBits = 32;
constexpr int kExtentBits = 12;
constexpr double kMaxLatitude = 85.0511287798066;
// Douglas-Peucker tolerance in tile units: about half a pixel of a 512-pixel
// tile, finer at the last zoom, which deeper views magnify.
constexpr double kTolerance = 4, kLastZoomTolerance = 1;
// Below this, halving the tolerance where a ring crosses itself changes
// little on a grid of whole units; the next try keeps every point there.
constexpr double kFinestRetryTolerance = 0.25;

IntPoint project(const LonLat& p) {
  const double x = (p.lon + 180) / 360;
  const double phi = std::clamp(p.lat, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180;
  const double y = (1 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / std::numbers::pi) / 2;
  constexpr double world = static_cast<double>(std::uint64_t{1} << kWorldBits);
  return {static_cast<cInt>(std::llround(x * world)), static_cast<cInt>(std::llround(y * world))};
}

Path project(const Line& line) {
  Path path;
  path.reserve(line.size());
  for (const auto& p : line) path.push_back(project(p));
  return path;
}

// A ring or line of the sphere may cross the antimeridian, stepping from
// near 180° to near -180°; projected as it is, that step becomes a stripe
// around the world. A crossing ring is made continuous (longitudes past
// ±180) and, where it reaches past an edge, also given a world over, so
// each tile's clip keeps its side of it. A ring around a pole does not
// close when made continuous and is kept as it is; lines break at a step.
bool steps_across(const LonLat& a, const LonLat& b) { return std::abs(b.lon - a.lon) > 180; }

Line shifted(Line line, double degrees) {
  for (auto& p : line) p.lon += degrees;
  return line;
}

// The ring made continuous; none when it does not cross or, around a pole,
// does not close.
std::optional<Line> continuous_ring(const Line& ring) {
  Line continuous;
  continuous.reserve(ring.size());
  double shift = 0;
  bool crosses = false;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i > 0 && steps_across(ring[i - 1], ring[i])) {
      shift += ring[i].lon < ring[i - 1].lon ? 360 : -360;
      crosses = true;
    }
    continuous.push_back({ring[i].lon + shift, ring[i].lat});
  }
  const bool closes = !continuous.empty() && std::abs(continuous.back().lon - continuous.front().lon) <= 180;
  if (!crosses || !closes) return std::nullopt;
  return continuous;
}

void add_sphere_ring(Paths& out, const Line& ring) {
  const std::optional<Line> continuous = continuous_ring(ring);
  if (!continuous) {
    out.push_back(project(ring));
    return;
  }
  const auto [west, east] = std::ranges::minmax(*continuous, {}, &LonLat::lon);
  out.push_back(project(*continuous));
  if (east.lon > 180) out.push_back(project(shifted(*continuous, -360)));
  if (west.lon < -180) out.push_back(project(shifted(*continuous, 360)));
}

void add_sphere_line(Paths& out, const Line& line) {
  Line piece;
  for (const auto& p : line) {
    if (!piece.empty() && steps_across(piece.back(), p)) {
      if (piece.size() >= 2) out.push_back(project(piece));
      piece.clear();
    }
    piece.push_back(p);
  }
  if (piece.size() >= 2) out.push_back(project(piece));
}

struct Label {
  IntPoint at;
  std::string name;
  std::int64_t rank = 0;
};

struct TileGeometry {
  Paths land;
  Paths borders;
  std::vector<Label> labels;
};

struct TileBox {
  std::uint8_t z;
  std::uint32_t x, y;
  int shift() const { return kWorldBits - z - kExtentBits; }
  cInt size() const { return cInt{1} << (kWorldBits - z); }
  cInt left() const { return cInt{x} * size(); }
  cInt top() const { return cInt{y} * size(); }
  bool contains(const IntPoint& p) const {
    return p.X >= left() && p.X < left() + size() && p.Y >= top() && p.Y < top() + size();
  }
  Path buffered() const {
    const cInt pad = cInt{kWorldTileBuffer} << shift();
    const cInt x0 = left() - pad, y0 = top() - pad, x1 = left() + size() + pad, y1 = top() + size() + pad;
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
};

// ---- Simplification and encoding in tile units ---------------------------

struct Point {
  std::int64_t x, y;
  friend bool operator==(const Point&, const Point&) = default;
};
using Ring = std::vector<Point>;

double offset_from_segment(const Point& p, const Point& a, const Point& b) {
  const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
  const double px = static_cast<double>(p.x - a.x), py = static_cast<double>(p.y - a.y);
  const double length2 = dx * dx + dy * dy;
  if (length2 == 0) return std::hypot(px, py);
  const double t = std::clamp((px * dx + py * dy) / length2, 0.0, 1.0);
  return std::hypot(px - t * dx, py - t * dy);
}

// Douglas-Peucker over points[first..last], marking the points it keeps;
// an explicit stack, so long coastlines cannot run the call stack out.
void keep_farthest(const Ring& points, std::vector<bool>& keep, std::size_t first, std::size_t last,
                   double tolerance) {
  std::vector<std::pair<std::size_t, std::size_t>> spans = {{first, last}};
  while (!spans.empty()) {
    const auto [from, to] = spans.back();
    spans.pop_back();
    double farthest = -1;
    std::size_t at = from;
    for (std::size_t i = from + 1; i < to; ++i) {
      const double d = offset_from_segment(points[i], points[from], points[to]);
      if (d > farthest) farthest = d, at = i;
    }
    if (farthest > tolerance) {
      keep[at] = true;
      spans.push_back({from, at});
      spans.push_back({at, to});
    }
  }
}

Ring simplify(const Ring& points, double tolerance) {
  if (points.size() < 3) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  keep_farthest(points, keep, 0, points.size() - 1, tolerance);
  Ring out;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

// Simplifying keeps points that may be equal once the ones between them are
// gone (a loop shrinking to its start); vector tiles forbid a LineTo that
// does not move, so a line's repeats go. Rings drop theirs as they are
// simplified (`RingSimplifier`).
Ring without_repeats(Ring points) {
  points.erase(std::ranges::unique(points).begin(), points.end());
  return points;
}

Ring to_tile(const Path& path, const TileBox& box) {
  Ring ring;
  ring.reserve(path.size());
  const cInt half = cInt{1} << (box.shift() - 1);
  for (const auto& p : path) {
    const Point q{(p.X - box.left() + half) >> box.shift(), (p.Y - box.top() + half) >> box.shift()};
    if (ring.empty() || ring.back() != q) ring.push_back(q);
  }
  return ring;
}

// Twice the area by the surveyor's formula in tile units (y down): positive
// for the clockwise rings that vector tiles take as outer rings.
double doubled_area(const Ring& ring) {
  double sum = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += static_cast<double>(ring[j].x) * static_cast<double>(ring[i].y) -
           static_cast<double>(ring[i].x) * static_cast<double>(ring[j].y);
  return sum;
}

class GeometryEncoder {
 public:
  void line(const Ring& points, bool closed) {
    out_.push_back(command(1, 1));
    move(points.front());
    out_.push_back(command(2, static_cast<std::uint32_t>(points.size() - 1)));
    for (std::size_t i = 1; i < points.size(); ++i) move(points[i]);
    if (closed) out_.push_back(command(7, 1));
  }
  void point(const Point& p) {
    out_.push_back(command(1, 1));
    move(p);
  }
  bool empty() const { return out_.empty(); }
  const std::vector<std::uint32_t>& integers() const { return out_; }

 private:
  void move(const Point& p) {
    out_.push_back(zigzag32(static_cast<std::int32_t>(p.x - cursor_.x)));
    out_.push_back(zigzag32(static_cast<std::int32_t>(p.y - cursor_.y)));
    cursor_ = p;
  }
  std::vector<std::uint32_t> out_;
  Point cursor_{0, 0};
};

int orientation(const Point& a, const Point& b, const Point& c) {
  const std::int64_t value = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return (value > 0) - (value < 0);
}

// Whether the segments cross at a point where neither ends. Touching, at a
// point or along a stretch, fills the same either way and is left alone, as
// clipping makes it where land meets the buffer's edge.
bool segments_cross(const Point& a, const Point& b, const Point& c, const Point& d) {
  return orientation(c, d, a) * orientation(c, d, b) < 0 && orientation(a, b, c) * orientation(a, b, d) < 0;
}

// An edge of one of several rings: the one ending at rings[ring][index].
struct EdgeAt {
  std::size_t ring, index;
};

// The edges of the closed rings that cross another, each once per crossing.
// A sweep along x meets each edge only with those whose x range overlaps its
// own, which keeps a coast of thousands of short edges far from quadratic.
std::vector<EdgeAt> crossing_edges(const std::vector<const Ring*>& rings) {
  struct Edge {
    std::int64_t x0, x1, y0, y1;
    EdgeAt at;
  };
  std::vector<Edge> edges;
  for (std::size_t r = 0; r < rings.size(); ++r)
    for (std::size_t i = 0, j = rings[r]->size() - 1; i < rings[r]->size(); j = i++) {
      const Point &a = (*rings[r])[j], &b = (*rings[r])[i];
      edges.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), {r, i}});
    }
  std::ranges::sort(edges, {}, &Edge::x0);
  const auto ends = [&](const EdgeAt& e) {
    const Ring& ring = *rings[e.ring];
    return std::pair<const Point&, const Point&>{ring[e.index == 0 ? ring.size() - 1 : e.index - 1], ring[e.index]};
  };
  std::vector<EdgeAt> crossed;
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const Edge& e = edges[k];
    const auto [a, b] = ends(e.at);
    for (std::size_t m = k + 1; m < edges.size() && edges[m].x0 <= e.x1; ++m) {
      const Edge& f = edges[m];
      if (f.y1 < e.y0 || f.y0 > e.y1) continue;
      const auto [c, d] = ends(f.at);
      if (segments_cross(a, b, c, d)) crossed.push_back(e.at), crossed.push_back(f.at);
    }
  }
  return crossed;
}

// A closed ring simplified, and simplified again where it crosses: the
// stretch of the ring an edge stands for is simplified at half its
// tolerance, down to none, so the rest of the ring keeps its points.
class RingSimplifier {
 public:
  RingSimplifier(const Path& path, const TileBox& box, double tolerance) : closed_(to_tile(path, box)) {
    if (closed_.size() < 3) return;
    closed_.push_back(closed_.front());
    keep_.assign(closed_.size(), false);
    keep_.front() = keep_.back() = true;
    keep_farthest(closed_, keep_, 0, closed_.size() - 1, tolerance);
    tolerance_from_.assign(closed_.size(), tolerance);
    update();
  }

  // The ring as now simplified, without repeats or its closing point; fewer
  // than three points when it simplifies away.
  const Ring& ring() const { return ring_; }
  bool empty() const { return ring_.size() < 3 || std::abs(doubled_area(ring_)) < 2; }

  // Simplifies the stretch under the edge ending at ring()[index] more
  // finely; false when it already keeps every point.
  bool refine(std::size_t index) {
    const std::size_t start = from_[index == 0 ? from_.size() - 1 : index - 1];
    const std::size_t end = index == 0 ? closed_.size() - 1 : from_[index];
    if (end - start < 2 || tolerance_from_[start] == 0) return false;
    const double finer = tolerance_from_[start] > kFinestRetryTolerance ? tolerance_from_[start] / 2 : 0;
    keep_farthest(closed_, keep_, start, end, finer);
    std::fill(tolerance_from_.begin() + static_cast<std::ptrdiff_t>(start),
              tolerance_from_.begin() + static_cast<std::ptrdiff_t>(end), finer);
    return true;
  }
  void update() {
    ring_.clear(), from_.clear();
    for (std::size_t i = 0; i < closed_.size(); ++i)
      if (keep_[i] && (ring_.empty() || ring_.back() != closed_[i])) ring_.push_back(closed_[i]), from_.push_back(i);
    while (ring_.size() > 1 && ring_.back() == ring_.front()) ring_.pop_back(), from_.pop_back();
  }

  // The ring turned as an outer ring or a hole.
  Ring oriented(bool hole) const {
    Ring ring = ring_;
    if ((doubled_area(ring) > 0) == hole) std::ranges::reverse(ring);
    return ring;
  }

 private:
  Ring closed_;
  std::vector<bool> keep_;
  std::vector<double> tolerance_from_;  // of the stretch from each kept point
  Ring ring_;
  std::vector<std::size_t> from_;  // the index in closed_ of each point of ring_
};

// Refines the crossing edges of the rings until none crosses, or those left
// cross only where every point is kept: rounding to whole units can fold a
// ring too, and that fold stays.
void uncross(const std::vector<RingSimplifier*>& rings) {
  for (;;) {
    std::vector<const Ring*> shapes;
    for (const RingSimplifier* ring : rings) shapes.push_back(&ring->ring());
    std::vector<EdgeAt> crossed = crossing_edges(shapes);
    const auto key = [](const EdgeAt& e) { return std::pair{e.ring, e.index}; };
    std::ranges::sort(crossed, {}, key);
    crossed.erase(std::ranges::unique(crossed, {}, key).begin(), crossed.end());
    bool refined = false;
    for (const EdgeAt& edge : crossed) refined = rings[edge.ring]->refine(edge.index) || refined;
    if (!refined) return;
    for (RingSimplifier* ring : rings) ring->update();
  }
}

// An interior ring belongs to the outer ring most recently written, so each
// polygon's holes are all written before the islands inside them. Rings that
// simplify away are left out. Simplifying can fold a ring across itself or
// a hole across its outer ring or another hole, which fills wrongly; those
// stretches are simplified again more finely.
void add_polygons(GeometryEncoder& encoder, const PolyNode& parent, const TileBox& box, double tolerance) {
  for (const PolyNode* outer : parent.Childs) {
    RingSimplifier outer_ring(outer->Contour, box, tolerance);
    if (outer_ring.empty()) continue;
    std::vector<RingSimplifier> holes;
    holes.reserve(outer->Childs.size());
    for (const PolyNode* hole : outer->Childs)
      if (RingSimplifier& ring = holes.emplace_back(hole->Contour, box, tolerance); ring.empty()) holes.pop_back();
    std::vector<RingSimplifier*> rings = {&outer_ring};
    for (RingSimplifier& hole : holes) rings.push_back(&hole);
    uncross(rings);
    encoder.line(outer_ring.oriented(false), true);
    for (const RingSimplifier& hole : holes) encoder.line(hole.oriented(true), true);
    for (const PolyNode* hole : outer->Childs) add_polygons(encoder, *hole, box, tolerance);  // islands in lakes
  }
}

LayerSpec world_layer(std::string_view name) {
  LayerSpec layer;
  layer.name = std::string(name);
  layer.extent = kWorldTileExtent;
  return layer;
}

Bytes polygon_layer(std::string_view name, const PolyTree& tree, const TileBox& box, double tolerance) {
  GeometryEncoder encoder;
  add_polygons(encoder, tree, box, tolerance);
  LayerSpec layer = world_layer(name);
  if (!encoder.empty()) layer.features.push_back(feature_message(std::nullopt, {}, 3, encoder.integers()));
  return layer_message(layer);
}

// ---- Clipping ------------------------------------------------------------

// Whether any point of the path could lie in the box (bounding boxes meet);
// paths that cannot are left out before clipping, which is most of a
// parent's islands for each of its children.
bool may_meet(const Path& path, const Path& box) {
  cInt x0 = path.front().X, x1 = x0, y0 = path.front().Y, y1 = y0;
  for (const auto& p : path) x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
  return x1 >= box[0].X && x0 <= box[2].X && y1 >= box[0].Y && y0 <= box[2].Y;
}

void clip_polygons(const Paths& subject, const Path& box, PolyTree& tree, Paths& paths) {
  ClipperLib::Clipper clipper;
  for (const auto& path : subject)
    if (!path.empty() && may_meet(path, box)) clipper.AddPath(path, ClipperLib::ptSubject, true);
  clipper.AddPath(box, ClipperLib::ptClip, true);
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
  ClipperLib::ClosedPathsFromPolyTree(tree, paths);
}

void water_of(const Paths& land, const Path& box, PolyTree& tree) {
  ClipperLib::Clipper clipper;
  clipper.AddPath(box, ClipperLib::ptSubject, true);
  clipper.AddPaths(land, ClipperLib::ptClip, true);
  clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftEvenOdd);
}

Paths clip_lines(const Paths& lines, const Path& box) {
  if (lines.empty()) return {};
  ClipperLib::Clipper clipper;
  for (const auto& line : lines)
    if (!line.empty() && may_meet(line, box)) clipper.AddPath(line, ClipperLib::ptSubject, false);
  clipper.AddPath(box, ClipperLib::ptClip, true);
  PolyTree tree;
  clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  Paths out;
  ClipperLib::OpenPathsFromPolyTree(tree, out);
  return out;
}

// ---- Labels --------------------------------------------------------------

// A point inside the country's largest polygon: the centroid of its outer
// ring when that lies inside, else the middle of the widest stretch of the
// horizontal line through the centroid.
std::optional<IntPoint> label_point(const Path& ring) {
  if (ring.size() < 3) return std::nullopt;
  double area = 0, cx = 0, cy = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double x0 = static_cast<double>(ring[j].X), y0 = static_cast<double>(ring[j].Y);
    const double x1 = static_cast<double>(ring[i].X), y1 = static_cast<double>(ring[i].Y);
    const double cross = x0 * y1 - x1 * y0;
    area += cross;
    cx += (x0 + x1) * cross;
    cy += (y0 + y1) * cross;
  }
  if (area == 0) return std::nullopt;
  // Where a ring crosses itself, parts turning opposite ways can nearly
  // cancel: the centroid of what is left lies far outside the ring, past
  // what a coordinate holds. It is taken to the nearest point of the ring's
  // bounds, from where the search below finds the ring.
  cInt min_x = ring[0].X, max_x = ring[0].X, min_y = ring[0].Y, max_y = ring[0].Y;
  for (const IntPoint& p : ring) {
    min_x = std::min(min_x, p.X), max_x = std::max(max_x, p.X);
    min_y = std::min(min_y, p.Y), max_y = std::max(max_y, p.Y);
  }
  const auto within = [](double v, cInt low, cInt high) {
    return std::isnan(v) ? low : static_cast<cInt>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
  };
  const IntPoint centroid{within(cx / (3 * area), min_x, max_x), within(cy / (3 * area), min_y, max_y)};
  if (ClipperLib::PointInPolygon(centroid, ring) == 1) return centroid;
  std::vector<double> crossings;
  const double y = static_cast<double>(centroid.Y) + 0.5;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double y0 = static_cast<double>(ring[j].Y), y1 = static_cast<double>(ring[i].Y);
    if ((y0 < y) == (y1 < y)) continue;
    const double x0 = static_cast<double>(ring[j].X), x1 = static_cast<double>(ring[i].X);
    crossings.push_back(x0 + (y - y0) / (y1 - y0) * (x1 - x0));
  }
  std::ranges::sort(crossings);
  double best = -1, middle = 0;
  for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
    if (crossings[i + 1] - crossings[i] > best) best = crossings[i + 1] - crossings[i], middle = (crossings[i] + crossings[i + 1]) / 2;
  if (best < 0) return std::nullopt;
  return IntPoint{static_cast<cInt>(middle), centroid.Y};
}

// The area on the sphere, up to a constant factor, for ranking countries by
// size without Mercator's growth towards the poles.
double spherical_area(const Line& ring) {
  double sum = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double d = (ring[i].lon - ring[j].lon) * std::numbers::pi / 180;
    sum += d * (2 + std::sin(ring[j].lat * std::numbers::pi / 180) + std::sin(ring[i].lat * std::numbers::pi / 180));
  }
  return std::abs(sum);
}

std::vector<Label> country_labels(const std::vector<TopoGeometry>& countries) {
  struct Sized {
    Label label;
    double area;
  };
  std::vector<Sized> found;
  for (const auto& country : countries) {
    if (country.name.empty() || country.polygons.empty()) continue;
    double total = 0, largest = -1;
    const Line* outer = nullptr;
    for (const auto& polygon : country.polygons) {
      if (polygon.empty()) continue;
      const double area = spherical_area(polygon.front());
      total += area;
      if (area > largest) largest = area, outer = &polygon.front();
    }
    if (!outer) continue;
    // A country across the antimeridian is labelled on its continuous ring,
    // the point then brought back into the world.
    if (auto at = label_point(project(continuous_ring(*outer).value_or(*outer)))) {
      constexpr cInt world = cInt{1} << kWorldBits;
      at->X = (at->X % world + world) % world;
      found.push_back({{*at, country.name, 0}, total});
    }
  }
  // Rank 1 is the largest country; equal sizes keep their order by name.
  std::ranges::stable_sort(found, [](const Sized& a, const Sized& b) {
    return a.area != b.area ? a.area > b.area : a.label.name < b.label.name;
  });
  std::vector<Label> labels;
  for (std::size_t i = 0; i < found.size(); ++i) {
    labels.push_back(std::move(found[i].label));
    labels.back().rank = static_cast<std::int64_t>(i + 1);
  }
  return labels;
}

Bytes label_layer(const std::vector<Label>& labels, const TileBox& box) {
  LayerSpec layer = world_layer(kWorldLayers[3]);
  layer.keys = {"name", "rank"};
  // Equal values are shared, as vector tiles ask.
  std::map<Bytes, std::uint32_t> indexes;
  const auto index_of = [&](Bytes value) {
    const auto [at, added] = indexes.try_emplace(value, static_cast<std::uint32_t>(layer.values.size()));
    if (added) layer.values.push_back(std::move(value));
    return at->second;
  };
  for (const auto& label : labels) {
    GeometryEncoder encoder;
    encoder.point(to_tile({label.at}, box).front());
    const std::uint32_t name = index_of(string_value(label.name)), rank = index_of(sint_value(label.rank));
    layer.features.push_back(feature_message(std::nullopt, {0, name, 1, rank}, 1, encoder.integers()));
  }
  return layer_message(layer);
}

// ---- The tile pyramid ------------------------------------------------------

class Pyramid {
 public:
  explicit Pyramid(std::uint8_t max_zoom) : max_zoom_(max_zoom) {}

  void build(const TileBox& box, const TileGeometry& parent) {
    const Path buffered = box.buffered();
    const double tolerance = box.z == max_zoom_ ? kLastZoomTolerance : kTolerance;
    TileGeometry own;
    PolyTree land_tree, water_tree;
    if (!parent.land.empty()) clip_polygons(parent.land, buffered, land_tree, own.land);
    water_of(own.land, buffered, water_tree);
    own.borders = clip_lines(parent.borders, buffered);
    for (const auto& label : parent.labels)
      if (box.contains(label.at)) own.labels.push_back(label);

    std::vector<Bytes> layers = {polygon_layer(kWorldLayers[0], water_tree, box, tolerance),
                                 polygon_layer(kWorldLayers[1], land_tree, box, tolerance)};
    GeometryEncoder borders;
    for (const auto& path : own.borders) {
      Ring line = without_repeats(simplify(to_tile(path, box), tolerance));
      if (line.size() >= 2) borders.line(line, false);
    }
    LayerSpec boundaries = world_layer(kWorldLayers[2]);
    if (!borders.empty()) boundaries.features.push_back(feature_message(std::nullopt, {}, 2, borders.integers()));
    layers.push_back(layer_message(boundaries));
    layers.push_back(label_layer(own.labels, box));
    tiles_.push_back({box.z, box.x, box.y, tile_message(layers)});

    if (box.z == max_zoom_) return;
    for (std::uint32_t dx = 0; dx < 2; ++dx)
      for (std::uint32_t dy = 0; dy < 2; ++dy)
        build({static_cast<std::uint8_t>(box.z + 1), box.x * 2 + dx, box.y * 2 + dy}, own);
  }

  std::vector<BuiltTile> take() {
    std::ranges::sort(tiles_, [](const BuiltTile& a, const BuiltTile& b) {
      return std::tie(a.z, a.x, a.y) < std::tie(b.z, b.x, b.y);
    });
    return std::move(tiles_);
  }

 private:
  const std::uint8_t max_zoom_;
  std::vector<BuiltTile> tiles_;
};

}  // namespace

std::expected<std::vector<BuiltTile>, std::string> build_world_tiles(const Topology& topology,
                                                                     const WorldTileOptions& options) {
  if (options.max_zoom > kMaxWorldTileZoom)
    return std::unexpected(fmt::format("max zoom {} above {}", options.max_zoom, kMaxWorldTileZoom));
  const auto land = topology.objects.find(options.land_object);
  if (land == topology.objects.end()) return std::unexpected(fmt::format("no object \"{}\"", options.land_object));
  const auto countries = topology.objects.find(options.countries_object);
  if (countries == topology.objects.end())
    return std::unexpected(fmt::format("no object \"{}\"", options.countries_object));

  TileGeometry world;
  for (const auto& geometry : land->second)
    for (const auto& polygon : geometry.polygons)
      for (const auto& ring : polygon)
        if (!ring.empty()) add_sphere_ring(world.land, ring);
  // A border is an arc two countries share; coastlines belong to one.
  std::vector<int> users(topology.arcs.size(), 0);
  for (const auto& country : countries->second)
    for (std::size_t arc : country.arcs) ++users[arc];
  for (std::size_t arc = 0; arc < users.size(); ++arc)
    if (users[arc] >= 2) add_sphere_line(world.borders, topology.arcs[arc]);
  world.labels = country_labels(countries->second);

  Pyramid pyramid(options.max_zoom);
  pyramid.build({0, 0, 0}, world);
  return pyramid.take();
}

std::expected<std::string, std::string> world_tile_metadata(const WorldTileOptions& options,
                                                            std::string_view attribution) {
  using orv_json::Array;
  using orv_json::Object;
  using orv_json::Value;
  Array layers;
  for (std::string_view name : kWorldLayers) {
    Object fields;
    if (name == kWorldLayers[3]) fields = Object{{"name", Value("String")}, {"rank", Value("Number")}};
    layers.push_back(Value(Object{{"id", Value(name)},
                                  {"fields", Value(std::move(fields))},
                                  {"minzoom", Value(0)},
                                  {"maxzoom", Value(static_cast<int>(options.max_zoom))}}));
  }
  const Value metadata(Object{{"name", Value("Orv world")},
                              {"type", Value("baselayer")},
                              {"format", Value("pbf")},
                              {"attribution", Value(attribution)},
                              {"minzoom", Value(0)},
                              {"maxzoom", Value(static_cast<int>(options.max_zoom))},
                              {"vector_layers", Value(std::move(layers))}});
  auto text = orv_json::to_json(metadata);
  if (!text) return std::unexpected("attribution is not UTF-8");
  return std::move(*text);
}

}  // namespace orv_piece_map::writer

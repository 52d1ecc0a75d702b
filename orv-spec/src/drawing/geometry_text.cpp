// The texts and keys that carry polygon and path geometry.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "orv/geometry/decimal.hpp"
#include "orv/spec/drawing/draw_commands.hpp"

namespace orv_spec {
namespace {

// Works on the bit patterns of doubles, so 0.0 and -0.0 hash differently, and the order of feeding
// matters.
class Fnv1a {
 public:
  void feed(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Byte order fixed to little-endian so keys agree across hosts.
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (bits >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001b3ULL;
    }
  }
  // Keeps the low 53 bits, which a double holds exactly, so the key passes unchanged through a
  // command record. A result of zero becomes 1, which leaves 0 free for shapes that geometry_key
  // gives no key.
  double key() const {
    std::uint64_t low = hash_ & ((std::uint64_t{1} << 53) - 1);
    return low == 0 ? 1.0 : static_cast<double>(low);
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Indexed by the numeric value of PathElement::kind, so the order must match that enum and a new
// kind needs a letter here.
constexpr char kPathLetters[] = {'M', 'L', 'Q', 'C', 'Z'};

}  // namespace

void format_coordinate(double value, std::string& text) {
  double millionths = std::round(value * 1e6);
  // NaN, infinities and values from about 9e9 up take the slower route, since converting them to
  // int64_t could be undefined. Below 9e15 a double still holds every integer exactly.
  if (std::isnan(millionths) || std::fabs(millionths) >= 9e15) {
    orv_geometry::append_plain_decimal(text, value);
    return;
  }
  auto scaled = static_cast<std::int64_t>(millionths);
  std::uint64_t magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled)
                                       : static_cast<std::uint64_t>(scaled);
  // Digits are written backwards into a local buffer and appended once:
  // this runs for every coordinate of every polygon of a map frame.
  char buffer[32];
  char* end = buffer + sizeof buffer;
  char* begin = end;
  std::uint64_t fraction = magnitude % 1000000;
  if (fraction != 0) {
    // Counts the places left once trailing zeros go, and so keeps leading ones: 0.05 gives
    // fraction 50000, cut to 5 with digits 2, written as "05".
    int digits = 6;
    while (fraction % 10 == 0) fraction /= 10, --digits;
    for (int i = 0; i < digits; ++i) *--begin = static_cast<char>('0' + fraction % 10), fraction /= 10;
    *--begin = '.';
  }
  std::uint64_t whole = magnitude / 1000000;
  // Runs at least once, so 0.5 is written "0.5" and not ".5".
  do {
    *--begin = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  // The sign comes from the rounded value, so -0.0000001 is written "0", not "-0".
  if (scaled < 0) *--begin = '-';
  text.append(begin, end);
}

void append_points_text(std::string& out, std::span<const Point> points) {
  out.reserve(out.size() + points.size() * 16);  // typical "x.xx,y.yy " width
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) out += ' ';
    format_coordinate(points[i].x, out);
    out += ',';
    format_coordinate(points[i].y, out);
  }
}

void append_path_text(std::string& out, std::span<const PathElement> elements) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) out += ' ';
    out += kPathLetters[static_cast<std::size_t>(elements[i].kind)];
    for (const Point& p : elements[i].used_points()) {
      out += ' ';
      format_coordinate(p.x, out);
      out += ' ';
      format_coordinate(p.y, out);
    }
  }
}

// The first value fed differs for polygons and paths, so equal points do not by themselves give
// both the same key. The fill rule and element kinds are fed too, because they change what the
// same points draw.
double geometry_key(const Shape& shape) {
  Fnv1a hash;
  if (const auto* polygon = std::get_if<Shape::Polygon>(&shape.value)) {
    hash.feed(11.0);
    for (const Point& p : polygon->points) {
      hash.feed(p.x);
      hash.feed(p.y);
    }
    return hash.key();
  }
  if (const auto* path = std::get_if<Shape::Path>(&shape.value)) {
    hash.feed(15.0);
    hash.feed(path->even_odd ? 1.0 : 0.0);
    for (const PathElement& element : path->elements) {
      hash.feed(static_cast<double>(element.kind));
      for (const Point& p : element.used_points()) {
        hash.feed(p.x);
        hash.feed(p.y);
      }
    }
    return hash.key();
  }
  return 0;
}

namespace {

// Running minimum and maximum of one axis, ignoring values that are not numbers.
struct Extent {
  // Starts inverted, so the first number sets both ends and an extent that got none reads as
  // empty.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (std::isnan(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  bool empty() const { return low > high; }
};

orv_geometry::Rect bounds_of(const Extent& x, const Extent& y) {
  if (x.empty() || y.empty()) return {};
  return {x.low, y.low, x.high - x.low, y.high - y.low};
}

}  // namespace

// Shapes given by a box return it as it stands, for an arc the whole box and not just the swept
// part. The others are measured from their points, in whatever order: a line from (10, 0) to (4,
// 3) gives {4, 0, 6, 3}.
orv_geometry::Rect shape_bounds(const Shape& shape) {
  struct Bounds {
    orv_geometry::Rect operator()(const Shape::Rect& s) const { return {s.x, s.y, s.width, s.height}; }
    orv_geometry::Rect operator()(const Shape::RoundedRect& s) const {
      return {s.x, s.y, s.width, s.height};
    }
    orv_geometry::Rect operator()(const Shape::Ellipse& s) const { return {s.x, s.y, s.width, s.height}; }
    orv_geometry::Rect operator()(const Shape::Arc& s) const { return {s.x, s.y, s.width, s.height}; }
    orv_geometry::Rect operator()(const Shape::Line& s) const {
      Extent x, y;
      x.add(s.x1), x.add(s.x2), y.add(s.y1), y.add(s.y2);
      return bounds_of(x, y);
    }
    orv_geometry::Rect operator()(const Shape::Polygon& s) const {
      Extent x, y;
      for (const Point& p : s.points) x.add(p.x), y.add(p.y);
      return bounds_of(x, y);
    }
    orv_geometry::Rect operator()(const Shape::Path& s) const {
      Extent x, y;
      for (const PathElement& element : s.elements) {
        for (const Point& p : element.used_points()) x.add(p.x), y.add(p.y);
      }
      return bounds_of(x, y);
    }
  };
  return std::visit(Bounds{}, shape.value);
}

}  // namespace orv_spec

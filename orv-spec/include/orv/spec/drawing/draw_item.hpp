#pragma once
// The items a canvas or the map renderer draws: shapes with paints and
// stroke styles, texts, instanced shapes, images, clips, shadows, blend
// modes, save/restore and transforms. Backends never see items; they get
// the commands lower_draw_commands makes of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "orv/geometry/point.hpp"
#include "orv/geometry/rect.hpp"
#include "orv/geometry/transform.hpp"
#include "orv/spec/font/font_weight.hpp"
#include "orv/spec/paint/paint.hpp"

namespace orv_spec {

using orv_geometry::Point;

struct PathElement {
  enum class Kind : std::uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };
  Kind kind = Kind::Close;
  // Control points first, the end point last; unused points stay (0, 0).
  std::array<Point, 3> points{};

  static PathElement move_to(double x, double y) { return {Kind::MoveTo, {{{x, y}}}}; }
  static PathElement line_to(double x, double y) { return {Kind::LineTo, {{{x, y}}}}; }
  static PathElement quad_to(double cx, double cy, double x, double y) {
    return {Kind::QuadTo, {{{cx, cy}, {x, y}}}};
  }
  static PathElement cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    return {Kind::CubicTo, {{{c1x, c1y}, {c2x, c2y}, {x, y}}}};
  }
  static PathElement close() { return {}; }

  // How many of `points` the kind uses: 1, 1, 2, 3 or 0.
  std::size_t point_count() const;
  std::span<const Point> used_points() const { return {points.data(), point_count()}; }
  friend bool operator==(const PathElement&, const PathElement&) = default;
};

struct Shape {
  struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
  };
  // One radius for both axes.
  struct RoundedRect {
    double radius = 0, x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const RoundedRect&, const RoundedRect&) = default;
  };
  // The ellipse inscribed in the rectangle.
  struct Ellipse {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Ellipse&, const Ellipse&) = default;
  };
  // Angles in degrees, on the ellipse inscribed in the rectangle.
  struct Arc {
    double start = 0, sweep = 0, x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Arc&, const Arc&) = default;
  };
  struct Line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Polygon {
    std::vector<Point> points;
    friend bool operator==(const Polygon&, const Polygon&) = default;
  };
  struct Path {
    std::vector<PathElement> elements;
    bool even_odd = false;  // false: non-zero winding
    friend bool operator==(const Path&, const Path&) = default;
  };

  // The index is the tag.
  std::variant<Rect, RoundedRect, Ellipse, Arc, Line, Polygon, Path> value;

  Shape() = default;
  template <class T>
    requires std::is_constructible_v<decltype(value), T&&>
  Shape(T&& shape) : value(std::forward<T>(shape)) {}
  friend bool operator==(const Shape&, const Shape&) = default;
};

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

struct StrokeStyle {
  std::vector<double> dashes{};  // dash and gap lengths
  double width = 1;
  double miter_limit = 10;
  double dash_offset = 0;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

enum class HorizontalAlign : std::uint8_t { Start, Center, End };
enum class VerticalAlign : std::uint8_t { Top, Middle, Baseline, Bottom };

struct DrawItem {
  struct Fill {
    Shape shape;
    Paint paint;
  };
  struct Stroke {
    Shape shape;
    StrokeStyle style;
    Paint paint;
  };
  struct Text {
    std::string text{};
    std::optional<std::string> family{};
    bool italic = false;
    std::uint8_t weight = kWeightUnset;  // weight index 0..8
    double x = 0, y = 0;
    double size = 0;
    Rgba color{};  // resolved when the item is made
    HorizontalAlign horizontal = HorizontalAlign::Start;
    VerticalAlign vertical = VerticalAlign::Top;
  };
  // The shape drawn once per offset; filled unless a stroke style is given.
  struct Instanced {
    Shape shape;
    std::vector<Point> offsets;
    std::optional<StrokeStyle> stroke;
    Paint paint;
  };
  struct Image {
    std::optional<orv_geometry::Rect> source;
    std::uint64_t image_id = 0;  // the backend's handle of a decoded image
    orv_geometry::Rect destination;
    double opacity = 1;
  };
  struct Clip {
    Shape shape;
  };
  struct ShadowSpec {
    ColorRef color;
    double blur = 0;
    double dx = 0, dy = 0;
  };
  // Absent: shadows off.
  struct Shadow {
    std::optional<ShadowSpec> shadow;
  };
  struct Blend {
    std::uint8_t mode = 0;
  };
  struct Save {};
  struct Restore {};
  struct Transform {
    orv_geometry::Transform matrix;
  };

  std::variant<Fill, Stroke, Text, Instanced, Image, Clip, Shadow, Blend, Save, Restore, Transform>
      value;

  template <class T>
    requires std::is_constructible_v<decltype(value), T&&>
  DrawItem(T&& item) : value(std::forward<T>(item)) {}
};

// A canvas's items in drawing order. Paints that depend on the theme are
// resolved against the current palette as they are pushed, so the list
// draws what the theme was when it was built.
class DrawList {
 public:
  void push(DrawItem item);
  std::span<const DrawItem> items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void reserve(std::size_t count) { items_.reserve(count); }

 private:
  std::vector<DrawItem> items_;
};

}  // namespace orv_spec

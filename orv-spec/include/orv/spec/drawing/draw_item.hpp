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
  // Elements append in chains: Path{}.move_to(0, 0).line_to(4, 0).close().
  struct Path {
    std::vector<PathElement> elements;
    bool even_odd = false;  // false: non-zero winding
    friend bool operator==(const Path&, const Path&) = default;

    Path move_to(double x, double y) && { return append(PathElement::move_to(x, y)); }
    Path line_to(double x, double y) && { return append(PathElement::line_to(x, y)); }
    Path quad_to(double cx, double cy, double x, double y) && {
      return append(PathElement::quad_to(cx, cy, x, y));
    }
    Path cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) && {
      return append(PathElement::cubic_to(c1x, c1y, c2x, c2y, x, y));
    }
    Path close() && { return append(PathElement::close()); }

   private:
    Path append(PathElement element) {
      elements.push_back(element);
      return std::move(*this);
    }
  };

  // The index is the tag.
  std::variant<Rect, RoundedRect, Ellipse, Arc, Line, Polygon, Path> value;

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
    friend bool operator==(const Fill&, const Fill&) = default;
  };
  struct Stroke {
    Shape shape;
    StrokeStyle style;
    Paint paint;
    friend bool operator==(const Stroke&, const Stroke&) = default;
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
    friend bool operator==(const Text&, const Text&) = default;
  };
  // The shape drawn once per offset; filled unless a stroke style is given.
  struct Instanced {
    Shape shape;
    std::vector<Point> offsets;
    std::optional<StrokeStyle> stroke;
    Paint paint;
    friend bool operator==(const Instanced&, const Instanced&) = default;
  };
  struct Image {
    std::optional<orv_geometry::Rect> source;
    std::uint64_t image_id = 0;  // the backend's handle of a decoded image
    orv_geometry::Rect destination;
    double opacity = 1;
    friend bool operator==(const Image&, const Image&) = default;
  };
  struct Clip {
    Shape shape;
    friend bool operator==(const Clip&, const Clip&) = default;
  };
  struct ShadowSpec {
    ColorRef color;
    double blur = 0;
    double dx = 0, dy = 0;
    friend bool operator==(const ShadowSpec&, const ShadowSpec&) = default;
  };
  // Absent: shadows off.
  struct Shadow {
    std::optional<ShadowSpec> shadow;
    friend bool operator==(const Shadow&, const Shadow&) = default;
  };
  struct Blend {
    std::uint8_t mode = 0;
    friend bool operator==(const Blend&, const Blend&) = default;
  };
  struct Save {
    friend bool operator==(const Save&, const Save&) = default;
  };
  struct Restore {
    friend bool operator==(const Restore&, const Restore&) = default;
  };
  struct Transform {
    orv_geometry::Transform matrix;
    friend bool operator==(const Transform&, const Transform&) = default;
  };

  std::variant<Fill, Stroke, Text, Instanced, Image, Clip, Shadow, Blend, Save, Restore, Transform>
      value;

  template <class T>
    requires std::is_constructible_v<decltype(value), T&&>
  DrawItem(T&& item) : value(std::forward<T>(item)) {}
  // Doubles compare as IEEE numbers: an item holding a NaN equals nothing.
  friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

// The style of DrawList::text: the text item's font, colour and anchor.
struct CanvasTextStyle {
  std::optional<std::string> family;
  bool italic = false;
  std::optional<std::uint8_t> weight;  // 0 to 8 for 100 to 900
  ColorRef color{};
  double size = 12;
  HorizontalAlign horizontal = HorizontalAlign::Start;
  VerticalAlign vertical = VerticalAlign::Top;
};

// A canvas's items in drawing order. Paints that depend on the theme are
// resolved against the current palette as they are pushed, so the list
// draws what the theme was when it was built.
class DrawList {
 public:
  void push(DrawItem item);

  // A solid stroke of `width` with the default style.
  void stroke(Shape shape, ColorRef color, double width);
  // The colour is resolved now against the current theme.
  void text(std::string text, double x, double y, const CanvasTextStyle& style);
  // The whole image the backend holds under `image_key`, at full opacity.
  void image(std::uint64_t image_key, orv_geometry::Rect destination);
  void image_source_rect(std::uint64_t image_key, orv_geometry::Rect source,
                         orv_geometry::Rect destination);
  // The opacity is clamped to [0, 1]; a NaN stays NaN.
  void image_source_rect_opacity(std::uint64_t image_key, orv_geometry::Rect source,
                                 orv_geometry::Rect destination, double opacity);
  void clip(Shape shape);
  void save();
  void restore();
  // x' = a·x + c·y + e, y' = b·x + d·y + f, applied before the current one.
  void transform(double a, double b, double c, double d, double e, double f);

  std::span<const DrawItem> items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void reserve(std::size_t count) { items_.reserve(count); }
  // Moves the items out; the list is empty afterwards.
  std::vector<DrawItem> take() { return std::move(items_); }

  friend bool operator==(const DrawList&, const DrawList&) = default;

 private:
  std::vector<DrawItem> items_;
};

// Same length and, item by item, the same kind with equal payloads.
bool draw_commands_eq(std::span<const DrawItem> a, std::span<const DrawItem> b);

}  // namespace orv_spec

#pragma once
// The flat form in which drawings reach every backend: records of nine
// doubles (an opcode and eight operands, unused ones 0; 72 bytes each,
// little-endian in memory) and a parallel list of texts. A record that
// consumes a text takes the next unread entry of `strings`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "orv/geometry/rect.hpp"
#include "orv/spec/drawing/draw_item.hpp"

namespace orv_spec {

inline constexpr std::size_t kCommandFields = 9;

enum class DrawOp : std::uint8_t {
  FillRect = 0,         // x, y, w, h, 0, 0, 0, colour
  StrokeRect = 1,       // x, y, w, h, 0, 0, width, colour
  FillRoundedRect = 2,  // x, y, w, h, radius, 0, 0, colour
  FillEllipse = 3,
  StrokeEllipse = 4,
  StrokeArc = 5,          // x, y, w, h, start, sweep, width, colour
  StrokeLine = 6,         // x1, y1, x2, y2, 0, 0, width, colour
  Text = 7,               // x, y, 0, 0, size, alignment, 0, colour; the text
  Save = 8,
  Restore = 9,
  ConcatTransform = 10,   // a, b, c, d, e, f
  FillPolygon = 11,       // key, …, colour; the points text
  StrokePolygon = 12,
  StrokeRoundedRect = 13,
  Gradient = 14,          // p1..p4, stop count, kind; the stops text
  FillPath = 15,          // key, 0, 0, 0, 0, even-odd, width, colour; the path text
  StrokePath = 16,
  PushClip = 17,          // x, y, w, h, radius or even-odd, clip kind
  StrokeStyle = 18,       // cap, join, miter limit, dash offset, dash count; the dashes text
  Font = 19,              // weight number, italic; the family text
  InstanceCount = 20,
  InstanceOffsets = 21,   // up to four (dx, dy) pairs
  Image = 22,             // x, y, w, h, image id, opacity
  ImageSource = 23,
  Shadow = 24,            // dx, dy, blur, 0, 0, 0, 0, colour
  Blend = 25,
};

enum class ClipKind : std::uint8_t { Rect, RoundedRect, Ellipse, Path, Polygon };
enum class GradientKind : std::uint8_t { Linear, Radial, Conic };

struct DrawCommands {
  std::vector<double> commands;  // a multiple of nine
  std::vector<std::string> strings;

  std::size_t record_count() const { return commands.size() / kCommandFields; }
  std::span<const double, kCommandFields> record(std::size_t i) const {
    return std::span<const double, kCommandFields>(commands.data() + i * kCommandFields,
                                                   kCommandFields);
  }
};

// Lowers the items in order against this thread's current palette. It
// cannot fail and keeps no state between calls.
DrawCommands lower_draw_commands(std::span<const DrawItem> items);

// FNV-1a of a polygon's or path's numbers, kept to 53 bits so it survives
// as a double, never 0; 0 for other shapes. Fill and stroke of one geometry
// share a key, which painters may cache parsed geometry under.
double geometry_key(const Shape& shape);

// The bounding rectangle; coordinates that are not numbers are skipped and
// a polygon or path without points gives (0, 0, 0, 0).
orv_geometry::Rect shape_bounds(const Shape& shape);

// Appends a number as coordinates travel in texts: rounded to millionths,
// halves away from zero, trailing zeros dropped (0.25, 3, -1.5); a value
// too large for that is written in shortest form ("NaN", "inf", "-inf").
void format_coordinate(double value, std::string& text);

// "x,y x,y …" and "M x y L x y … Z".
void append_points_text(std::string& out, std::span<const Point> points);
void append_path_text(std::string& out, std::span<const PathElement> elements);

}  // namespace orv_spec

/*
 * Writes draw items as plain text, one line for each item. item_text visits the item's variant
 * with ItemText, which writes a keyword and hands shapes, stroke styles and paints to the helpers
 * above it; all of them append to one string. The visitors need an overload for each alternative
 * of the variants, so adding an alternative without one does not compile.
 */
#include "orv/piece_map/render/item_text.hpp"

#include <fmt/format.h>

namespace orv_piece_map::render {
namespace {

using orv_spec::DrawItem;
using orv_spec::PathElement;
using orv_spec::Shape;

struct ShapeText {
  // A reference to the caller's string, which must outlive the visitor; the const call operators
  // can still append through it.
  std::string& out;
  // Plain {} writes floating point numbers in the shortest form that reads back to the same value,
  // so the text loses no precision.
  void operator()(const Shape::Rect& r) const { fmt::format_to(std::back_inserter(out), "rect {} {} {} {}", r.x, r.y, r.width, r.height); }
  void operator()(const Shape::RoundedRect& r) const {
    fmt::format_to(std::back_inserter(out), "rounded {} {} {} {} {}", r.radius, r.x, r.y, r.width, r.height);
  }
  void operator()(const Shape::Ellipse& e) const {
    fmt::format_to(std::back_inserter(out), "ellipse {} {} {} {}", e.x, e.y, e.width, e.height);
  }
  void operator()(const Shape::Arc& a) const {
    fmt::format_to(std::back_inserter(out), "arc {} {} {} {} {} {}", a.start, a.sweep, a.x, a.y, a.width, a.height);
  }
  void operator()(const Shape::Line& l) const { fmt::format_to(std::back_inserter(out), "line {} {} {} {}", l.x1, l.y1, l.x2, l.y2); }
  void operator()(const Shape::Polygon& p) const {
    out += "polygon";
    for (const auto& point : p.points) fmt::format_to(std::back_inserter(out), " {},{}", point.x, point.y);
  }
  void operator()(const Shape::Path& p) const {
    out += p.even_odd ? "path evenodd" : "path";
    for (const PathElement& e : p.elements) {
      // Indexed by the numeric value of the element's kind, so the order here must follow that
      // enum, and a kind beyond the fifth would read past the end.
      static constexpr const char* kNames[] = {"M", "L", "Q", "C", "Z"};
      out += ' ';
      out += kNames[static_cast<int>(e.kind)];
      // Only the points the element's kind uses are written, so leftover values in the others do
      // not reach the text.
      for (const auto& point : e.used_points()) fmt::format_to(std::back_inserter(out), " {},{}", point.x, point.y);
    }
  }
};

void shape_text(std::string& out, const Shape& shape) { std::visit(ShapeText{out}, shape.value); }

void paint_text(std::string& out, const orv_spec::Paint& paint) {
  const orv_spec::ColorRef* solid = paint.solid();
  // Only solid literal colours are spelled out. Other paints share one wording, so two different
  // ones cannot be told apart in the text. The test also guards the std::get below, which throws
  // on another alternative.
  if (!solid || !solid->is_literal()) {
    out += " paint other";
    return;
  }
  const auto& c = std::get<orv_spec::Rgba>(solid->value());
  fmt::format_to(std::back_inserter(out), " paint {} {} {} {}", c.r, c.g, c.b, c.a);
}

void style_text(std::string& out, const orv_spec::StrokeStyle& s) {
  // Cap and join appear as their enum numbers, so reordering those enums changes the text.
  fmt::format_to(std::back_inserter(out), " width {} miter {} cap {} join {}", s.width, s.miter_limit,
                 static_cast<int>(s.cap), static_cast<int>(s.join));
  // An undashed stroke leaves the word out altogether.
  if (!s.dashes.empty()) fmt::format_to(std::back_inserter(out), " dashes {}", fmt::join(s.dashes, ","));
}

struct ItemText {
  std::string& out;
  void operator()(const DrawItem::Fill& f) const {
    // Shape comes first, then paint: a 10 by 10 square at the origin with components 0, 0, 0, 1
    // reads "fill rect 0 0 10 10 paint 0 0 0 1".
    out += "fill ";
    shape_text(out, f.shape);
    paint_text(out, f.paint);
  }
  void operator()(const DrawItem::Stroke& s) const {
    out += "stroke ";
    shape_text(out, s.shape);
    style_text(out, s.style);
    paint_text(out, s.paint);
  }
  void operator()(const DrawItem::Text& t) const {
    // The {:?} form quotes and escapes the string, so a line break within a label does not split
    // the item over two lines.
    fmt::format_to(std::back_inserter(out), "text {:?} at {},{} size {} weight {} italic {} align {},{} color {} {} {} {}",
                   t.text, t.x, t.y, t.size, static_cast<int>(t.weight), t.italic, static_cast<int>(t.horizontal),
                   static_cast<int>(t.vertical), t.color.r, t.color.g, t.color.b, t.color.a);
  }
  void operator()(const DrawItem::Instanced& i) const {
    // The presence of a stroke style decides the keyword here and whether the style is written
    // further down.
    out += i.stroke ? "stroke_at " : "fill_at ";
    shape_text(out, i.shape);
    out += " at";
    for (const auto& p : i.offsets) fmt::format_to(std::back_inserter(out), " {},{}", p.x, p.y);
    if (i.stroke) style_text(out, *i.stroke);
    paint_text(out, i.paint);
  }
  void operator()(const DrawItem::Image& i) const {
    fmt::format_to(std::back_inserter(out), "image {}", i.image_id);
    // Without a source rectangle the "from" part is missing.
    if (i.source)
      fmt::format_to(std::back_inserter(out), " from {} {} {} {}", i.source->x, i.source->y, i.source->width,
                     i.source->height);
    fmt::format_to(std::back_inserter(out), " to {} {} {} {} opacity {}", i.destination.x, i.destination.y,
                   i.destination.width, i.destination.height, i.opacity);
  }
  void operator()(const DrawItem::Clip& c) const {
    out += "clip ";
    shape_text(out, c.shape);
  }
  // Only the presence of a shadow is written. Save, restore and transform below are likewise bare
  // words, so two different transforms give equal text.
  void operator()(const DrawItem::Shadow& s) const { out += s.shadow ? "shadow" : "shadow off"; }
  void operator()(const DrawItem::Blend& b) const { fmt::format_to(std::back_inserter(out), "blend {}", b.mode); }
  void operator()(const DrawItem::Save&) const { out += "save"; }
  void operator()(const DrawItem::Restore&) const { out += "restore"; }
  void operator()(const DrawItem::Transform&) const { out += "transform"; }
};

}  // namespace

std::string item_text(const DrawItem& item) {
  std::string out;
  std::visit(ItemText{out}, item.value);
  return out;
}

std::string items_text(std::span<const DrawItem> items) {
  std::string out;
  // The last line ends in a newline too, and an empty span gives an empty string.
  for (const DrawItem& item : items) out += item_text(item) + '\n';
  return out;
}

}  // namespace orv_piece_map::render

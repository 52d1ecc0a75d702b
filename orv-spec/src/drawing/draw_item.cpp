/*
 * Builds a list of drawing commands in call order. The drawing methods wrap their arguments in an
 * item and hand it to push, which settles themed paints against the drawing palette before storing
 * them; text settles its colour just before its push. Stored items therefore hold fixed colours,
 * and a theme change shows only when the list is built again.
 */
#include "orv/spec/drawing/draw_item.hpp"

#include "orv/spec/theme/palette.hpp"

namespace orv_spec {
namespace {

// Only a themed colour reads the theme.
Rgba resolved(const ColorRef& color) {
  // A literal ignores the palette it is given, so an empty one will do. Calling drawing_palette()
  // for it would run the thread's reader, and a tracking reader would then rebuild an unthemed
  // drawing on every theme change.
  return color.is_literal() ? color.resolve(ThemePalette{}) : color.resolve(drawing_palette());
}

}  // namespace

// Counts control points together with the end point: a quadratic has one control point and a cubic
// two.
std::size_t PathElement::point_count() const {
  switch (kind) {
    case Kind::MoveTo:
    case Kind::LineTo: return 1;
    case Kind::QuadTo: return 2;
    case Kind::CubicTo: return 3;
    case Kind::Close: return 0;
  }
  return 0;
}

void DrawList::push(DrawItem item) {
  // The variant holds one alternative, so at most one of the tests below sets the pointer; for
  // other items it stays null and they are stored as they came.
  Paint* paint = nullptr;
  if (auto* fill = std::get_if<DrawItem::Fill>(&item.value)) paint = &fill->paint;
  if (auto* stroke = std::get_if<DrawItem::Stroke>(&item.value)) paint = &stroke->paint;
  if (auto* instanced = std::get_if<DrawItem::Instanced>(&item.value)) paint = &instanced->paint;
  // Resolved in place before the move, and only when the paint uses the theme, so plain paints
  // never touch the palette reader.
  if (paint && paint->uses_theme()) *paint = paint->resolve(drawing_palette());
  items_.push_back(std::move(item));
}

void DrawList::stroke(Shape shape, ColorRef color, double width) {
  StrokeStyle style;
  style.width = width;
  // A themed colour is resolved by the push, which reads the theme.
  push(DrawItem::Stroke{std::move(shape), std::move(style), Paint(std::move(color))});
}

void DrawList::text(std::string text, double x, double y, const CanvasTextStyle& style) {
  DrawItem::Text item;
  item.text = std::move(text);
  item.family = style.family;
  item.italic = style.italic;
  item.weight = style.weight.value_or(kWeightUnset);
  item.x = x;
  item.y = y;
  item.size = style.size;
  // Resolved here because push looks only at fill, stroke and instanced paints.
  item.color = resolved(style.color);
  item.horizontal = style.horizontal;
  item.vertical = style.vertical;
  push(std::move(item));
}

void DrawList::image(std::uint64_t image_key, orv_geometry::Rect destination) {
  push(DrawItem::Image{std::nullopt, image_key, destination, 1.0});
}

void DrawList::image_source_rect(std::uint64_t image_key, orv_geometry::Rect source,
                                 orv_geometry::Rect destination) {
  push(DrawItem::Image{source, image_key, destination, 1.0});
}

void DrawList::image_source_rect_opacity(std::uint64_t image_key, orv_geometry::Rect source,
                                         orv_geometry::Rect destination, double opacity) {
  // Clamped to 0 to 1, so 1.5 is stored as 1.
  if (opacity < 0) opacity = 0;
  if (opacity > 1) opacity = 1;
  push(DrawItem::Image{source, image_key, destination, opacity});
}

void DrawList::clip(Shape shape) { push(DrawItem::Clip{std::move(shape)}); }
void DrawList::save() { push(DrawItem::Save{}); }
void DrawList::restore() { push(DrawItem::Restore{}); }

void DrawList::transform(double a, double b, double c, double d, double e, double f) {
  push(DrawItem::Transform{{a, b, c, d, e, f}});
}

// Order matters: the same items in another sequence compare unequal. The size check first keeps
// b[i] in range.
bool draw_commands_eq(std::span<const DrawItem> a, std::span<const DrawItem> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace orv_spec

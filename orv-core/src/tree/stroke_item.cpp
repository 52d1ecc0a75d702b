/*
 * Appends one stroke of a shape to a list of draw items, fixing a theme-dependent solid colour to
 * a concrete one at that moment.
 */
#include "orv/core/tree/stroke_item.hpp"

namespace orv_core::tree {

void push_stroke_item(std::vector<orv_spec::DrawItem>& items, orv_spec::Shape shape,
                      const orv_spec::Paint& paint, double width,
                      const std::function<orv_spec::ThemePalette()>& system_theme) {
  orv_spec::Paint resolved = paint;
  // The theme is asked for only here; literal colours and non-solid paints pass through unchanged.
  if (const orv_spec::ColorRef* color = paint.solid(); color && !color->is_literal())
    resolved = orv_spec::Paint(color->resolve(system_theme()));
  orv_spec::StrokeStyle style;
  style.width = width;
  style.miter_limit = 10.0;
  items.emplace_back(orv_spec::DrawItem::Stroke{std::move(shape), std::move(style), std::move(resolved)});
}

}  // namespace orv_core::tree

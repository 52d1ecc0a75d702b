#pragma once
// Stroke items for canvas drawings built inside reactive effects.

#include <functional>
#include <vector>

#include <orv/spec/drawing/draw_item.hpp>
#include <orv/spec/paint/paint.hpp>
#include <orv/spec/theme/palette.hpp>

namespace orv_core::tree {

// Appends a solid stroke of `width` (no dashes, miter limit 10). A themed
// colour is resolved now against `system_theme()`, which the shell makes a
// tracked read so the drawing is rebuilt when the theme changes; a literal
// colour does not read the theme at all.
void push_stroke_item(std::vector<orv_spec::DrawItem>& items, orv_spec::Shape shape,
                      const orv_spec::Paint& paint, double width,
                      const std::function<orv_spec::ThemePalette()>& system_theme);

}  // namespace orv_core::tree

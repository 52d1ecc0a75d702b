#include "orv/spec/drawing/draw_item.hpp"

namespace orv_spec {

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
  Paint* paint = nullptr;
  if (auto* fill = std::get_if<DrawItem::Fill>(&item.value)) paint = &fill->paint;
  if (auto* stroke = std::get_if<DrawItem::Stroke>(&item.value)) paint = &stroke->paint;
  if (auto* instanced = std::get_if<DrawItem::Instanced>(&item.value)) paint = &instanced->paint;
  if (paint && paint->uses_theme()) *paint = paint->resolve(theme_palette());
  items_.push_back(std::move(item));
}

}  // namespace orv_spec

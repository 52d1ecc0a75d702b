#pragma once
// Children in painting order: by Canvas.ZIndex, ties in child order.

#include <algorithm>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

inline std::vector<Element*> in_z_order(const Element& e) {
  std::vector<Element*> order;
  order.reserve(e.children().size());
  bool any_z = false;
  for (const auto& c : e.children()) {
    order.push_back(c.get());
    any_z = any_z || c->get_int(Prop::z_index) != 0;
  }
  if (any_z)
    std::stable_sort(order.begin(), order.end(),
                     [](Element* a, Element* b) { return a->get_int(Prop::z_index) < b->get_int(Prop::z_index); });
  return order;
}

// Visits the children topmost first (reverse painting order) until `f`
// answers true; answers whether it did. Allocates only when some child has a ZIndex.
template <class F>
bool any_child_topmost_first(const Element& e, F&& f) {
  auto children = e.children();
  bool any_z = false;
  for (const auto& c : children) any_z = any_z || c->get_int(Prop::z_index) != 0;
  if (!any_z) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (f(**it)) return true;
    return false;
  }
  auto order = in_z_order(e);
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (f(**it)) return true;
  return false;
}

// The transform from an element's coordinates to its parent's layout space
// (before the parent's child transform).
inline Matrix local_transform(const Element& e) {
  Matrix m = Matrix::translation(e.layout().slot.x, e.layout().slot.y);
  Value rt = e.get(Prop::render_transform);
  if (auto* t = std::get_if<Matrix>(&rt); t && !t->is_identity()) m = m.after(*t);
  return m;
}

// Whether `e` is `ancestor` or lies below it.
inline bool within(const Element* e, const Element* ancestor) {
  for (; e; e = e->parent())
    if (e == ancestor) return true;
  return false;
}

// Whether an element's own drawing and its children are clipped to its box.
inline bool clips_children(const Element& e) {
  return e.kind() == Kind::scroll_viewer || e.get_bool(Prop::clip_to_bounds);
}

}  // namespace orv_ui
